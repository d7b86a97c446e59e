/*
 * Exercises the Promise/Future pair: a value or exception handed across threads, completion and
 * retrieval allowed once each, broken_promise when the promise goes unfulfilled, waits over
 * extreme durations, and the cleanup callback that runs when a future goes. Each test builds a
 * fixture that holds a watchdog. Steps that block run through finishes, so a deadlock aborts the
 * run instead of hanging it. Error kinds are compared through future_error_of, which turns a
 * thrown std::future_error into its errc. Table-driven tests use SCOPED_TRACE so that a failure
 * names its case.
 */
#include "binding/future.h"

#include <gtest/gtest.h>

#include "support/watchdog.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using fenra::com::Future;
using fenra::com::Promise;
using namespace std::chrono_literals;

// Bounds every blocking step run by finishes and the polling loop of the dropped-promise test.
constexpr auto kLimit = 10s;

class FutureTest : public ::testing::Test {
 private:
  diag_test::Watchdog watchdog_{"future test"};
};

// Runs a step on a thread of its own and reports whether it finished within the limit. A
// step that deadlocks ends the program with a message, so the run fails instead of hanging.
bool finishes(std::function<void()> step) {
  // Shared ownership keeps the promise alive for the worker whichever side finishes first; the
  // worker holds its own copy of the pointer.
  auto done = std::make_shared<std::promise<void>>();
  auto finished = done->get_future();
  std::thread worker([done, step = std::move(step)] {
    step();
    done->set_value();
  });
  // The future becomes ready only after step returns, because set_value follows it. A step that
  // throws ends the program through std::terminate, since nothing on the worker catches it.
  if (finished.wait_for(kLimit) != std::future_status::ready) {
    std::fprintf(stderr, "step did not finish: deadlock\n");
    std::abort();
  }
  // The worker has already set its value, so join waits only for the thread to exit.
  worker.join();
  // Returning at all means the step finished, so the EXPECT_TRUE wrappers around this call pass
  // whenever control comes back.
  return true;
}

// Returns the errc of a std::future_error thrown by the action, or nullopt when the action returns
// normally. Any other exception propagates to the caller.
template <class E>
std::optional<std::future_errc> future_error_of(E&& action) {
  try {
    action();
  } catch (std::future_error const& e) {
    // Only the numeric value is kept and cast back to future_errc, because the tests compare
    // against future_errc constants.
    return static_cast<std::future_errc>(e.code().value());
  }
  return std::nullopt;
}

// Carries an int so tests can check that the exact exception object survives the trip through an
// exception_ptr.
struct Service_failed : std::runtime_error {
  explicit Service_failed(int c) : std::runtime_error("service failed"), code(c) {}
  int code;
};

TEST_F(FutureTest, ValueIsHandedFromTheCompletingThreadToTheWaitingOne) {
  auto promise = std::make_shared<Promise<std::string>>();
  Future<std::string> future = promise->get_future();
  EXPECT_FALSE(future.is_ready());
  // A pending future answers a short wait with timeout rather than blocking.
  EXPECT_EQ(future.wait_for(1ms), std::future_status::timeout);

  std::thread responder([promise] { promise->set_value(std::string("answer")); });
  while (!future.is_ready()) future.wait_for(1ms);
  // The busy loop above guarantees the value is stored before get, so get returns without waiting.
  EXPECT_EQ(future.get(), "answer");
  responder.join();

  // get consumes the state, so afterwards both get and wait_for throw no_state instead of
  // returning.
  EXPECT_FALSE(future.is_ready()) << "a taken future is no longer ready";
  EXPECT_EQ(future_error_of([&] { future.get(); }), std::future_errc::no_state);
  EXPECT_EQ(future_error_of([&] { future.wait_for(1ms); }), std::future_errc::no_state);
}

TEST_F(FutureTest, StoredExceptionIsRethrownAsItsOwnTypeAndTheFutureIsTakenAfterwards) {
  auto promise = std::make_shared<Promise<void>>();
  Future<void> future = promise->get_future();
  // The exception is stored before anyone waits, so the future is ready at once.
  promise->set_exception(std::make_exception_ptr(Service_failed(0x22)));
  ASSERT_TRUE(future.is_ready());
  try {
    future.get();
    ADD_FAILURE() << "get must throw the stored exception";
  } catch (Service_failed const& e) {
    EXPECT_EQ(e.code, 0x22);
  }
  // Rethrowing the stored exception also consumes the state, just as taking a value does.
  EXPECT_FALSE(future.is_ready());
  EXPECT_EQ(future_error_of([&] { future.get(); }), std::future_errc::no_state);
}

