#pragma once
// Internals of the communication runtime stand-in, shared by its translation units.
//
// Lifetime: every runtime object below is created on first use and never deleted, so that a
// strand, a port or a guard that outlives the process's static destruction never points at
// freed memory. Their threads are stopped at exit (see stop_runtime_threads) with bounded waits.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "binding/future.h"
#include "fenra/com/runtime/ids.h"
#include "fenra/com/runtime/service_finder.h"
#include "kesto/com/cpp_binding/rport.h"
#include "standin/world.h"

namespace standin::detail {

using Clock = std::chrono::steady_clock;

// A one-shot signal.
class Latch {
 public:
  void set() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      set_ = true;
    }
    cv_.notify_all();
  }
  void wait() {
    std::unique_lock<std::mutex> lock(mutex_);
    cv_.wait(lock, [&] { return set_; });
  }
  bool wait_for(std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> lock(mutex_);
    return cv_.wait_for(lock, timeout, [&] { return set_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  bool set_{false};
};

// Sets the latch when destroyed: a job that carries one signals its end whether it ran or was
// discarded unrun.
class Latch_signal {
 public:
  explicit Latch_signal(std::shared_ptr<Latch> latch) : latch_(std::move(latch)) {}
  Latch_signal(Latch_signal const&) = delete;
  Latch_signal& operator=(Latch_signal const&) = delete;
  ~Latch_signal() {
    if (latch_) latch_->set();
  }

 private:
  std::shared_ptr<Latch> latch_;
};

// Runs `action` on a helper thread and waits at most `timeout` for it; a helper that is still
// busy then is left to finish (or not) on its own, so the caller never hangs.
void run_bounded(std::function<void()> action, std::chrono::milliseconds timeout);

struct Pending_call;

// Timed job queue with two threads: delivers answers and releases of method calls.
class Response_executor {
 public:
  static Response_executor& instance();
  static Response_executor* created() noexcept;

  // Queues the job to run at `due` and returns its number. After shutdown the job is discarded
  // unrun.
  std::uint64_t post(std::function<void()> job, Clock::time_point due);
  std::uint64_t post(std::function<void()> job) { return post(std::move(job), Clock::now()); }
  // Removes the job from the queue unrun if it has not started yet.
  void discard(std::uint64_t job_number);
  static bool on_executor_thread() noexcept;
  bool idle() const;
  bool wait_idle_until(Clock::time_point deadline);
  // Stops the threads; queued jobs are kept unrun (the process is ending).
  void shutdown();

 private:
  Response_executor();
  void work();

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_cv_;
  struct Job {
    std::uint64_t number;
    std::function<void()> run;
  };
  std::multimap<Clock::time_point, Job> queue_;
  std::uint64_t next_number_{1};
  std::size_t busy_{0};  // queued + running
  bool stopped_{false};
  std::vector<std::thread> threads_;
};

}  // namespace standin::detail

namespace fenra::com::runtime {

// One offered service instance: its scripted replies, its connection hooks and the calls it has
// not answered yet.
class Offered_instance final : public standin::Offered_service {
 public:
  struct Behaviour {
    standin::Reply reply;
    standin::Method_handler handler;  // used instead of `reply` when set
  };

  Offered_instance(std::string service_name, std::string instance);

  void on(std::string const& method, standin::Reply reply) override;
  void on(std::string const& method, standin::Method_handler handler) override;
  void set_connection_state(std::uint8_t state) override;
  void set_port_constructor_throws(bool throws) override;
  std::string const& service_name() const override { return service_name_; }
  std::string const& instance() const override { return instance_; }

  std::uint8_t connection_state() const noexcept { return connection_state_.load(std::memory_order_acquire); }
  bool port_constructor_throws() const noexcept { return port_ctor_throws_.load(std::memory_order_acquire); }

  // Registers a call in flight and copies the method's behaviour into `out`. Returns false, and
  // registers nothing, when the instance has been withdrawn.
  bool admit(std::shared_ptr<standin::detail::Pending_call> const& call, std::string const& method,
             Behaviour& out);
  void forget(standin::detail::Pending_call const* call);
  // Marks the instance withdrawn and hands back its calls in flight.
  std::vector<std::shared_ptr<standin::detail::Pending_call>> withdraw();

 private:
  std::string const service_name_;
  std::string const instance_;
  std::atomic<std::uint8_t> connection_state_{kesto::com::cpp_binding::proxy::Rport::connected};
  std::atomic<bool> port_ctor_throws_{false};

  std::mutex mutex_;
  std::map<std::string, Behaviour> behaviours_;
  bool withdrawn_{false};
  std::vector<std::shared_ptr<standin::detail::Pending_call>> in_flight_;
};

}  // namespace fenra::com::runtime

namespace standin::detail {

using Call_promise = fenra::com::Promise<std::shared_ptr<fenra::com::runtime::Method_call>>;

// One method call the runtime has not finished with.
struct Pending_call {
  std::shared_ptr<fenra::com::runtime::Offered_instance> instance;
  std::shared_ptr<Call_record> record;  // owned by the world's record list, updated under its lock
  kesto::com::cpp_binding::proxy::Rport::Response_callback callback;
  std::shared_ptr<Call_promise> call_promise;
  std::atomic<bool> finished{false};
  std::atomic<std::uint64_t> answer_job{0};  // the queued answer, 0 when none
};

// Answers the call (calls its callback with code and payload) or, with `answered` false,
// releases it without calling. Runs at most once per call; later attempts do nothing.
void finish_call(std::shared_ptr<Pending_call> const& call, bool answered, std::uint8_t code,
                 std::vector<std::uint8_t> payload);

// The service registry and its reporting thread.
class Finder final : public fenra::com::runtime::Service_finder {
 public:
  static Finder& instance();
  static Finder* created() noexcept;

  std::shared_ptr<Subscription_handle> find_service(Report_callback callback, std::string const& service_name,
                                                    fenra::com::runtime::Instance_id const& instance) override;

  void offer(std::shared_ptr<fenra::com::runtime::Offered_instance> instance);
  // Removes the matching instances (all when `all`), marks them withdrawn and returns their
  // calls in flight.
  std::vector<std::shared_ptr<Pending_call>> withdraw(std::string const& service_name, std::string const& instance,
                                                      bool all);

  bool idle() const;
  bool wait_idle_until(Clock::time_point deadline);
  std::size_t live_subscriptions() const;
  void shutdown();

  struct Subscription;
  void unsubscribe(std::shared_ptr<Subscription> const& subscription);

 private:
  Finder();
  void work();
  std::vector<fenra::com::runtime::Service_handle> matching(std::string const& service_name,
                                                            std::string const& instance) const;
  void report_changes(std::string const& service_name, std::string const& instance);

  struct Report {
    std::shared_ptr<Subscription> subscription;
    std::vector<fenra::com::runtime::Service_handle> handles;
  };

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable done_;  // a callback returned, or the queue emptied
  std::vector<std::shared_ptr<fenra::com::runtime::Offered_instance>> offered_;  // oldest first
  std::list<std::shared_ptr<Subscription>> subscriptions_;
  std::deque<Report> reports_;
  bool delivering_{false};
  bool stopped_{false};
  std::thread::id thread_id_;
  std::thread thread_;
};

// Counters and records of the simulated world that the ports update.
class World_impl final : public World {
 public:
  static World_impl& get();

  std::shared_ptr<Offered_service> offer(std::string const& service_name, std::string const& instance) override;
  void withdraw(std::string const& service_name, std::string const& instance) override;
  void reset() override;
  bool wait_idle(std::chrono::milliseconds timeout) override;
  std::vector<Call_record> calls() const override;
  void clear_calls() override;
  void set_wire_observer(std::function<void(Call_record const&)> observer) override;
  void set_handover_observer(std::function<void(Call_record const&)> observer) override;
  void set_send_observer(std::function<void(Call_record const&)> observer) override;
  void set_find_observer(std::function<void(std::string const&, std::string const&)> observer) override;
  std::function<void(std::string const&, std::string const&)> find_observer() const;
  void set_completion_order(Completion_order order, std::function<void()> between) override;
  std::size_t live_ports() const override { return live_ports_.load(); }
  std::size_t live_subscriptions() const override;
  std::size_t live_calls() const override { return live_calls_.load(); }

  // Numbers and appends a record for a new call; counts the call as held. Hands back the send
  // observer, which the caller runs.
  std::shared_ptr<Call_record> add_call(Call_record record, std::function<void(Call_record const&)>& sent);
  // The completion order and the action between its steps.
  Completion_order completion_order(std::function<void()>& between) const;
  // Stores the answer in the record; returns a snapshot and the current hand-over and wire
  // observers.
  Call_record complete_record(Call_record& record, bool answered, std::uint8_t code,
                              std::vector<std::uint8_t> const& payload,
                              std::function<void(Call_record const&)>& handover,
                              std::function<void(Call_record const&)>& observer);
  void call_released() noexcept { --live_calls_; }
  void port_opened() noexcept { ++live_ports_; }
  void port_closed() noexcept { --live_ports_; }

 private:
  World_impl() = default;
  void release_calls(std::vector<std::shared_ptr<Pending_call>> calls);

  mutable std::mutex mutex_;
  std::deque<std::shared_ptr<Call_record>> records_;  // the newest kept_calls_limit calls
  std::function<void(Call_record const&)> observer_;
  std::function<void(Call_record const&)> handover_observer_;
  std::function<void(Call_record const&)> send_observer_;
  std::function<void(std::string const&, std::string const&)> find_observer_;
  Completion_order order_{Completion_order::callback_first};
  std::function<void()> between_;
  std::uint64_t next_call_id_{1};
  std::atomic<std::size_t> live_ports_{0};
  std::atomic<std::size_t> live_calls_{0};
};

// Thread pools of the factory (stopped at exit).
void stop_thread_pools();
// The deadline watcher's thread (stopped at exit).
void stop_deadline_watcher();

}  // namespace standin::detail
