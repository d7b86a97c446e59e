// The simulated service world behind the runtime stand-in, and the runtime's process exit.
#include <algorithm>
#include <utility>

#include "kesto/com/runtime/component_singleton.h"
#include "kesto/com/runtime/generator_version.h"
#include "runtime_internal.h"

namespace kesto::com::runtime {

char const* generator_version = nullptr;

}  // namespace kesto::com::runtime

namespace standin {

Offered_service::~Offered_service() = default;
World::~World() = default;

World& World::instance() { return detail::World_impl::get(); }

namespace detail {

World_impl& World_impl::get() {
  static World_impl* const world = new World_impl;  // never deleted: ports may outlive exit
  return *world;
}

std::shared_ptr<Offered_service> World_impl::offer(std::string const& service_name, std::string const& instance) {
  auto offered = std::make_shared<fenra::com::runtime::Offered_instance>(service_name, instance);
  Finder::instance().offer(offered);
  return offered;
}

void World_impl::withdraw(std::string const& service_name, std::string const& instance) {
  release_calls(Finder::instance().withdraw(service_name, instance, false));
}

void World_impl::reset() {
  release_calls(Finder::instance().withdraw({}, {}, true));
  std::deque<std::shared_ptr<Call_record>> records;
  std::function<void(Call_record const&)> observer;
  std::function<void(Call_record const&)> handover_observer;
  std::function<void(Call_record const&)> send_observer;
  std::function<void(std::string const&, std::string const&)> find_observer;
  std::function<void()> between;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    records.swap(records_);
    observer.swap(observer_);
    handover_observer.swap(handover_observer_);
    send_observer.swap(send_observer_);
    find_observer.swap(find_observer_);
    between.swap(between_);
    order_ = Completion_order::callback_first;
  }
}

void World_impl::release_calls(std::vector<std::shared_ptr<Pending_call>> calls) {
  // Released on a response thread, as every end of a call is.
  auto& executor = Response_executor::instance();
  for (auto& call : calls) {
    // An answer still waiting for its delay is never given.
    if (auto const job = call->answer_job.exchange(0)) executor.discard(job);
    executor.post([call = std::move(call)] { finish_call(call, false, 0, {}); });
  }
}

bool World_impl::wait_idle(std::chrono::milliseconds timeout) {
  auto const deadline = Clock::now() + timeout;
  auto& finder = Finder::instance();
  auto& pool = kesto::com::runtime::Component_singleton::get_thread_pool_factory()->get_thread_pool(0);
  auto& executor = Response_executor::instance();
  auto remaining = [&] {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
        std::max(Clock::duration::zero(), deadline - Clock::now()));
  };
  // Work flows from reports to pool tasks to answers, but a task or an answer may start new work
  // upstream; only a pass that finds all three idle at once ends the wait.
  for (;;) {
    if (!finder.wait_idle_until(deadline)) return false;
    if (!pool.wait_idle_for(remaining())) return false;
    if (!executor.wait_idle_until(deadline)) return false;
    if (finder.idle() && pool.wait_idle_for(std::chrono::milliseconds(0)) && executor.idle()) return true;
    if (Clock::now() >= deadline) return false;
  }
}

std::vector<Call_record> World_impl::calls() const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<Call_record> copy;
  copy.reserve(records_.size());
  for (auto const& record : records_) copy.push_back(*record);
  return copy;
}

void World_impl::clear_calls() {
  std::deque<std::shared_ptr<Call_record>> records;
  std::lock_guard<std::mutex> lock(mutex_);
  records.swap(records_);
}

void World_impl::set_wire_observer(std::function<void(Call_record const&)> observer) {
  std::lock_guard<std::mutex> lock(mutex_);
  observer_.swap(observer);
  // the previous observer is destroyed after the lock is released
}

void World_impl::set_handover_observer(std::function<void(Call_record const&)> observer) {
  std::lock_guard<std::mutex> lock(mutex_);
  handover_observer_.swap(observer);
}

void World_impl::set_send_observer(std::function<void(Call_record const&)> observer) {
  std::lock_guard<std::mutex> lock(mutex_);
  send_observer_.swap(observer);
}

void World_impl::set_find_observer(std::function<void(std::string const&, std::string const&)> observer) {
  std::lock_guard<std::mutex> lock(mutex_);
  find_observer_.swap(observer);
}

std::function<void(std::string const&, std::string const&)> World_impl::find_observer() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return find_observer_;
}

void World_impl::set_completion_order(Completion_order order, std::function<void()> between) {
  std::lock_guard<std::mutex> lock(mutex_);
  order_ = order;
  between_.swap(between);
}

World::Completion_order World_impl::completion_order(std::function<void()>& between) const {
  std::lock_guard<std::mutex> lock(mutex_);
  between = between_;
  return order_;
}

std::size_t World_impl::live_subscriptions() const { return Finder::instance().live_subscriptions(); }

std::shared_ptr<Call_record> World_impl::add_call(Call_record record,
                                                  std::function<void(Call_record const&)>& sent) {
  auto stored = std::make_shared<Call_record>(std::move(record));
  std::shared_ptr<Call_record> oldest;  // destroyed after the lock is released
  std::lock_guard<std::mutex> lock(mutex_);
  stored->id = next_call_id_++;
  sent = send_observer_;
  records_.push_back(stored);
  if (records_.size() > kept_calls_limit) {
    // A call still in flight keeps its own reference to its record.
    oldest = std::move(records_.front());
    records_.pop_front();
  }
  ++live_calls_;
  return stored;
}

Call_record World_impl::complete_record(Call_record& record, bool answered, std::uint8_t code,
                                        std::vector<std::uint8_t> const& payload,
                                        std::function<void(Call_record const&)>& handover,
                                        std::function<void(Call_record const&)>& observer) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (answered) {
    record.answered = true;
    record.code = code;
    record.response = payload;
  }
  handover = handover_observer_;
  observer = observer_;
  return record;
}

namespace {

// Stops the runtime's threads when the process ends: first the finder (no new reports), then
// the pools (running tasks finish, queued ones are discarded), then the response threads and the
// deadline watcher. Objects stay allocated, so late users find stopped services, not freed ones.
// Constructed when the library is loaded, this runs after the static objects of its users.
struct Exit_stop {
  ~Exit_stop() {
    if (auto* finder = Finder::created()) run_bounded([finder] { finder->shutdown(); }, std::chrono::milliseconds(3000));
    stop_thread_pools();
    if (auto* executor = Response_executor::created()) {
      run_bounded([executor] { executor->shutdown(); }, std::chrono::milliseconds(3000));
    }
    stop_deadline_watcher();
  }
} exit_stop;

}  // namespace

}  // namespace detail
}  // namespace standin