TEST_F(FutureTest, SecondResultIsRefusedAndTheFirstStays) {
  struct Case {
    bool first_is_value;
    bool second_is_value;
  };
  // Covers all four pairs of value or exception for the first and the second completion; the trace
  // reads e.g. "10" for a value followed by an exception.
  for (Case c : {Case{true, true}, Case{true, false}, Case{false, true}, Case{false, false}}) {
    SCOPED_TRACE(std::to_string(c.first_is_value) + std::to_string(c.second_is_value));
    auto promise = std::make_shared<Promise<int>>();
    Future<int> future = promise->get_future();
    // The first completion passes 1 and the second 2, so the check below can tell which one
    // survived, whether it is a value or Service_failed(n).
    auto complete = [&](bool value, int n) {
      if (value) {
        promise->set_value(n);
      } else {
        promise->set_exception(std::make_exception_ptr(Service_failed(n)));
      }
    };
    complete(c.first_is_value, 1);
    // The second store must throw promise_already_satisfied whatever its kind, leaving the first
    // result untouched.
    EXPECT_EQ(future_error_of([&] { complete(c.second_is_value, 2); }),
              std::future_errc::promise_already_satisfied);
    if (c.first_is_value) {
      EXPECT_EQ(future.get(), 1);
    } else {
      try {
        future.get();
        ADD_FAILURE() << "expected the first exception";
      } catch (Service_failed const& e) {
        EXPECT_EQ(e.code, 1);
      }
    }
  }
}

TEST_F(FutureTest, SecondGetFutureIsRefused) {
  auto promise = std::make_shared<Promise<int>>();
  Future<int> future = promise->get_future();
  // The first future stays valid; only the repeated get_future throws.
  EXPECT_EQ(future_error_of([&] { promise->get_future(); }),
            std::future_errc::future_already_retrieved);
}

TEST_F(FutureTest, DroppedPromiseBreaksTheFutureItsCallerPolls) {
  auto promise = std::make_shared<Promise<int>>();
  Future<int> future = promise->get_future();
  // Moving the only shared_ptr into the thread makes the reset there the destruction of the
  // promise, on another thread.
  std::thread releaser([p = std::move(promise)]() mutable { p.reset(); });
  auto const end = std::chrono::steady_clock::now() + kLimit;
  while (!future.is_ready() && std::chrono::steady_clock::now() < end) future.wait_for(1ms);
  releaser.join();
  // Fails if the polling loop ran out the whole kLimit without the future becoming ready.
  ASSERT_TRUE(future.is_ready());
  EXPECT_EQ(future_error_of([&] { future.get(); }), std::future_errc::broken_promise);
}

// A waiter blocked without a time limit wakes when another thread completes or drops the promise.
TEST_F(FutureTest, BlockedWaitersWakeOnCompletionAndOnABrokenPromise) {
  // false completes with 7 and then drops the promise; true only drops it.
  for (bool drop : {false, true}) {
    SCOPED_TRACE(drop ? "dropped" : "completed");
    auto promise = std::make_shared<Promise<int>>();
    Future<int> future = promise->get_future();
    std::thread responder([p = std::move(promise), drop]() mutable {
      // The sleep makes it likely that the main thread is already blocked inside get when the
      // promise changes, so the wake-up path is what gets exercised.
      std::this_thread::sleep_for(20ms);
      if (!drop) p->set_value(7);
      // In the completed case, dropping after set_value must leave the stored 7 in place rather
      // than turning it into broken_promise.
      p.reset();
    });
    EXPECT_TRUE(finishes([&] {
      if (drop) {
        EXPECT_EQ(future_error_of([&] { future.get(); }), std::future_errc::broken_promise);
      } else {
        EXPECT_EQ(future.get(), 7);
      }
    }));
    responder.join();
  }
}

