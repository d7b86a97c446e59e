// The service finder of the runtime stand-in: reports on its own thread, in order, and never
// after a subscription is gone.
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
#include "support/world_fixture.h"

namespace {

using namespace std::chrono_literals;
using fenra::com::runtime::Instance_id;
using fenra::com::runtime::Service_finder;
using fenra::com::runtime::Service_handle;

// Every test subscribes to this one service name, so offers of other names or other instance ids
// show whether the finder filters them out.
constexpr char const* service = "test::finder::DataIdentifier_Probe";

// Collects the reports of one subscription.
class Reports {
 public:
  Service_finder::Report_callback callback() {
    // The lambda captures `this`, so a Reports object must outlive every subscription made with
    // its callback. It records the handle list and the calling thread together under the mutex,
    // notifies only after the lock is released, and returns true for every report.
    return [this](std::vector<Service_handle> handles) {
      {
        std::lock_guard<std::mutex> lock(mutex_);
        reports_.push_back(std::move(handles));
        threads_.push_back(std::this_thread::get_id());
      }
      cv_.notify_all();
      return true;
    };
  }
  bool wait_for_count(std::size_t n) {
    std::unique_lock<std::mutex> lock(mutex_);
    // The predicate also covers reports that arrived before the wait began, and spurious wakeups;
    // this returns false if fewer than `n` reports arrive within 2000 ms.
    return cv_.wait_for(lock, 2000ms, [&] { return reports_.size() >= n; });
  }
  std::vector<std::vector<Service_handle>> all() {
    std::lock_guard<std::mutex> lock(mutex_);
    // This returns a copy taken under the lock, so a test can inspect it while the finder thread
    // keeps appending.
    return reports_;
  }
  std::vector<std::thread::id> threads() {
    std::lock_guard<std::mutex> lock(mutex_);
    return threads_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  std::vector<std::vector<Service_handle>> reports_;
  std::vector<std::thread::id> threads_;
};

class Service_finder_test : public diag_test::World_test {
 protected:
  // Each test must have released all its handles by now. The test body's locals are destroyed
  // before this destructor runs, so a subscription still alive here means one leaked.
  ~Service_finder_test() override { EXPECT_EQ(world.live_subscriptions(), 0u); }

  std::shared_ptr<Service_finder::Subscription_handle> subscribe(Reports& reports, std::string const& instance) {
    return finder->find_service(reports.callback(), service, Instance_id(instance));
  }

