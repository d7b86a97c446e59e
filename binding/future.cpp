// The untyped part of the promise and future of a method call. Compiled into the library and
// into the platform, which both create promises (the platform for its call futures).
#include "binding/future.h"

#include <stdexcept>

namespace fenra::com::future_detail {

namespace {

[[noreturn]] void fail(std::future_errc code) { throw std::future_error(code); }

// Runs a continuation taken out of the State and destroys it, also when it throws.
void run(std::function<void()>& continuation) {
  struct Destroy {
    std::function<void()>& f;
    ~Destroy() { f = nullptr; }
  } destroy{continuation};
  continuation();
}

// Locks `mutex` without throwing, for the steps that may not fail: the lock is not owned when
// locking failed (it never does in practice). Publishing a result and the promise's end go on
// regardless, so that nobody waits for a result that has come or cannot come; the future's
// destructor then leaves the callbacks in place.
std::unique_lock<std::mutex> lock_quietly(std::mutex& mutex) noexcept {
  std::unique_lock<std::mutex> lock(mutex, std::defer_lock);
  try {
    lock.lock();
  } catch (...) {
  }
  return lock;
}

// Marks the result ready with release ordering and wakes its waiters. Called with the State's
// mutex unlocked, since no other lock is taken under it. The mark is set under the result's own
// mutex, so a waiter that found the result not ready is already waiting when the wake-up comes.
// The caller's promise keeps the result alive until the waiters are woken.
void publish(Result_base& result) noexcept {
  {
    auto const lock = lock_quietly(result.ready_mutex);
    result.ready.store(true, std::memory_order_release);
  }
  result.ready_cv.notify_all();
}

}  // namespace

Promise_base::Promise_base(std::shared_ptr<Result_base> result)
    : result_(std::move(result)), state_(std::make_shared<State>()) {}

Promise_base::~Promise_base() {
  if (!state_) return;
  std::function<void()> continuation;
  bool broken = false;
  {
    auto const lock = lock_quietly(state_->mutex);
    // Unless a result was stored, the future gets a broken promise now.
    if (result_ && !state_->completed.load(std::memory_order_relaxed)) {
      result_->broken = true;
      broken = true;
    }
    state_->completed.store(true, std::memory_order_release);
    continuation = std::move(state_->continuation);
    state_->continuation = nullptr;
  }
  if (broken) publish(*result_);
  if (continuation) {
    try {
      run(continuation);
    } catch (...) {
    }
  }
}

void Promise_base::set_exception(std::exception_ptr error) {
  if (!error) throw std::invalid_argument("a promise cannot store a null exception");
  Store store(*this);
  store.result().error = std::move(error);
  store.commit();
}

Completion Promise_base::completion() const {
  if (!state_) fail(std::future_errc::no_state);
  return Completion(state_);
}

void Promise_base::set_cleanup(std::function<void()> cleanup) {
  if (!state_) fail(std::future_errc::no_state);
  std::function<void()> previous;
  {
    std::lock_guard<std::mutex> lock(state_->mutex);
    previous = std::exchange(state_->cleanup, std::move(cleanup));
  }
  // The replaced cleanup is destroyed without being called, outside the lock.
}

std::shared_ptr<Result_base> Promise_base::retrieve() {
  if (!state_ || !result_) fail(std::future_errc::no_state);
  if (result_->retrieved.exchange(true, std::memory_order_acq_rel)) fail(std::future_errc::future_already_retrieved);
  return result_;
}

Promise_base::Store::Store(Promise_base& promise) : promise_(promise) {
  if (!promise_.state_) fail(std::future_errc::no_state);
  State& state = *promise_.state_;
  lock_ = std::unique_lock<std::mutex>(state.mutex);
  if (!promise_.result_) fail(std::future_errc::no_state);
  if (state.completed.load(std::memory_order_relaxed)) fail(std::future_errc::promise_already_satisfied);
}

Promise_base::Store::~Store() = default;

void Promise_base::Store::commit() {
  State& state = *promise_.state_;
  Result_base& result = *promise_.result_;
  // Marked once the result is stored, and before it is published: a caller woken by the result
  // sees the mark, and a cleanup that runs before the result is published knows it is stored.
  state.completed.store(true, std::memory_order_release);
  std::function<void()> continuation = std::move(state.continuation);
  state.continuation = nullptr;
  lock_.unlock();
  publish(result);
  if (continuation) run(continuation);
}

Future_base::Future_base(std::shared_ptr<Result_base> result, std::shared_ptr<State> state) noexcept
    : result_(std::move(result)), state_(std::move(state)) {}

Future_base::Future_base(Future_base&& other) noexcept
    : result_(std::move(other.result_)), state_(std::move(other.state_)) {}

Future_base& Future_base::operator=(Future_base&& other) noexcept {
  if (this != &other) {
    run_cleanup();
    result_ = std::move(other.result_);
    state_ = std::move(other.state_);
  }
  return *this;
}

Future_base::~Future_base() { run_cleanup(); }

bool Future_base::is_ready() const noexcept {
  return state_ && result_ && result_->ready.load(std::memory_order_acquire);
}

std::future_status Future_base::wait_nanoseconds(std::chrono::nanoseconds duration) const {
  if (!result_ || !state_) fail(std::future_errc::no_state);
  Result_base& result = *result_;
  if (result.ready.load(std::memory_order_acquire)) return std::future_status::ready;
  // A wait of no length only looks.
  if (duration <= std::chrono::nanoseconds::zero()) return std::future_status::timeout;
  std::unique_lock<std::mutex> lock(result.ready_mutex);
  bool const ready = result.ready_cv.wait_for(lock, duration, [&] { return result.ready.load(std::memory_order_acquire); });
  return ready ? std::future_status::ready : std::future_status::timeout;
}

std::shared_ptr<Result_base> Future_base::take() {
  if (!result_ || !state_) fail(std::future_errc::no_state);
  std::shared_ptr<Result_base> result = std::move(result_);
  if (!result->ready.load(std::memory_order_acquire)) {
    std::unique_lock<std::mutex> lock(result->ready_mutex);
    result->ready_cv.wait(lock, [&] { return result->ready.load(std::memory_order_acquire); });
  }
  if (result->error) std::rethrow_exception(result->error);
  if (result->broken) fail(std::future_errc::broken_promise);
  return result;
}

void Future_base::run_cleanup() noexcept {
  if (state_) {
    std::function<void()> cleanup;
    std::function<void()> continuation;
    {
      auto const lock = lock_quietly(state_->mutex);
      if (lock.owns_lock()) {
        continuation = std::move(state_->continuation);
        state_->continuation = nullptr;
        cleanup = std::move(state_->cleanup);
        state_->cleanup = nullptr;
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
  result_.reset();
}

}  // namespace fenra::com::future_detail