// Durations at the ends of their types: nothing overflows into a wait that ends at once or
// never; zero and negative waits only look.
TEST_F(FutureTest, WaitForTakesDurationsOfEveryRange) {
  using std::chrono::duration;
  // unbounded marks waits that would not end on their own, so a responder thread completes the
  // promise to release them.
  struct Case {
    char const* name;
    std::function<std::future_status(Future<int> const&)> wait;
    bool unbounded;
  };
  // Zero, negative and minimum waits must return timeout at once on a pending future. The maximum
  // and huge double durations must wait for the result rather than overflow into an immediate
  // timeout or a negative wait. A quarter nanosecond is a tiny finite wait and also times out.
  std::vector<Case> const cases{
      {"zero", [](Future<int> const& f) { return f.wait_for(0s); }, false},
      {"negative", [](Future<int> const& f) { return f.wait_for(-5s); }, false},
      {"nanoseconds min", [](Future<int> const& f) { return f.wait_for(std::chrono::nanoseconds::min()); }, false},
      {"nanoseconds max", [](Future<int> const& f) { return f.wait_for(std::chrono::nanoseconds::max()); }, true},
      {"hours max", [](Future<int> const& f) { return f.wait_for(std::chrono::hours::max()); }, true},
      {"double seconds 1e300", [](Future<int> const& f) { return f.wait_for(duration<double>(1e300)); }, true},
      {"fraction of a nanosecond", [](Future<int> const& f) { return f.wait_for(duration<double, std::nano>(0.25)); },
       false},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    auto promise = std::make_shared<Promise<int>>();
    Future<int> future = promise->get_future();
    if (c.unbounded) {
      std::thread responder([promise] {
        std::this_thread::sleep_for(20ms);
        promise->set_value(1);
      });
      // finishes bounds each wait by kLimit, so a wait that overflowed into "forever" aborts the
      // run instead of hanging it.
      EXPECT_TRUE(finishes([&] { EXPECT_EQ(c.wait(future), std::future_status::ready); }));
      responder.join();
    } else {
      EXPECT_TRUE(finishes([&] { EXPECT_EQ(c.wait(future), std::future_status::timeout); }));
      // Bounded cases complete only after their check, so the wait below sees a ready future.
      promise->set_value(1);
    }
    // Every duration, even the maximum ones, must return ready immediately once a result is
    // stored.
    EXPECT_EQ(c.wait(future), std::future_status::ready) << "a ready future answers every wait at once";
    EXPECT_EQ(future.get(), 1);
  }
}

// A null exception pointer is no outcome: it is refused and the promise can still be completed.
TEST_F(FutureTest, NullExceptionIsRefusedAndThePromiseStaysOpen) {
  auto promise = std::make_shared<Promise<int>>();
  Future<int> future = promise->get_future();
  // The refusal stores nothing, so the future stays pending and a later set_value still succeeds.
  EXPECT_THROW(promise->set_exception(nullptr), std::invalid_argument);
  EXPECT_FALSE(future.is_ready());
  promise->set_value(3);
  EXPECT_EQ(future.get(), 3);
}

// Counts how often a cleanup ran and whether its callback object is gone.
struct Cleanup_probe {
  // Atomic because some tests run the cleanup on another thread.
  std::atomic<int> calls{0};
  // Each callback returned by callback() holds a copy of life, so the probe's own reference is the
  // only one left once every copy is destroyed.
  std::shared_ptr<int> life = std::make_shared<int>(0);
  std::function<void()> callback() {
    // Copying life only tracks the callback's lifetime. The count goes through this, so the probe
    // must outlive every copy of the callback.
    return [this, life = life] { ++calls; };
  }
  // A use_count of one means no copy of any callback made by this probe still exists.
  bool callback_destroyed() const { return life.use_count() == 1; }
};

TEST_F(FutureTest, CleanupRunsOnceWhenTheFutureGoesWhateverItsState) {
  enum class Before { pending, ready, taken, taken_exception };
  for (Before before : {Before::pending, Before::ready, Before::taken, Before::taken_exception}) {
    // Casting gives the trace a number, since the enum class has no text form.
    SCOPED_TRACE(static_cast<int>(before));
    Cleanup_probe probe;
    auto promise = std::make_shared<Promise<int>>();
    {
      Future<int> future = promise->get_future();
      // The cleanup is installed after get_future and runs when the future is destroyed at the end
      // of this block.
      promise->set_cleanup(probe.callback());
      if (before == Before::ready || before == Before::taken) promise->set_value(5);
      if (before == Before::taken_exception) {
        promise->set_exception(std::make_exception_ptr(Service_failed(1)));
        EXPECT_THROW(future.get(), Service_failed);
      }
      if (before == Before::taken) {
        EXPECT_EQ(future.get(), 5);
      }
      // Neither set_value, set_exception nor get runs the cleanup; only the future's destruction
      // does.
      EXPECT_EQ(probe.calls, 0);
    }
    // After running once, the callback object itself must also be released.
    EXPECT_EQ(probe.calls, 1);
    EXPECT_TRUE(probe.callback_destroyed());
    if (before == Before::pending) {
      // In the pending case the promise is still open after its future has gone, and storing into
      // it must not throw.
      EXPECT_NO_THROW(promise->set_value(7)) << "completing after the future has gone is harmless";
    }
    // Destroying the promise afterwards must not run the cleanup a second time.
    promise.reset();
    EXPECT_EQ(probe.calls, 1);
  }
}

