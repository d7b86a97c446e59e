#pragma once
// Promise and future of one method call: a result state (readiness, the value or the exception,
// the retrieved flag) plus a small shared state holding a cleanup (run when the future is
// destroyed) and a continuation (run when the promise is completed). No callback ever runs while
// the state's mutex is held, and no other lock is taken under it. The future waits for and reads
// its result without touching the shared state.
//
// Everything but storing and taking the value is the same for every result type and is done by
// the untyped bases in future.cpp; Promise<T> and Future<T> only add the value. A library with a
// promise type per method result would otherwise compile the whole synchronisation once per type.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>
#include <utility>

namespace fenra::com {

namespace future_detail {

struct State {
  std::mutex mutex;
  std::function<void()> cleanup;
  std::function<void()> continuation;
  // Set, under the mutex, once the future holds its result: a value or an exception has been
  // stored, or the promise went away without one (the future then holds a broken promise). Set
  // before readiness is published, so that whoever sees the result ready also sees the mark. A
  // result is stored at most once: a promise whose mark is set refuses another.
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

// The result a promise stores and its future takes: stored once, under the State's mutex; then,
// after that mutex is unlocked, marked ready with release ordering under `ready_mutex` and its
// waiters woken. Waiters wait on `ready_cv` with `ready_mutex`, so a future never takes the
// State's mutex to wait, and a thread holding that mutex never delays a look at the result.
class Result_base {
 public:
  Result_base() noexcept = default;
  Result_base(Result_base const&) = delete;
  Result_base& operator=(Result_base const&) = delete;

  std::atomic<bool> ready{false};
  std::atomic<bool> retrieved{false};
  std::exception_ptr error;
  // The promise went away without a result; get() throws broken_promise.
  bool broken{false};
  std::mutex ready_mutex;
  std::condition_variable ready_cv;

 protected:
  ~Result_base() = default;
};

template <class T>
class Result final : public Result_base {
 public:
  std::optional<T> value;
};

template <>
class Result<void> final : public Result_base {};

class Promise_base {
 public:
  Promise_base(Promise_base const&) = delete;
  Promise_base& operator=(Promise_base const&) = delete;

  void set_exception(std::exception_ptr error);

  // Whether this promise's future holds its result, readable after the promise is gone.
  Completion completion() const;

  void set_cleanup(std::function<void()> cleanup);

 protected:
  explicit Promise_base(std::shared_ptr<Result_base> result);
  // Not virtual: a promise is owned as its own type (by make_shared).
  ~Promise_base();

  // Stores one result: the constructor takes the State's mutex and refuses a promise without
  // state or one whose result is set; the caller then stores into result(), and commit() marks
  // the State completed, takes the continuation out, unlocks, marks the result ready, wakes the
  // waiters and runs the continuation. Without commit() (the store threw) nothing is marked and
  // the lock is released: the promise can still be completed, or broken.
  class Store {
   public:
    explicit Store(Promise_base& promise);
    Store(Store const&) = delete;
    Store& operator=(Store const&) = delete;
    ~Store();
    Result_base& result() const noexcept { return *promise_.result_; }
    void commit();

   private:
    Promise_base& promise_;
    std::unique_lock<std::mutex> lock_;
  };

  // The result and the State for the future; callable once.
  std::shared_ptr<Result_base> retrieve();
  std::shared_ptr<State> const& state() const noexcept { return state_; }

 private:
  std::shared_ptr<Result_base> result_;
  std::shared_ptr<State> state_;
};

class Future_base {
 public:
  Future_base() noexcept = default;
  Future_base(Future_base&& other) noexcept;
  Future_base& operator=(Future_base&& other) noexcept;
  Future_base(Future_base const&) = delete;
  Future_base& operator=(Future_base const&) = delete;

  bool is_ready() const noexcept;

  template <class Rep, class Period>
  std::future_status wait_for(std::chrono::duration<Rep, Period> const& duration) const {
    // Longer than any wait that matters, short enough not to overflow a clock's time point.
    constexpr std::chrono::duration<double> longest = std::chrono::hours(24 * 365 * 100);
    std::chrono::duration<double> const wanted = duration;
    return wait_nanoseconds(wanted <= wanted.zero() ? std::chrono::nanoseconds::zero()
                            : wanted >= longest
                                ? std::chrono::duration_cast<std::chrono::nanoseconds>(longest)
                                : std::chrono::ceil<std::chrono::nanoseconds>(wanted));
  }

 protected:
  Future_base(std::shared_ptr<Result_base> result, std::shared_ptr<State> state) noexcept;
  ~Future_base();

  // get(): waits for the result and gives up the future's reference to it, in every outcome;
  // throws the stored exception, or hands back the result for the value to be taken.
  std::shared_ptr<Result_base> take();

 private:
  std::future_status wait_nanoseconds(std::chrono::nanoseconds duration) const;
  void run_cleanup() noexcept;

  std::shared_ptr<Result_base> result_;
  std::shared_ptr<State> state_;
};

}  // namespace future_detail

template <class T>
class Promise;

template <class T>
class Future : public future_detail::Future_base {
 public:
  Future() noexcept = default;
  Future(Future&&) noexcept = default;
  Future& operator=(Future&&) noexcept = default;
  ~Future() = default;

  T get() {
    std::shared_ptr<future_detail::Result_base> const result = take();
    if constexpr (!std::is_void_v<T>) return std::move(*static_cast<future_detail::Result<T>&>(*result).value);
  }

 private:
  friend class Promise<T>;
  Future(std::shared_ptr<future_detail::Result_base> result, std::shared_ptr<future_detail::State> state) noexcept
      : Future_base(std::move(result), std::move(state)) {}
};

template <class T>
class Promise : public future_detail::Promise_base {
 public:
  Promise() : Promise_base(std::make_shared<future_detail::Result<T>>()) {}
  ~Promise() = default;

  Future<T> get_future() {
    auto result = retrieve();
    return Future<T>(std::move(result), state());
  }

  template <class... Args>
  void set_value(Args&&... args) {
    Store store(*this);
    if constexpr (!std::is_void_v<T>) {
      static_cast<future_detail::Result<T>&>(store.result()).value.emplace(std::forward<Args>(args)...);
    }
    store.commit();
  }
};

}  // namespace fenra::com
