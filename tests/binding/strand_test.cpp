/*
 * Exercises Strand, which runs tasks posted with internal_post one at a time on threads of a
 * static_thread_pool, through its stop, destruction and pool-failure paths. Each test posts tasks
 * that block on a Gate to hold the strand mid-task, then uses eventually and Call to see from the
 * host thread whether a task has started or a blocking call has returned. At each step the tests
 * check state() and pending(): state reads 0 before any stop, 1 while a stop is under way with
 * tasks left, and 2 once stopped, after which posts are dropped unrun. kLimit bounds every wait,
 * and a Call that outlives it aborts the process.
 */
#include "binding/strand.h"

#include <gtest/gtest.h>

#include "support/gate.h"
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
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

using kesto::com::static_thread_pool;
using diag_test::Gate;
using kesto::com::Strand;
using namespace std::chrono_literals;

// Upper bound of every wait in these tests; a wait that reaches it means a lost wake-up or a
// deadlock.
constexpr auto kLimit = 10s;

// Every test derives from this fixture, so a Watchdog labelled for this suite lives for the whole
// of each test.
class StrandTest : public ::testing::Test {
 private:
  diag_test::Watchdog watchdog_{"strand test"};
};

// Polls until the predicate holds or the limit has passed.
template <class Pred>
bool eventually(Pred pred) {
  // The deadline is fixed once, and the predicate is then polled every millisecond until it holds
  // or the deadline has passed.
  auto const end = std::chrono::steady_clock::now() + kLimit;
  while (!pred()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

// Runs a call on a thread of its own so the test can see whether it has returned yet.
class Call {
 public:
  // Members are built in declaration order (promise_, done_, thread_), so the future is taken and
  // the promise exists before the thread starts. An exception from fn is stored in the future, so
  // a throwing call also counts as returned.
  explicit Call(std::function<void()> fn)
      : done_(promise_.get_future()), thread_([this, fn = std::move(fn)] {
          try {
            fn();
            promise_.set_value();
          } catch (...) {
            promise_.set_exception(std::current_exception());
          }
        }) {}
  Call(Call const&) = delete;
  Call& operator=(Call const&) = delete;
  // Waits up to kLimit and aborts instead of joining if the call is still blocked, so a deadlocked
  // stop or destructor ends the test run rather than hanging it.
  ~Call() {
    if (!returned_within(kLimit)) {
      std::fprintf(stderr, "call did not return: deadlock\n");
      std::abort();
    }
    thread_.join();
  }
  // A false result after a short wait is how the tests show that a call is still blocked.
  bool returned_within(std::chrono::milliseconds d) {
    return done_.wait_for(d) == std::future_status::ready;
  }

 private:
  std::promise<void> promise_;
  std::future<void> done_;
  std::thread thread_;
};

// Records the order in which tasks run.
class Trace {
 public:
  void add(int id) {
    std::lock_guard<std::mutex> lock(mutex_);
    ids_.push_back(id);
  }
  // Returns a copy taken under the lock, so it can be compared while tasks may still be adding.
  std::vector<int> ids() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return ids_;
  }

 private:
  // Mutable so that the const ids() can lock it.
  mutable std::mutex mutex_;
  std::vector<int> ids_;
};

TEST_F(StrandTest, StopOnIdleStrandStopsAtOnceAndLaterPostsAreDroppedUnrun) {
  static_thread_pool pool(2);
  Strand strand(&pool);
  EXPECT_EQ(strand.state(), 0);
  EXPECT_EQ(strand.pending(), 0);

  // With nothing queued or running, stop has nothing to wait for and goes straight to 2 without
  // passing through 1.
  strand.stop();
  EXPECT_EQ(strand.state(), 2);
  EXPECT_EQ(strand.pending(), 0);

  std::atomic<bool> ran{false};
  // The task captures life only to count references: a use_count of 1 after the post shows the
  // strand destroyed the task instead of keeping it.
  auto life = std::make_shared<int>(0);
  strand.internal_post([life, &ran] { ran = true; });
  EXPECT_EQ(life.use_count(), 1) << "a dropped task is destroyed at once";
  EXPECT_EQ(strand.pending(), 0);
  EXPECT_EQ(strand.state(), 2);

  strand.stop();  // a second stop leaves the state alone and returns
  EXPECT_EQ(strand.state(), 2);
  // The sleep gives a pool thread time to run the task, so ran staying false shows it was never
  // scheduled.
  std::this_thread::sleep_for(20ms);
  EXPECT_FALSE(ran);
}

TEST_F(StrandTest, StopFromHostWaitsForRunningAndQueuedTasksAndForPostsMadeMeanwhile) {
  static_thread_pool pool(2);
  Strand strand(&pool);
  Gate gate;
  Trace trace;
  std::atomic<bool> started{false};
  // The first task blocks on the gate, which keeps the second task queued behind it.
  strand.internal_post([&] {
    started = true;
    gate.wait();
    trace.add(1);
  });
  strand.internal_post([&] { trace.add(2); });
  ASSERT_TRUE(eventually([&] { return started.load(); }));

  // Called from outside the strand, stop blocks until the queue is empty, so it runs on a thread
  // of its own.
  Call stopper([&] { strand.stop(); });
  ASSERT_TRUE(eventually([&] { return strand.state() == 1; }));
  EXPECT_FALSE(stopper.returned_within(20ms)) << "stop must wait for the running task";

  strand.internal_post([&] { trace.add(3); });  // accepted while the stop waits
  // pending counts the running task as well: task 1 running plus tasks 2 and 3 queued gives 3.
  EXPECT_EQ(strand.pending(), 3);
  gate.open();

  ASSERT_TRUE(stopper.returned_within(kLimit));
  // Task 3, posted during the wait, still runs before stop returns, and tasks run in the order
  // they were posted.
  EXPECT_EQ(trace.ids(), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(strand.state(), 2);
  EXPECT_EQ(strand.pending(), 0);

  auto life = std::make_shared<int>(0);
  strand.internal_post([life, &trace] { trace.add(4); });
  EXPECT_EQ(life.use_count(), 1);
  EXPECT_EQ(strand.pending(), 0);
}

TEST_F(StrandTest, StopFromInsideTaskReturnsAtOnceAndRunnerStopsAfterLastTask) {
  static_thread_pool pool(2);
  Strand strand(&pool);
  Gate gate;
  Trace trace;
  std::atomic<int> state_seen_by_stopper{-1};
  std::atomic<int> state_seen_by_next{-1};
  std::atomic<bool> late_ran{false};

  strand.internal_post([&] {
    gate.wait();
    // Inside a strand task, stop only moves the state to 1, because the runner that would drain
    // the queue is this very thread.
    strand.stop();  // must not wait for itself
    state_seen_by_stopper = strand.state();
    strand.internal_post([&] { late_ran = true; });  // still accepted in state 1
    trace.add(1);
  });
  strand.internal_post([&] {
    state_seen_by_next = strand.state();
    trace.add(2);
  });
  gate.open();

  ASSERT_TRUE(eventually([&] { return strand.state() == 2; }));
  EXPECT_EQ(state_seen_by_stopper, 1);
  // The next task also sees 1: the strand stays in 1 until the runner has drained the queue, and
  // only then reaches 2.
  EXPECT_EQ(state_seen_by_next, 1);
  EXPECT_TRUE(late_ran);
  EXPECT_EQ(trace.ids(), (std::vector<int>{1, 2}));
  EXPECT_EQ(strand.pending(), 0);
}

TEST_F(StrandTest, TasksPostedToIdleStrandRunOneAtATimeOnOneRunner) {
  static_thread_pool pool(4);
  Strand strand(&pool);
  Gate gate;
  std::atomic<bool> second_started{false};
  std::thread::id first_thread;
  std::thread::id second_thread;

  strand.internal_post([&] {
    first_thread = std::this_thread::get_id();
    gate.wait();
  });
  strand.internal_post([&] {
    second_thread = std::this_thread::get_id();
    second_started = true;
  });
  // Idle pool threads are available; a second runner would start the second task now.
  std::this_thread::sleep_for(50ms);
  EXPECT_FALSE(second_started);
  // One running task plus one queued gives 2.
  EXPECT_EQ(strand.pending(), 2);

  gate.open();
  ASSERT_TRUE(eventually([&] { return strand.pending() == 0; }));
  EXPECT_TRUE(second_started);
  EXPECT_EQ(first_thread, second_thread) << "the active runner drains the queue";
  // Draining without a stop returns the strand to 0.
  EXPECT_EQ(strand.state(), 0);
}

TEST_F(StrandTest, ConcurrentPostersKeepTheirOrderAndTasksNeverOverlap) {
  constexpr int kPosters = 4;
  constexpr int kTasks = 400;
  static_thread_pool pool(4);
  Strand strand(&pool);
  std::atomic<bool> busy{false};
  std::atomic<int> overlaps{0};
  std::atomic<int> out_of_order{0};
  std::atomic<int> ran{0};
  std::vector<int> last(kPosters, -1);  // touched only by the strand's tasks

  std::vector<std::thread> posters;
  for (int p = 0; p < kPosters; ++p) {
    posters.emplace_back([&, p] {
      for (int i = 0; i < kTasks; ++i) {
        strand.internal_post([&, p, i] {
          // busy.exchange finds two tasks inside the strand at once, and running_in_this_thread
          // must hold in every task.
          if (busy.exchange(true)) ++overlaps;
          if (!strand.running_in_this_thread()) ++overlaps;
          // Each poster's indices must arrive strictly increasing; poster 2's task 4 seen after
          // its task 5 would count as out of order.
          if (last[p] >= i) ++out_of_order;
          last[p] = i;
          ++ran;
          busy = false;
        });
        // Yielding every 64 posts lets the posters interleave, so the queue receives tasks from
        // mixed sources.
        if (i % 64 == 0) std::this_thread::yield();
      }
    });
  }
  for (auto& t : posters) t.join();

  {
    // The scope ends at once, so the Call destructor waits for stop, which returns only after
    // every queued task has run; ran is therefore final before the checks.
    Call stopper([&] { strand.stop(); });
  }
  // 4 posters times 400 tasks gives 1600.
  EXPECT_EQ(ran, kPosters * kTasks);
  EXPECT_EQ(overlaps, 0);
  EXPECT_EQ(out_of_order, 0);
  EXPECT_EQ(strand.state(), 2);
  EXPECT_EQ(strand.pending(), 0);
}

TEST_F(StrandTest, RunningInThisThreadOnlyInsideTheStrandsOwnTasks) {
  static_thread_pool pool(2);
  Strand strand(&pool);
  Strand other(&pool);
  std::atomic<int> inside{-1};
  std::atomic<int> from_other{-1};
  EXPECT_FALSE(strand.running_in_this_thread());

  Gate gate;
  strand.internal_post([&] {
    inside = strand.running_in_this_thread();
    gate.wait();
  });
  ASSERT_TRUE(eventually([&] { return inside != -1; }));
  // The other strand's task runs on a second pool thread while this strand is held at the gate, so
  // the query is made while this strand is busy elsewhere and must still be false.
  other.internal_post([&] { from_other = strand.running_in_this_thread(); });
  ASSERT_TRUE(eventually([&] { return from_other != -1; }));
  gate.open();
  ASSERT_TRUE(eventually([&] { return strand.pending() == 0; }));

  EXPECT_EQ(inside, 1);
  EXPECT_EQ(from_other, 0);
  EXPECT_FALSE(strand.running_in_this_thread());
}

TEST_F(StrandTest, ExceptionLeavingTaskCountsItDoneAndKeepsThePoolThread) {
  // With a single pool thread, the probe at the end can run only if the exception did not take
  // that thread down.
  static_thread_pool pool(1);
  Strand strand(&pool);
  std::atomic<bool> next_ran{false};
  strand.internal_post([] { throw std::runtime_error("task failed"); });
  strand.internal_post([&] { next_ran = true; });
  {
    Call stopper([&] { strand.stop(); });
  }
  EXPECT_TRUE(next_ran);
  EXPECT_EQ(strand.pending(), 0);
  EXPECT_EQ(strand.state(), 2);

  std::atomic<bool> pool_alive{false};
  std::function<void()> probe = [&] { pool_alive = true; };
  // post returns whether the pool accepted the task, so a refusal fails at once rather than after
  // kLimit.
  ASSERT_TRUE(pool.post(std::move(probe)));
  EXPECT_TRUE(eventually([&] { return pool_alive.load(); }));
}

TEST_F(StrandTest, DestroyFromAnotherThreadWaitsUntilPendingTasksHaveRun) {
  static_thread_pool pool(2);
  auto strand = std::make_shared<Strand>(&pool);
  Gate gate;
  Trace trace;
  strand->internal_post([&] {
    gate.wait();
    trace.add(1);
  });
  strand->internal_post([&] { trace.add(2); });

  std::vector<int> seen_when_destroyed;
  {
    Call destroyer([&] {
      // reset drops the only reference, so the Strand destructor runs on this thread and, like
      // stop from outside, blocks until both tasks have run.
      strand.reset();
      seen_when_destroyed = trace.ids();
    });
    EXPECT_FALSE(destroyer.returned_within(50ms));
    gate.open();
    ASSERT_TRUE(destroyer.returned_within(kLimit));
  }
  EXPECT_EQ(seen_when_destroyed, (std::vector<int>{1, 2}));
}

TEST_F(StrandTest, DestroyFromInsideOwnTaskDoesNotWaitAndDiscardsQueuedTasks) {
  static_thread_pool pool(1);
  auto strand = std::make_shared<Strand>(&pool);
  Gate gate;
  std::atomic<bool> destroyer_returned{false};
  std::atomic<bool> queued_ran{false};
  auto life = std::make_shared<int>(0);
  std::weak_ptr<int> queued_task_life = life;

  strand->internal_post([&] {
    gate.wait();
    strand.reset();  // the last reference: destroyed on the strand's own thread
    destroyer_returned = true;
  });
  // The queued task holds the last copy of life once the local is reset, so the weak_ptr expires
  // exactly when that task is destroyed.
  strand->internal_post([life, &queued_ran] { queued_ran = true; });
  life.reset();
  gate.open();

  ASSERT_TRUE(eventually([&] { return destroyer_returned.load(); }));
  EXPECT_TRUE(queued_task_life.expired()) << "queued task destroyed with the strand";
  EXPECT_FALSE(queued_ran);

  // The runner finished without touching the destroyed strand; the pool thread lives on.
  std::atomic<bool> pool_alive{false};
  std::function<void()> probe = [&] { pool_alive = true; };
  ASSERT_TRUE(pool.post(std::move(probe)));
  // The pool has a single thread, so the probe can run only if the runner left that thread.
  EXPECT_TRUE(eventually([&] { return pool_alive.load(); }));
}

TEST_F(StrandTest, StrandMayGoWhileItsRunnerIsStillFinishing) {
  static_thread_pool pool(3);
  constexpr int kRounds = 300;
  std::atomic<int> first_ran{0};
  std::vector<std::weak_ptr<int>> lives;
  for (int round = 0; round < kRounds; ++round) {
    auto strand = std::make_shared<Strand>(&pool);
    // Only this round's tasks hold life, so every entry of lives expiring means every task of
    // every round is gone.
    auto life = std::make_shared<int>(round);
    lives.push_back(life);
    if (round % 2 == 0) {
      // The host drops the strand right after a post; the destructor waits for the task,
      // then frees the strand while the runner is still on its way out.
      strand->internal_post([&first_ran, life] { ++first_ran; });
      strand.reset();
    } else {
      // The task holds the strand: whichever side lets go last destroys it, possibly on
      // the runner's thread right after the task has run (the queued task is then
      // discarded) or from inside the second task.
      std::weak_ptr<Strand> weak = strand;
      strand->internal_post([&first_ran, life, keep = strand] { ++first_ran; });
      // The second task holds only a weak reference, so it never keeps the strand alive; it stops
      // the strand only if the strand still exists.
      strand->internal_post([life, weak] {
        if (auto s = weak.lock()) s->stop();
      });
      strand.reset();
    }
  }
  // Every task has either run or been discarded, and the first task of each round ran.
  EXPECT_TRUE(eventually([&] {
    for (auto const& l : lives)
      if (!l.expired()) return false;
    return true;
  }));
  // In even rounds the destructor waits for the first task, and in odd rounds that task itself
  // keeps the strand alive, so it runs in every round: 300 in all.
  EXPECT_EQ(first_ran, kRounds);
}

TEST_F(StrandTest, PostToStoppedPoolStopsTheStrandAndDropsItsTasks) {
  static_thread_pool pool(1);
  // The pool is stopped before the strand exists, so no runner can ever be handed to it.
  pool.stop();
  Strand strand(&pool);
  std::atomic<bool> ran{false};
  auto life = std::make_shared<int>(0);
  // The strand cannot hand a runner to the stopped pool, so it moves straight to 2 and destroys
  // the task.
  strand.internal_post([life, &ran] { ran = true; });

  EXPECT_EQ(life.use_count(), 1) << "a task that can never run is destroyed";
  EXPECT_EQ(strand.state(), 2);
  EXPECT_EQ(strand.pending(), 0);
  {
    // stop on a strand already in 2 has nothing to wait for.
    Call stopper([&] { strand.stop(); });
    EXPECT_TRUE(stopper.returned_within(kLimit));
  }
  strand.internal_post([life, &ran] { ran = true; });
  EXPECT_EQ(life.use_count(), 1);
  EXPECT_FALSE(ran);
}

TEST_F(StrandTest, PoolStopDroppingTheQueuedRunnerReleasesAWaitingStop) {
  auto pool = std::make_unique<static_thread_pool>(1);
  Gate pool_gate;
  std::function<void()> blocker = [&] { pool_gate.wait(); };
  ASSERT_TRUE(pool->post(std::move(blocker)));  // occupies the only worker

  auto strand = std::make_shared<Strand>(pool.get());
  std::atomic<int> ran{0};
  auto life = std::make_shared<int>(0);
  std::weak_ptr<int> tasks_life = life;
  strand->internal_post([life, &ran] { ++ran; });  // its runner queues behind the blocker
  strand->internal_post([life, &ran] { ++ran; });
  // From here only the two tasks hold life, so tasks_life expires once both are destroyed.
  life.reset();

  Call stopper([&] { strand->stop(); });
  ASSERT_TRUE(eventually([&] { return strand->state() == 1; }));
  // The runner is queued behind the blocker, so the stop cannot finish yet.
  EXPECT_FALSE(stopper.returned_within(20ms));

  {
    // The gate opens only after the pool reports it has stopped, so the blocker ends after the
    // pool stop has begun and the strand's queued runner never runs.
    Call pool_stopper([&] { pool->stop(); });
    ASSERT_TRUE(eventually([&] { return pool->stopped(); }));
    pool_gate.open();
    ASSERT_TRUE(pool_stopper.returned_within(kLimit));
  }
  ASSERT_TRUE(stopper.returned_within(kLimit)) << "stop must not wait for tasks that cannot run";
  EXPECT_EQ(ran, 0);
  EXPECT_TRUE(tasks_life.expired());
  EXPECT_EQ(strand->state(), 2);
  EXPECT_EQ(strand->pending(), 0);

  // Destroying the already stopped strand has nothing left to wait for.
  Call destroyer([&] { strand.reset(); });
  EXPECT_TRUE(destroyer.returned_within(kLimit));
}

}  // namespace