// The completion observer answers whether the future holds its result: after a value, an
// exception, or the promise going away unfulfilled; and it outlives the promise.
TEST_F(FutureTest, CompletionTellsWhetherTheFutureHoldsItsResult) {
  struct Case {
    char const* name;
    // finish takes the unique_ptr by reference so the broken-promise case can reset it.
    std::function<void(std::unique_ptr<Promise<int>>&)> finish;
  };
  Case const cases[] = {
      {"value", [](auto& promise) { promise->set_value(1); }},
      {"exception", [](auto& promise) { promise->set_exception(std::make_exception_ptr(std::runtime_error("x"))); }},
      {"broken promise", [](auto& promise) { promise.reset(); }},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.name);
    auto promise = std::make_unique<Promise<int>>();
    auto future = promise->get_future();
    // The observer is taken before the result exists and answers false until then.
    auto const completion = promise->completion();
    EXPECT_FALSE(completion());
    c.finish(promise);
    EXPECT_TRUE(completion());
    EXPECT_TRUE(future.is_ready());
    // The observer keeps answering true after the promise that made it is destroyed.
    promise.reset();
    EXPECT_TRUE(completion());
  }
  // A caller woken by the result always sees the mark, whichever thread completes the promise.
  for (int i = 0; i < 200; ++i) {
    auto promise = std::make_shared<Promise<int>>();
    auto future = promise->get_future();
    auto const completion = promise->completion();
    // Repeated 200 times so that set_value on another thread races with the readiness check below
    // many times; whenever is_ready is true, completion must already report true.
    std::thread completer([promise] { promise->set_value(7); });
    while (!future.is_ready()) std::this_thread::yield();
    EXPECT_TRUE(completion());
    completer.join();
  }
}

struct Store_failed : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// A value whose construction from a negative number throws, and whose move throws when it is
// marked fragile.
struct Fragile {
  // A negative value throws from the constructor, so set_value(-1) fails while the value is being
  // built.
  explicit Fragile(int v, bool breaks_on_move = false) : value(v), fragile(breaks_on_move) {
    if (v < 0) throw Store_failed("construction");
  }
  // A fragile value throws when moved, so set_value(Fragile(1, true)) fails while the temporary is
  // being moved into storage.
  Fragile(Fragile&& other) : value(other.value), fragile(other.fragile) {
    if (fragile) throw Store_failed("move");
  }
  Fragile& operator=(Fragile&&) = delete;
  ~Fragile() = default;
  int value;
  bool fragile;
};

// A store that throws stores nothing: the exception reaches the completing caller, the future
// stays pending and the promise does not count as complete (a caller that gives up then is a
// cancellation), and the promise can still be completed or broken.
TEST_F(FutureTest, StoreThatThrowsLeavesThePromiseOpen) {
  // store performs a set_value that throws with Store_failed.
  struct Failure {
    char const* name;
    std::function<void(Promise<Fragile>&)> store;
  };
  // After the failed store, finish completes or breaks the promise, and check reads the outcome
  // the future then reports.
  struct Then {
    char const* name;
    std::function<void(std::unique_ptr<Promise<Fragile>>&)> finish;
    std::function<void(Future<Fragile>&)> check;
  };
  Failure const failures[] = {
      {"move throws", [](auto& promise) { promise.set_value(Fragile(1, true)); }},
      {"construction throws", [](auto& promise) { promise.set_value(-1); }},
  };
  Then const thens[] = {
      {"value", [](auto& promise) { promise->set_value(Fragile(4)); },
       [](auto& future) { EXPECT_EQ(future.get().value, 4); }},
      {"exception", [](auto& promise) { promise->set_exception(std::make_exception_ptr(Service_failed(5))); },
       [](auto& future) { EXPECT_THROW(future.get(), Service_failed); }},
      {"broken promise", [](auto& promise) { promise.reset(); },
       [](auto& future) { EXPECT_EQ(future_error_of([&] { future.get(); }), std::future_errc::broken_promise); }},
  };
  // Two failures times three follow-ups gives six combinations, each on a fresh promise.
  for (Failure const& failure : failures) {
    for (Then const& then : thens) {
      SCOPED_TRACE(std::string(failure.name) + ", then " + then.name);
      auto promise = std::make_unique<Promise<Fragile>>();
      Future<Fragile> future = promise->get_future();
      auto const completion = promise->completion();
      EXPECT_THROW(failure.store(*promise), Store_failed);
      // A failed store must not set the completion mark, or a caller giving up now would be
      // mistaken for one that got a result.
      EXPECT_FALSE(completion()) << "nothing was stored";
      EXPECT_FALSE(future.is_ready());
      EXPECT_EQ(future.wait_for(0s), std::future_status::timeout);
      then.finish(promise);
      // The later completion, or the promise being destroyed, still sets the mark.
      EXPECT_TRUE(completion());
      ASSERT_TRUE(future.is_ready());
      then.check(future);
    }
  }
}

