// Service finder: the registry of offered instances and the thread that reports them.
#include <algorithm>
#include <utility>

#include "kesto/com/runtime/component_singleton.h"
#include "runtime_internal.h"

namespace fenra::com::runtime {

Service_finder::~Service_finder() = default;
Service_finder::Subscription_handle::~Subscription_handle() = default;

}  // namespace fenra::com::runtime

namespace standin::detail {

using fenra::com::runtime::Instance_id;
using fenra::com::runtime::Offered_instance;
using fenra::com::runtime::Service_handle;
using fenra::com::runtime::Service_id;

// One find_service request, shared by the subscription list, every queued Report and the Handle
// returned to the caller. `cancelled` and `running` are how unsubscribe and the finder thread
// agree on when the callback may be destroyed.
struct Finder::Subscription {
  std::string service_name;
  std::string instance;
  Report_callback callback;
  bool cancelled{false};  // guarded by the finder's mutex
  bool running{false};    // the callback runs on the finder thread right now
};

namespace {

// Destroying the handle that find_service returns ends the subscription through
// Finder::unsubscribe.
class Handle final : public fenra::com::runtime::Service_finder::Subscription_handle {
 public:
  Handle(Finder& finder, std::shared_ptr<Finder::Subscription> subscription)
      : finder_(finder), subscription_(std::move(subscription)) {}
  ~Handle() override { finder_.unsubscribe(subscription_); }

 private:
  Finder& finder_;
  std::shared_ptr<Finder::Subscription> subscription_;
};

// Set once, when instance() first builds the finder. created() reads it, so a caller can reach an
// existing finder without creating one.
std::atomic<Finder*> created_finder{nullptr};

}  // namespace

Finder& Finder::instance() {
  // The finder is allocated once and never deleted, so it stays valid through static destruction.
  static Finder* const finder = [] {
    auto* made = new Finder;
    created_finder.store(made);
    return made;
  }();
  return *finder;
}

Finder* Finder::created() noexcept { return created_finder.load(); }

Finder::Finder() {
  // work() locks this mutex first, so it cannot start until the constructor returns and thread_id_
  // is set.
  std::lock_guard<std::mutex> lock(mutex_);
  thread_ = std::thread([this] { work(); });
  thread_id_ = thread_.get_id();
}

std::shared_ptr<Finder::Subscription_handle> Finder::find_service(Report_callback callback,
                                                                  std::string const& service_name,
                                                                  Instance_id const& instance) {
  // The find observer runs before the subscription exists, and anything it throws is ignored.
  if (auto const observer = World_impl::get().find_observer()) {
    try {
      observer(service_name, instance.to_string());
    } catch (...) {
    }
  }
  auto subscription = std::make_shared<Subscription>();
  subscription->service_name = service_name;
  subscription->instance = instance.to_string();
  subscription->callback = std::move(callback);
  auto handle = std::make_shared<Handle>(*this, subscription);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    subscriptions_.push_back(subscription);
    // A new subscription immediately gets a report of the instances offered now, even when there
    // are none. It is queued behind any earlier reports.
    reports_.push_back(Report{subscription, matching(service_name, instance.to_string())});
  }
  wake_.notify_all();
  return handle;
}

// Removes the subscription and its undelivered reports. If its callback is running on another
// thread, this waits until the callback returns, so no further call can follow. When called from
// the finder thread, which means from inside a callback, it must not wait, because that thread is
// the one that would clear `running`.
void Finder::unsubscribe(std::shared_ptr<Subscription> const& subscription) {
  Report_callback callback;
  std::deque<Report> dropped;
  {
    std::unique_lock<std::mutex> lock(mutex_);
    subscription->cancelled = true;
    subscriptions_.remove(subscription);
    auto keep = std::stable_partition(reports_.begin(), reports_.end(),
                                      [&](Report const& r) { return r.subscription != subscription; });
    std::move(keep, reports_.end(), std::back_inserter(dropped));
    reports_.erase(keep, reports_.end());
    if (subscription->running && std::this_thread::get_id() != thread_id_) {
      done_.wait(lock, [&] { return !subscription->running; });
    }
    // Still running means: destroyed from inside its own callback; the finder thread destroys
    // the callback once it returns.
    if (!subscription->running) callback = std::move(subscription->callback);
    // Dropping reports may leave the queue empty, so wait_idle_until waiters are woken here.
    if (reports_.empty() && !delivering_) done_.notify_all();
  }
  // callback and dropped reports are destroyed here, without the lock
}

// Each matching subscription is sent the full current set of matching instances, including earlier
// offers of the same name and instance.
void Finder::offer(std::shared_ptr<Offered_instance> instance) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    offered_.push_back(instance);
    report_changes(instance->service_name(), instance->instance());
  }
  wake_.notify_all();
}

