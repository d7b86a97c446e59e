#pragma once
// Promise and future of one method call: a standard promise/future pair plus a small shared
// state holding a cleanup (run when the future is destroyed) and a continuation (run when the
// promise is completed). No callback ever runs while the state's mutex is held.
#include <atomic>
#include <chrono>
#include <exception>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <utility>

namespace fenra::com {

namespace future_detail {

struct State {
  std::mutex mutex;
  std::function<void()> cleanup;
  std::function<void()> continuation;
  // Set when the future gets its result: a value or an exception is stored, or the promise goes
  // away without one (the future then holds a broken promise).
  std::atomic<bool> completed{false};

  ~State() {
    // Destroy the continuation first, then the cleanup; call neither.
    continuation = nullptr;
    cleanup = nullptr;
  }
};

// Tells whether the future of a promise holds its result, without keeping the promise or its
// state alive; answers true once the state is gone.
class Completion {
 public:
  explicit Completion(std::weak_ptr<State const> state) noexcept : state_(std::move(state)) {}
  bool operator()() const noexcept {
    auto const state = state_.lock();
    return !state || state->completed.load(std::memory_order_acquire);
  }

 private:
  std::weak_ptr<State const> state_;
};

}  // namespace future_detail

template <class T>
class Future;

template <class T>
class Promise {
 public:
  Promise() : state_(std::make_shared<future_detail::State>()) {}
  Promise(Promise const&) = delete;
  Promise& operator=(Promise const&) = delete;

  ~Promise() {
    if (state_) {
      // Unless a result was stored, the standard promise stores a broken promise as it goes.
      state_->completed.store(true, std::memory_order_release);
      std::function<void()> continuation;
      {
        std::unique_lock<std::mutex> lock(state_->mutex, std::defer_lock);
        try {
          lock.lock();
        } catch (...) {
          release();
          return;
        }
        if (state_->continuation) {
          try {
            promise_.set_exception(
                std::make_exception_ptr(std::future_error(std::future_errc::broken_promise)));
          } catch (...) {
            // A result was stored already; the continuation still runs below.
          }
          continuation = std::move(state_->continuation);
          state_->continuation = nullptr;
        }
      }
      if (continuation) {
        try {
          continuation();
        } catch (...) {
        }
        continuation = nullptr;
      }
    }
    release();
  }

  Future<T> get_future() {
    require_state();
    return Future<T>(promise_.get_future(), state_);
  }

  template <class... Args>
  void set_value(Args&&... args) {
    complete([&] { promise_.set_value(std::forward<Args>(args)...); });
  }

  void set_exception(std::exception_ptr error) {
    complete([&] { promise_.set_exception(std::move(error)); });
  }

  // Whether this promise's future holds its result, readable after the promise is gone.
  future_detail::Completion completion() const {
    require_state();
    return future_detail::Completion(state_);
  }

  void set_cleanup(std::function<void()> cleanup) {
    require_state();
    std::function<void()> previous;
    {
      std::lock_guard<std::mutex> lock(state_->mutex);
      previous = std::exchange(state_->cleanup, std::move(cleanup));
    }
    // The replaced cleanup is destroyed without being called, outside the lock.
  }

 private:
  void release() noexcept { state_.reset(); }

  void require_state() const {
    if (!state_) throw std::future_error(std::future_errc::no_state);
  }

  template <class Store>
  void complete(Store&& store) {
    require_state();
    std::function<void()> continuation;
    {
      std::lock_guard<std::mutex> lock(state_->mutex);
      // Marked before the result is stored: a caller woken by the result must see the mark.
      // A store that throws leaves a result stored earlier, or a broken promise to come.
      state_->completed.store(true, std::memory_order_release);
      store();  // throws promise_already_satisfied on a second result
      continuation = std::move(state_->continuation);
      state_->continuation = nullptr;
    }
    if (continuation) {
      struct Destroy {
        std::function<void()>& f;
        ~Destroy() { f = nullptr; }
      } destroy{continuation};
      continuation();
    }
  }

  std::promise<T> promise_;
  std::shared_ptr<future_detail::State> state_;
};

template <class T>
class Future {
 public:
  Future() = default;
  Future(std::future<T> future, std::shared_ptr<future_detail::State> state)
      : future_(std::move(future)), state_(std::move(state)) {}
  Future(Future&& other) noexcept : future_(std::move(other.future_)), state_(std::move(other.state_)) {}
  Future& operator=(Future&& other) noexcept {
    if (this != &other) {
      run_cleanup();
      future_ = std::move(other.future_);
      state_ = std::move(other.state_);
    }
    return *this;
  }
  Future(Future const&) = delete;
  Future& operator=(Future const&) = delete;
  ~Future() { run_cleanup(); }

  bool is_ready() const {
    return state_ && future_.valid() &&
           future_.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
  }

  template <class Rep, class Period>
  std::future_status wait_for(std::chrono::duration<Rep, Period> const& duration) const {
    require_future();
    return future_.wait_for(duration);
  }

  T get() {
    require_future();
    return future_.get();  // releases the standard future, also when it throws
  }

 private:
  void require_future() const {
    if (!future_.valid()) throw std::future_error(std::future_errc::no_state);
  }

  void run_cleanup() noexcept {
    if (state_) {
      std::function<void()> cleanup;
      std::function<void()> continuation;
      {
        std::unique_lock<std::mutex> lock(state_->mutex, std::defer_lock);
        try {
          lock.lock();
          continuation = std::move(state_->continuation);
          state_->continuation = nullptr;
          cleanup = std::move(state_->cleanup);
          state_->cleanup = nullptr;
        } catch (...) {
        }
      }
      continuation = nullptr;
      if (cleanup) {
        try {
          cleanup();
        } catch (...) {
        }
        cleanup = nullptr;
      }
      state_.reset();
    }
    future_ = std::future<T>();
  }

  std::future<T> future_;
  std::shared_ptr<future_detail::State> state_;
};

}  // namespace fenra::com
