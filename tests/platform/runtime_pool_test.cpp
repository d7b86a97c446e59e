// The runtime's worker pool, its factory and the deadline guard.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "kesto/com/cpp_binding/rport.h"
#include "kesto/com/runtime/component_singleton.h"
#include "kesto/com/static_thread_pool.h"
#include "support/gate.h"
#include "support/world_fixture.h"

namespace {

using namespace std::chrono_literals;
using diag_test::Gate;
using kesto::com::Deadline_guard;
using kesto::com::static_thread_pool;

// Polls pred about once a millisecond and returns true as soon as it holds. It returns false only
// when a check finds pred still false after the limit has passed.
template <class Pred>
bool eventually(Pred pred, std::chrono::milliseconds limit = 2000ms) {
  auto const end = std::chrono::steady_clock::now() + limit;
  while (!pred()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

// Posts twenty tasks to a two-worker pool. A count of exactly 20 shows each task ran once.
// on_caller staying false shows that post never ran a task inline on the posting thread.
TEST(Static_thread_pool, RunsEveryTaskOnceOnWorkerThreads) {
  static_thread_pool pool(2);
  std::atomic<int> runs{0};
  std::atomic<bool> on_caller{false};
  auto const caller = std::this_thread::get_id();
  for (int i = 0; i < 20; ++i) {
    // post returns whether the pool accepted the task, so the ASSERT stops the test at the first
    // refusal.
    ASSERT_TRUE(pool.post([&] {
      if (std::this_thread::get_id() == caller) on_caller = true;
      std::this_thread::sleep_for(1ms);
      ++runs;
    }));
  }
  // The later reads of runs and on_caller rely on wait_idle_for returning true only after every
  // accepted task has finished.
  ASSERT_TRUE(pool.wait_idle_for(2000ms));
  EXPECT_EQ(runs.load(), 20);
  EXPECT_FALSE(on_caller.load());
}

// Checks that a stopped pool refuses a task without consuming or destroying it, so the caller can
// still run it.
TEST(Static_thread_pool, StoppedPoolRefusesTaskAndLeavesItIntact) {
  static_thread_pool pool(1);
  pool.stop();
  EXPECT_TRUE(pool.stopped());
  auto captured = std::make_shared<int>(7);
  std::weak_ptr<int> watch = captured;
  int ran = 0;
  std::function<void()> task = [captured, &ran] { ran = *captured; };
  // After this reset the lambda holds the only reference to the int. If watch expired, that would
  // show the refused post destroyed the task.
  captured.reset();
  EXPECT_FALSE(pool.post(std::move(task)));
  ASSERT_TRUE(task) << "a refused task must stay with the caller";
  EXPECT_FALSE(watch.expired());
  task();
  EXPECT_EQ(ran, 7);
  // A zero timeout is enough here, because a refused task is expected to add nothing to the
  // outstanding work.
  EXPECT_TRUE(pool.wait_idle_for(0ms)) << "a refused post must not count as outstanding work";
}

// Destroyed unrun by stop(): records what it saw of the pool at that moment.
struct Queued_probe {
  Queued_probe(static_thread_pool* p, std::atomic<bool>* d, std::atomic<bool>* r)
      : pool(p), destroyed(d), repost_refused(r) {}
  // Copying is deleted so that the single shared_ptr owns the only instance, and the destructor
  // runs once, when the queued lambda holding it is destroyed.
  Queued_probe(Queued_probe const&) = delete;
  Queued_probe& operator=(Queued_probe const&) = delete;
  static_thread_pool* pool;
  std::atomic<bool>* destroyed;
  std::atomic<bool>* repost_refused;
  // The pool is already stopped when this runs, so the repost is expected to be refused rather
  // than queued.
  ~Queued_probe() {
    // Posting takes the pool's lock: this would deadlock if stop() still held it.
    *repost_refused = !pool->post([] {});
    *destroyed = true;
  }
};

// The single worker is kept busy in the first task while a second task waits behind it. stop(),
// called from another thread, must destroy the queued task while the first one is still blocked,
// and must return only after the first one finishes.
TEST(Static_thread_pool, StopFinishesRunningTaskAndDiscardsQueuedOnesOutsideItsLock) {
  // Leaked on purpose if stop() hangs, so that the test can fail instead of stalling.
  auto* pool = new static_thread_pool(1);
  // entered tells the test that the worker is inside the first task. release lets that task
  // finish.
  Gate entered, release;
  std::atomic<bool> first_done{false}, second_ran{false}, destroyed{false}, repost_refused{false};
  ASSERT_TRUE(pool->post([&] {
    entered.open();
    release.wait();
    first_done = true;
  }));
  // Waiting here means the worker is occupied, so the second post is queued instead of being
  // picked up at once.
  ASSERT_TRUE(entered.wait());
  auto probe = std::make_shared<Queued_probe>(pool, &destroyed, &repost_refused);
  ASSERT_TRUE(pool->post([probe, &second_ran] { second_ran = true; }));
  // After this reset the queued lambda is the only owner of the probe, so destroying the lambda
  // marks the task as discarded.
  probe.reset();

  // The gate is held by shared_ptr so that a stopper thread that gets detached still owns it after
  // the test returns.
  auto stopped = std::make_shared<Gate>();
  // stop() runs on its own thread because it is expected to block until the first task ends, and
  // that only happens after release.open() below.
  std::thread stopper([pool, stopped] {
    pool->stop();
    stopped->open();
  });
  // The discard has to be seen while the first task is still held by release, before stop() can
  // return.
  EXPECT_TRUE(eventually([&] { return destroyed.load(); })) << "queued task not discarded";
  release.open();
  bool const finished = stopped->wait(3000ms);
  if (!finished) {
    stopper.detach();
    FAIL() << "stop() did not return";
  }
  stopper.join();
  EXPECT_TRUE(first_done.load()) << "the running task must finish";
  EXPECT_FALSE(second_ran.load()) << "a queued task must not run after stop";
  EXPECT_TRUE(repost_refused.load());
  EXPECT_TRUE(pool->wait_idle_for(0ms));
  delete pool;
}

// Two calls to the factory must yield the same pool object for index 0.
TEST(Static_thread_pool, FactoryPoolZeroIsSharedAndHasTwoWorkers) {
  auto factory = kesto::com::runtime::Component_singleton::get_thread_pool_factory();
  auto& pool = factory->get_thread_pool(0);
  EXPECT_EQ(&pool, &kesto::com::runtime::Component_singleton::get_thread_pool_factory()->get_thread_pool(0));
  // Two tasks that can only finish together: both must run at once.
  std::mutex mutex;
  std::condition_variable cv;
  int arrived = 0;
  std::atomic<int> met{0};
  // Each arrival waits up to 2000ms for the other one. With a single worker, the first would time
  // out and the second would find arrived == 2, so met would end at 1 rather than 2.
  auto meet = [&] {
    std::unique_lock<std::mutex> lock(mutex);
    ++arrived;
    cv.notify_all();
    if (cv.wait_for(lock, 2000ms, [&] { return arrived == 2; })) ++met;
  };
  ASSERT_TRUE(pool.post(meet));
  ASSERT_TRUE(pool.post(meet));
  // The 3000ms limit exceeds meet's 2000ms wait, so even a single-worker pool would go idle here,
  // and the failure would show up in met.
  ASSERT_TRUE(pool.wait_idle_for(3000ms));
  EXPECT_EQ(met.load(), 2);
}

// Two guards with 20ms and 30ms deadlines live through a 150ms scope. Each is expected to call
// record once, passing an elapsed time of at least its deadline.
TEST(Deadline_guard, SlowScopeFiresOnceOnTheSharedWatcherThread) {
  std::mutex mutex;
  std::vector<std::pair<std::thread::id, unsigned long>> fired;
  auto record = [&](unsigned long elapsed) {
    std::lock_guard<std::mutex> lock(mutex);
    fired.emplace_back(std::this_thread::get_id(), elapsed);
  };
  {
    Deadline_guard first(20, record);
    Deadline_guard second(30, record);
    std::this_thread::sleep_for(150ms);
  }
  std::lock_guard<std::mutex> lock(mutex);
  // Exactly two entries show that neither guard fired repeatedly during the 150ms.
  ASSERT_EQ(fired.size(), 2u);
  EXPECT_NE(fired[0].first, std::this_thread::get_id());
  EXPECT_EQ(fired[0].first, fired[1].first) << "guards share one watcher thread";
  EXPECT_GE(fired[0].second, 20u);
  EXPECT_GE(fired[1].second, 30u);
}

TEST(Deadline_guard, FastScopeNeverFires) {
  std::atomic<int> fired{0};
  {
    // The guard is destroyed long before its 60ms deadline. The sleep that follows leaves room for
    // any late expiry to show up.
    Deadline_guard guard(60, [&](unsigned long) { ++fired; });
  }
  std::this_thread::sleep_for(150ms);
  EXPECT_EQ(fired.load(), 0);
}

// The expiry fires at 5ms and sleeps 80ms. The scope closes while it runs, so the guard's
// destructor is expected to block until the expiry returns and then to drop the function.
TEST(Deadline_guard, DestructorWaitsForRunningExpiry) {
  Gate entered;
  std::atomic<bool> done{false};
  auto alive = std::make_shared<int>(0);
  std::weak_ptr<int> watch = alive;
  {
    // alive is captured by value. After alive.reset() the lambda is the sole owner, so watch
    // expiring means the expiry function object was destroyed.
    Deadline_guard guard(5, [&entered, &done, alive](unsigned long) {
      entered.open();
      std::this_thread::sleep_for(80ms);
      done = true;
    });
    alive.reset();
    // This makes the scope end only while the expiry is mid-run.
    ASSERT_TRUE(entered.wait());
  }
  EXPECT_TRUE(done.load()) << "the guard ended while its expiry was still running";
  EXPECT_TRUE(watch.expired()) << "the expiry function must be gone once the guard is";
}

}  // namespace

namespace {

// A program that ends while the runtime is busy (reports queued, a pool task running, an answer
// and a guard pending, a port and a subscription never released) still ends promptly.
// Reachable from here, so that the leak check at exit does not count them.
std::atomic<kesto::com::cpp_binding::proxy::Rport*> kept_port{nullptr};
std::atomic<kesto::com::cpp_binding::proxy::Rport::Call_future*> kept_call{nullptr};

// Offers an instance whose Read answers only after 30s. A finder callback then opens a port,
// starts a call and posts a 200ms pool task, and a 60s guard is created. The function exits with
// code 3 once a call is live.
[[noreturn]] void end_busy_program() {
  auto& world = standin::World::instance();
  auto offered = world.offer("test::exit::DataIdentifier_X", "1");
  standin::Reply late{0, {1}};
  // The delay is far longer than the 10s bound the test allows, so an exit that waited for this
  // answer would be caught.
  late.delay = std::chrono::seconds(30);
  offered->on("Read", late);
  auto& pool = kesto::com::runtime::Component_singleton::get_thread_pool_factory()->get_thread_pool(0);
  auto finder = kesto::com::runtime::Component_singleton::get_service_finder();
  // Leaked on purpose, like everything below: it all outlives the program's end.
  auto* subscription = new std::shared_ptr<fenra::com::runtime::Service_finder::Subscription_handle>(
      finder->find_service(
          [&pool](std::vector<fenra::com::runtime::Service_handle> handles) {
            if (!handles.empty()) {
              auto* port = new kesto::com::cpp_binding::proxy::Rport(handles[0], 0x20000);
              kept_port = port;
              kept_call = new kesto::com::cpp_binding::proxy::Rport::Call_future(
                  port->call_method(1, {}, [](std::uint8_t, fenra::com::runtime::Serialized_payload) {}));
            }
            // The task is posted whether or not any handle was found, so pool work is in flight
            // near exit.
            pool.post([] { std::this_thread::sleep_for(200ms); });
            return true;
          },
          "test::exit::DataIdentifier_X", fenra::com::runtime::Instance_id("1")));
  (void)subscription;
  auto* guard = new Deadline_guard(60000, [](unsigned long) {});
  (void)guard;
  while (world.live_calls() == 0) std::this_thread::sleep_for(1ms);
  std::exit(3);
}

TEST(Runtime_exit, ProcessEndsPromptlyWithWorkInFlight) {
  // The threadsafe style re-executes the test binary for the child, so the child does not inherit
  // this process's threads in an unknown state.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  auto const start = std::chrono::steady_clock::now();
  // The child must exit normally with code 3. The empty pattern accepts any stderr output.
  EXPECT_EXIT(end_busy_program(), ::testing::ExitedWithCode(3), "");
  // The bound covers the whole death test, including starting the child.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
}

}  // namespace