std::vector<std::shared_ptr<Pending_call>> Finder::withdraw(std::string const& service_name,
                                                            std::string const& instance, bool all) {
  std::vector<std::shared_ptr<Offered_instance>> removed;
  std::vector<std::shared_ptr<Pending_call>> calls;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // With `all` set, the predicate keeps nothing, so every instance moves into `removed`.
    // Otherwise only exact name-and-instance matches move, and the rest keep their order.
    auto keep = std::stable_partition(offered_.begin(), offered_.end(), [&](auto const& offered) {
      return !all && !(offered->service_name() == service_name && offered->instance() == instance);
    });
    removed.assign(keep, offered_.end());
    offered_.erase(keep, offered_.end());
    for (auto const& gone : removed) {
      // Marks the instance withdrawn, so admit refuses new calls. Its calls in flight go back to
      // the caller to be finished outside this lock.
      auto held = gone->withdraw();
      calls.insert(calls.end(), held.begin(), held.end());
    }
    // One report per affected subscription, even when several instances went.
    std::vector<std::pair<std::string, std::string>> keys;
    for (auto const& gone : removed) {
      std::pair<std::string, std::string> key{gone->service_name(), gone->instance()};
      // For example, two withdrawn offers of the same name and instance yield one key, and so one
      // report.
      if (std::find(keys.begin(), keys.end(), key) == keys.end()) keys.push_back(std::move(key));
    }
    // Reported after the erase, so each report lists only the instances that remain, often none.
    for (auto const& key : keys) report_changes(key.first, key.second);
  }
  wake_.notify_all();
  return calls;
}

// The caller must hold mutex_. Handles come out in offer order.
std::vector<Service_handle> Finder::matching(std::string const& service_name, std::string const& instance) const {
  std::vector<Service_handle> handles;
  for (auto const& offered : offered_) {
    if (offered->service_name() == service_name && offered->instance() == instance) {
      handles.emplace_back(Service_id(service_name), Instance_id(instance), offered);
    }
  }
  return handles;
}

void Finder::report_changes(std::string const& service_name, std::string const& instance) {
  // The caller must hold mutex_.
  for (auto const& subscription : subscriptions_) {
    if (subscription->service_name == service_name && subscription->instance == instance) {
      reports_.push_back(Report{subscription, matching(service_name, instance)});
    }
  }
}

bool Finder::idle() const {
  std::lock_guard<std::mutex> lock(mutex_);
  // A stopped finder counts as idle, so waiters do not block on reports that will never be
  // delivered.
  return stopped_ || (reports_.empty() && !delivering_);
}

bool Finder::wait_idle_until(Clock::time_point deadline) {
  std::unique_lock<std::mutex> lock(mutex_);
  // Returns false if the deadline passes first.
  return done_.wait_until(lock, deadline, [&] { return stopped_ || (reports_.empty() && !delivering_); });
}

std::size_t Finder::live_subscriptions() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return subscriptions_.size();
}

void Finder::shutdown() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopped_ = true;
  }
  wake_.notify_all();
  done_.notify_all();
  // join waits for any callback that is running to return. The loop stops at its next check of
  // stopped_.
  if (thread_.joinable()) thread_.join();
  // Subscriptions and undelivered reports stay as they are: their callbacks hold strands whose
  // destruction could wait for a pool that no longer runs.
}

void Finder::work() {
  std::unique_lock<std::mutex> lock(mutex_);
  while (!stopped_) {
    if (reports_.empty()) {
      // A spurious or unrelated wake-up only re-checks the queue.
      wake_.wait(lock);
      continue;
    }
    Report report = std::move(reports_.front());
    reports_.pop_front();
    auto const subscription = report.subscription;
    // `running` tells unsubscribe to wait. `delivering_` keeps the finder non-idle while the
    // report is out of the queue but not yet delivered.
    subscription->running = true;
    delivering_ = true;
    // The callback runs without the lock, so it can call find_service or destroy its own handle
    // without deadlocking.
    lock.unlock();
    try {
      (void)subscription->callback(std::move(report.handles));
    } catch (...) {
      // A failing callback loses this report only.
    }
    // The handles are released before the lock is taken again.
    report = Report{};
    lock.lock();
    if (subscription->cancelled) {
      // Its handle was destroyed meanwhile (from inside this callback, or by a thread that waits
      // for `running` to drop): the callback goes now, before anyone sees it stopped.
      Report_callback orphaned = std::move(subscription->callback);
      lock.unlock();
      // The callback's destructor runs outside the lock, since it may run code that re-enters the
      // finder.
      orphaned = nullptr;
      lock.lock();
    }
    subscription->running = false;
    delivering_ = false;
    // Wakes unsubscribe callers waiting for `running` to drop, and idle waiters.
    done_.notify_all();
  }
}

}  // namespace standin::detail

namespace kesto::com::runtime {

std::shared_ptr<fenra::com::runtime::Service_finder> Component_singleton::get_service_finder() {
  // Uses the aliasing constructor with an empty owner, so the returned pointers share no count
  // that could delete the finder. The shared_ptr itself is heap-held and never destroyed.
  static auto* const finder = new std::shared_ptr<fenra::com::runtime::Service_finder>(
      std::shared_ptr<void>(), &standin::detail::Finder::instance());
  return *finder;
}

}  // namespace kesto::com::runtime