// Reaches the State's lock, which a promise holds while it stores a result or installs a cleanup.
struct Lockable_promise : Promise<int> {
  // state() is reachable from a derived class, and its mutex is the lock the promise takes while
  // storing or installing a cleanup.
  std::mutex& state_mutex() { return state()->mutex; }
};

// Looking at a pending future never waits for a thread that holds the State's lock: short
// waits time out on time.
TEST_F(FutureTest, WaitsDoNotTakeTheStateLock) {
  // Tries both an immediate look and a short wait.
  for (std::chrono::milliseconds const duration : {0ms, 1ms}) {
    SCOPED_TRACE(duration.count());
    auto promise = std::make_shared<Lockable_promise>();
    Future<int> future = promise->get_future();
    // The main thread holds the state lock for the whole wait, so a wait that needed the lock
    // would block.
    std::unique_lock<std::mutex> held(promise->state_mutex());
    std::promise<std::future_status> waited;
    std::future<std::future_status> status = waited.get_future();
    // The waiter reports through a std::promise so the main thread can bound its own wait at 2 s
    // while still holding the lock.
    std::thread waiter([&] { waited.set_value(future.wait_for(duration)); });
    // Read before unlocking. If the wait took the lock, it could only return after the unlock, and
    // this would be false.
    bool const returned = status.wait_for(2s) == std::future_status::ready;
    // Unlocking before join lets a waiter stuck on the lock finish, so join cannot deadlock.
    held.unlock();
    waiter.join();
    EXPECT_TRUE(returned) << "the wait blocked while another thread held the State's lock";
    EXPECT_EQ(status.get(), std::future_status::timeout);
    promise->set_value(1);
    EXPECT_EQ(future.get(), 1);
  }
}

TEST_F(FutureTest, MovedFromFutureRunsNoCleanup) {
  Cleanup_probe probe;
  auto promise = std::make_shared<Promise<void>>();
  // The optional lets the test destroy the moved-from future explicitly and check that no cleanup
  // ran.
  std::optional<Future<void>> source(promise->get_future());
  promise->set_cleanup(probe.callback());

  Future<void> target(std::move(*source));
  source.reset();
  EXPECT_EQ(probe.calls, 0);
  EXPECT_FALSE(source.has_value());

  // A default-constructed future has no state, so assigning into it has nothing of its own to
  // clean up.
  Future<void> assigned;
  assigned = std::move(target);
  EXPECT_EQ(probe.calls, 0) << "moving into an empty future runs nothing";
  promise->set_value();
  EXPECT_TRUE(assigned.is_ready());
  // target was moved from, so it has no state and never reports ready.
  EXPECT_FALSE(target.is_ready());
  { Future<void> gone(std::move(assigned)); }
  // Only the destruction of the last owner of the state runs the cleanup.
  EXPECT_EQ(probe.calls, 1);
}

TEST_F(FutureTest, OnlyTheLastInstalledCleanupRuns) {
  Cleanup_probe first;
  Cleanup_probe second;
  auto promise = std::make_shared<Promise<int>>();
  {
    Future<int> future = promise->get_future();
    promise->set_cleanup(first.callback());
    promise->set_cleanup(second.callback());
    // Replacing a cleanup destroys the old callback without calling it.
    EXPECT_TRUE(first.callback_destroyed()) << "the replaced cleanup is destroyed unrun";
  }
  EXPECT_EQ(first.calls, 0);
  EXPECT_EQ(second.calls, 1);
}