  std::shared_ptr<Service_finder> finder = kesto::com::runtime::Component_singleton::get_service_finder();
};

// The connection state a port on the handle reads: tells apart instances that tests marked.
std::uint8_t mark_of(Service_handle const& handle) {
  kesto::com::cpp_binding::proxy::Rport port(handle, 0x20000);
  // The connection state is what a test set with set_connection_state, for example 11 or 22, so it
  // identifies which offered instance a handle refers to.
  return port.connection_state();
}

TEST_F(Service_finder_test, ReportsAnEmptyListOnceOnItsOwnThreadWhenNothingIsOffered) {
  Reports reports;
  auto handle = subscribe(reports, "1");
  ASSERT_TRUE(reports.wait_for_count(1));
  // The settle step gives any extra report time to arrive. The size check then proves the empty
  // list was delivered exactly once.
  settle();
  auto all = reports.all();
  ASSERT_EQ(all.size(), 1u);
  EXPECT_TRUE(all[0].empty());
  EXPECT_NE(reports.threads()[0], std::this_thread::get_id());
  EXPECT_EQ(world.live_subscriptions(), 1u);
}

TEST_F(Service_finder_test, ReportsTheMatchingInstancesAndEveryChangeInOrder) {
  auto first = world.offer(service, "1");
  first->set_connection_state(11);
  auto elsewhere = world.offer(service, "2");  // other instance id: never reported below
  Reports reports;
  auto handle = subscribe(reports, "1");
  ASSERT_TRUE(reports.wait_for_count(1));

  // The second report must list both instances, in offer order: 11 first, then 22.
  auto second = world.offer(service, "1");  // same name and id again: a second instance
  second->set_connection_state(22);
  ASSERT_TRUE(reports.wait_for_count(2));
  // Neither of these two changes touches instance "1" of this service. The third report can
  // therefore only come from the withdraw that follows.
  world.offer("test::finder::Other", "1");  // other service: no report
  world.withdraw(service, "2");             // nothing this subscription sees: no report
  world.withdraw(service, "1");
  ASSERT_TRUE(reports.wait_for_count(3));
  settle();

  auto all = reports.all();
  ASSERT_EQ(all.size(), 3u);
  ASSERT_EQ(all[0].size(), 1u);
  EXPECT_EQ(all[0][0].service_id().to_string(), service);
  EXPECT_EQ(all[0][0].instance_id().to_string(), "1");
  EXPECT_EQ(mark_of(all[0][0]), 11);
  ASSERT_EQ(all[1].size(), 2u);
  EXPECT_EQ(mark_of(all[1][0]), 11) << "the older instance comes first";
  EXPECT_EQ(mark_of(all[1][1]), 22);
  EXPECT_TRUE(all[2].empty()) << "a withdraw reports the list without the instance";
  for (auto id : reports.threads()) EXPECT_NE(id, std::this_thread::get_id());
}

TEST_F(Service_finder_test, DestroyedSubscriptionIsNeverCalledAgainAndItsCallbackIsGone) {
  // Once the local copy is reset, only the callback's capture keeps the int alive. `watch`
  // expiring therefore proves the finder destroyed the callback along with the handle.
  auto sentinel = std::make_shared<int>(0);
  std::weak_ptr<int> watch = sentinel;
  std::atomic<int> calls{0};
  auto handle = finder->find_service(
      [sentinel, &calls](std::vector<Service_handle>) {
        ++calls;
        return true;
      },
      service, Instance_id("1"));
  sentinel.reset();
  settle();
  // The single call is the initial report of the empty list.
  ASSERT_EQ(calls.load(), 1);
  handle.reset();
  EXPECT_TRUE(watch.expired()) << "the callback must be destroyed when the handle is";
  world.offer(service, "1");
  settle();
  EXPECT_EQ(calls.load(), 1);
}

TEST_F(Service_finder_test, HandleDestroyedInsideItsOwnCallbackDoesNotWaitForItself) {
  struct Slot {
    std::mutex mutex;
    std::condition_variable cv;
    std::shared_ptr<Service_finder::Subscription_handle> handle;
    bool stored{false};
  };
  // The slot is shared because the callback may run before the handle has been stored in it. The
  // callback blocks on the condition variable, for at most 2000 ms, until `stored` is set.
  auto slot = std::make_shared<Slot>();
  std::atomic<int> calls{0};
  auto handle = finder->find_service(
      [slot, &calls](std::vector<Service_handle>) {
        ++calls;
        std::shared_ptr<Service_finder::Subscription_handle> own;
        {
          std::unique_lock<std::mutex> lock(slot->mutex);
          slot->cv.wait_for(lock, 2000ms, [&] { return slot->stored; });
          own = std::move(slot->handle);
        }
        // Here the last reference is dropped on the finder thread itself. If destruction waited
        // for running callbacks, it would wait on this very call and never return.
        own.reset();  // on the finder thread, from inside the callback
        return true;
      },
      service, Instance_id("1"));
  {
    std::lock_guard<std::mutex> lock(slot->mutex);
    slot->handle = std::move(handle);
    slot->stored = true;
  }
  slot->cv.notify_all();
  settle();
  EXPECT_EQ(calls.load(), 1);
  EXPECT_EQ(world.live_subscriptions(), 0u);
  world.offer(service, "1");
  settle();
  EXPECT_EQ(calls.load(), 1);
}

TEST_F(Service_finder_test, DestroyingTheHandleWaitsForACallbackRunningOnTheFinderThread) {
  std::atomic<bool> entered{false}, finished{false};
  auto handle = finder->find_service(
      [&](std::vector<Service_handle>) {
        entered = true;
        std::this_thread::sleep_for(80ms);
        finished = true;
        return true;
      },
      service, Instance_id("1"));
  // The loop polls for up to 2 s until the callback has started on the finder thread.
  auto const end = std::chrono::steady_clock::now() + 2000ms;
  while (!entered && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(1ms);
  ASSERT_TRUE(entered.load());
  // The reset happens while the callback is still in its 80 ms sleep. `finished` being true
  // afterwards shows that the reset blocked until the callback returned.
  handle.reset();
  EXPECT_TRUE(finished.load()) << "the handle went while its callback was still running";
}

}  // namespace