TEST_F(FutureTest, ThrowingCleanupIsSwallowedAndTheFutureStillGoes) {
  auto promise = std::make_shared<Promise<int>>();
  auto life = std::make_shared<int>(0);
  std::weak_ptr<int> watch = life;
  auto future = std::make_unique<Future<int>>(promise->get_future());
  // After life.reset() the lambda holds the only reference, so watch expiring proves the callback
  // object was destroyed even though calling it threw.
  promise->set_cleanup([life] { throw std::runtime_error("cleanup failed"); });
  life.reset();
  // Destroying the future must not let the cleanup's exception escape the destructor.
  EXPECT_NO_THROW(future.reset());
  EXPECT_TRUE(watch.expired());
}

TEST_F(FutureTest, CallbacksRunWithoutTheStateLockHeld) {
  // A cleanup that goes back to its own promise would deadlock if it ran under the lock.
  auto promise = std::make_shared<Promise<int>>();
  std::atomic<bool> cleanup_done{false};
  auto future = std::make_unique<Future<int>>(promise->get_future());
  // A weak_ptr keeps the cleanup from holding the promise alive. Inside, it replaces the cleanup
  // and sets a value on the same promise, and both of these take the state lock.
  promise->set_cleanup([promise_ref = std::weak_ptr<Promise<int>>(promise), &cleanup_done] {
    if (auto p = promise_ref.lock()) {
      p->set_cleanup([] {});
      p->set_value(1);
    }
    cleanup_done = true;
  });
  EXPECT_TRUE(finishes([&] { future.reset(); }));
  EXPECT_TRUE(cleanup_done);

  // A replaced cleanup whose destruction reaches the same promise.
  struct Reenter {
    std::weak_ptr<Promise<int>> promise;
    // Calls back into its promise from its own destructor.
    ~Reenter() {
      if (auto p = promise.lock()) p->set_cleanup(nullptr);
    }
  };
  auto second = std::make_shared<Promise<int>>();
  auto second_future = second->get_future();
  auto reenter = std::make_shared<Reenter>();
  reenter->promise = second;
  // After reenter.reset() this lambda owns the only Reenter. Replacing the cleanup at the next
  // set_cleanup destroys the lambda, which runs ~Reenter, which calls set_cleanup on the same
  // promise again.
  second->set_cleanup([reenter] {});
  reenter.reset();
  EXPECT_TRUE(finishes([&] { second->set_cleanup([] {}); }));

  // A cleanup that drops the last reference to the promise, whose destructor takes the lock.
  auto third = std::make_shared<Promise<int>>();
  auto third_future = std::make_unique<Future<int>>(third->get_future());
  // holder owns the only pointer to the promise, and the cleanup owns holder. Running the cleanup
  // therefore destroys the promise, and its destructor runs inside the cleanup call.
  auto holder = std::make_shared<std::shared_ptr<Promise<int>>>(std::move(third));
  (*holder)->set_cleanup([holder] { holder->reset(); });
  EXPECT_TRUE(finishes([&] { third_future.reset(); }));
}

TEST_F(FutureTest, CompletionAndDestructionRaceRunsTheCleanupExactlyOnce) {
  // Many rounds give the race between the responder's set_value and reset and the future's
  // destruction many chances to interleave.
  constexpr int kRounds = 300;
  for (int round = 0; round < kRounds; ++round) {
    std::atomic<int> calls{0};
    auto promise = std::make_shared<Promise<int>>();
    auto future = std::make_unique<Future<int>>(promise->get_future());
    promise->set_cleanup([&calls] { ++calls; });
    // Even rounds take the value before dropping the future. Odd rounds drop it at once, possibly
    // while set_value is running on the responder.
    std::thread responder([p = std::move(promise), round]() mutable {
      p->set_value(round);
      p.reset();
    });
    if (round % 2 == 0) {
      while (!future->is_ready()) future->wait_for(1ms);
      EXPECT_EQ(future->get(), round);
    }
    future.reset();
    responder.join();
    // ASSERT stops at the first round where the cleanup did not run exactly once.
    ASSERT_EQ(calls, 1);
  }
}

}  // namespace
