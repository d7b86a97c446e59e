// Client ports, the offered instances they talk to, and the response threads that answer.
#include <algorithm>
#include <stdexcept>
#include <utility>

#include "ara/com/logger.h"
#include "kesto/com/cpp_binding/rport.h"
#include "runtime_internal.h"

namespace fenra::com::runtime {

Method_call::~Method_call() = default;

}  // namespace fenra::com::runtime

namespace standin::detail {

// A timed-out helper is detached, and it keeps `action` and the latch alive by its own capture.
void run_bounded(std::function<void()> action, std::chrono::milliseconds timeout) {
  auto done = std::make_shared<Latch>();
  std::thread helper;
  try {
    helper = std::thread([action = std::move(action), done] {
      // Sets the latch when the lambda ends, whether action returned or threw.
      Latch_signal signal(done);
      try {
        action();
      } catch (...) {
      }
    });
  } catch (...) {
    return;  // no thread to spare: skip the clean-up rather than block
  }
  if (done->wait_for(timeout)) {
    helper.join();
  } else {
    helper.detach();
  }
}

// ----- response executor -------------------------------------------------------------------

namespace {

// Set once, when instance() first builds the executor. created() reads it without creating one.
std::atomic<Response_executor*> created_executor{nullptr};
// True only on the executor's own worker threads. It lets callers tell whether they are already on
// a response thread.
thread_local bool on_response_thread = false;

}  // namespace

Response_executor& Response_executor::instance() {
  static Response_executor* const executor = [] {
    auto* made = new Response_executor;
    created_executor.store(made);
    return made;
  }();
  return *executor;
}

Response_executor* Response_executor::created() noexcept { return created_executor.load(); }

Response_executor::Response_executor() {
  std::lock_guard<std::mutex> lock(mutex_);
  // Each worker locks mutex_ first, so none starts before threads_ is fully built.
  for (int i = 0; i < 2; ++i) threads_.emplace_back([this] { work(); });
}

std::uint64_t Response_executor::post(std::function<void()> job, Clock::time_point due) {
  std::uint64_t number = 0;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Numbers start at 1, so 0 means no job, which matches Pending_call::answer_job. The job is
    // destroyed with the parameter.
    if (stopped_) return 0;  // discarded unrun, after the lock is released
    number = next_number_++;
    queue_.emplace(due, Job{number, std::move(job)});
    // busy_ drops only when a job finishes running or is discarded, so idle() also covers jobs
    // that are running.
    ++busy_;
  }
  wake_.notify_all();
  return number;
}

void Response_executor::discard(std::uint64_t job_number) {
  std::function<void()> discarded;  // destroyed after the lock is released
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Linear scan, because the queue is keyed by due time, not by number.
    auto const found = std::find_if(queue_.begin(), queue_.end(),
                                    [&](auto const& entry) { return entry.second.number == job_number; });
    if (found == queue_.end()) return;  // running or done already
    discarded = std::move(found->second.run);
    queue_.erase(found);
    if (--busy_ == 0) idle_cv_.notify_all();
  }
  // Wakes a worker that may be sleeping until the discarded job's due time.
  wake_.notify_all();
}

bool Response_executor::on_executor_thread() noexcept { return on_response_thread; }

bool Response_executor::idle() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return stopped_ || busy_ == 0;
}

bool Response_executor::wait_idle_until(Clock::time_point deadline) {
  std::unique_lock<std::mutex> lock(mutex_);
  return idle_cv_.wait_until(lock, deadline, [&] { return stopped_ || busy_ == 0; });
}

void Response_executor::shutdown() {
  std::vector<std::thread> threads;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopped_ = true;
    threads.swap(threads_);
  }
  wake_.notify_all();
  idle_cv_.notify_all();
  // Joining waits for jobs that are running. Jobs still queued stay in queue_ unrun.
  for (auto& thread : threads) thread.join();
}

void Response_executor::work() {
  on_response_thread = true;
  std::unique_lock<std::mutex> lock(mutex_);
  while (!stopped_) {
    if (queue_.empty()) {
      wake_.wait(lock);
      continue;
    }
    auto first = queue_.begin();
    // queue_ is ordered by due time. Jobs with equal due times stay in the order they were posted,
    // because multimap inserts equal keys at the end of their range.
    if (first->first > Clock::now()) {
      // A copy: the entry may be taken by the other thread while this one waits.
      Clock::time_point const due = first->first;
      // A post with an earlier due time wakes this wait through notify_all.
      wake_.wait_until(lock, due);
      continue;
    }
    std::function<void()> job = std::move(first->second.run);
    queue_.erase(first);
    lock.unlock();
    try {
      job();
    } catch (...) {
    }
    // The job's captures are destroyed before busy_ drops, so an idle executor holds no captured
    // calls or latches.
    job = nullptr;
    lock.lock();
    if (--busy_ == 0) idle_cv_.notify_all();
  }
}

// ----- calls -------------------------------------------------------------------------------

namespace {

// The runtime's token for a finished call.
class Finished_call final : public fenra::com::runtime::Method_call {};

// Matches only the last `::` component of the service name. For example, with a service ending in
// `RoutineService_X`, 3 methods and index 1, the result is "RequestResults". With index 5, or with
// an unknown prefix or count, the result is "method5".
std::string method_name(std::string const& service_name, std::size_t method_count, std::uint16_t index) {
  auto const separator = service_name.rfind("::");
  std::string const last = separator == std::string::npos ? service_name : service_name.substr(separator + 2);
  auto starts_with = [&](char const* prefix) { return last.rfind(prefix, 0) == 0; };
  std::vector<char const*> names;
  if (starts_with("DataIdentifier_")) {
    if (method_count == 2) names = {"Cancel", "Read"};
  } else if (starts_with("RoutineService_")) {
    if (method_count == 2) names = {"Cancel", "Start"};
    if (method_count == 3) names = {"Cancel", "RequestResults", "Start"};
    if (method_count == 4) names = {"Cancel", "RequestResults", "Start", "Stop"};
  }
  if (index < names.size()) return names[index];
  return "method" + std::to_string(index);
}

void post_release(std::shared_ptr<Pending_call> call) {
  // Releases the call on a response thread without calling its callback.
  Response_executor::instance().post([call = std::move(call)] { finish_call(call, false, 0, {}); });
}

// Carries out one reply. `on_runtime_thread`: the caller is a response thread already.
void dispatch(std::shared_ptr<Pending_call> const& call, Reply reply, bool on_runtime_thread) {
  auto& executor = Response_executor::instance();
  auto const due = Clock::now() + reply.delay;
  switch (reply.mode) {
    case Reply::Mode::answer:
      // Stores the queued job's number on the call, or 0 if post discarded it.
      call->answer_job.store(executor.post([call, code = reply.code, payload = std::move(reply.payload)]() mutable {
        finish_call(call, true, code, std::move(payload));
      }, due));
      break;
    case Reply::Mode::silent:
      break;  // stays in the instance's calls in flight until withdrawn
    case Reply::Mode::drop:
      post_release(call);
      break;
    case Reply::Mode::before_return:
      // A response thread must not post and then wait, because both workers could end up blocked
      // on latches with none left to run the job. This thread sleeps until the due time and
      // answers directly instead.
      if (on_runtime_thread) {
        std::this_thread::sleep_until(due);
        finish_call(call, true, reply.code, std::move(reply.payload));
      } else {
        auto latch = std::make_shared<Latch>();
        executor.post([call, code = reply.code, payload = std::move(reply.payload),
                       signal = std::make_shared<Latch_signal>(latch)]() mutable {
          finish_call(call, true, code, std::move(payload));
        }, due);
        // The latch is also set if the job is discarded unrun, for example after shutdown, so this
        // wait always ends.
        latch->wait();
      }
      break;
  }
}

}  // namespace

void finish_call(std::shared_ptr<Pending_call> const& call, bool answered, std::uint8_t code,
                 std::vector<std::uint8_t> payload) {
  // Only the first caller proceeds. For example, when a queued answer and a withdrawal release
  // race, the later one returns here.
  if (call->finished.exchange(true)) return;
  call->instance->forget(call.get());
  auto& world = World_impl::get();
  std::function<void(Call_record const&)> handover;
  std::function<void(Call_record const&)> observer;
  Call_record const snapshot = world.complete_record(*call->record, answered, code, payload, handover, observer);
  if (handover) {
    try {
      handover(snapshot);
    } catch (...) {
    }
  }

  std::function<void()> between;
  World::Completion_order const order = world.completion_order(between);

  kesto::com::cpp_binding::proxy::Rport::Response_callback callback;
  // Swapping takes the callback out of the call, so it is run and destroyed in this function,
  // exactly once.
  callback.swap(call->callback);
  std::shared_ptr<Call_promise> promise = std::move(call->call_promise);
  // Runs the callback with the answer, if there is one, and releases it either way.
  auto answer = [&] {
    if (answered && callback) {
      auto buffer = std::make_shared<std::vector<std::uint8_t>>(std::move(payload));
      // The buffer is shared through the response, so the payload stays alive as long as the
      // response holds it.
      fenra::com::runtime::Serialized_payload response{0, buffer, buffer->data(), buffer->data() + buffer->size()};
      try {
        callback(code, std::move(response));
      } catch (...) {
      }
    }
    callback = nullptr;
  };
  auto make_ready = [&] {
    if (!promise) return;
    try {
      promise->set_value(std::make_shared<Finished_call>());
    } catch (...) {
    }
  };
  auto run_between = [&] {
    if (!between) return;
    try {
      between();
    } catch (...) {
    }
  };
  // The world's completion order decides whether the callback or the ready future comes first.
  // `between` runs in the middle either way.
  if (order == World::Completion_order::callback_first) {
    answer();
    run_between();
    make_ready();
  } else {
    make_ready();
    run_between();
    answer();
  }
  promise.reset();
  // Balances the count that add_call made. finish_call reaches this at most once per call, because
  // of the exchange above.
  world.call_released();
  if (observer) {
    try {
      observer(snapshot);
    } catch (...) {
    }
  }
}

}  // namespace standin::detail

// ----- offered instance ----------------------------------------------------------------------

namespace fenra::com::runtime {

Offered_instance::Offered_instance(std::string service_name, std::string instance)
    : service_name_(std::move(service_name)), instance_(std::move(instance)) {}

void Offered_instance::on(std::string const& method, standin::Reply reply) {
  std::lock_guard<std::mutex> lock(mutex_);
  behaviours_[method] = Behaviour{std::move(reply), nullptr};
}

void Offered_instance::on(std::string const& method, standin::Method_handler handler) {
  std::lock_guard<std::mutex> lock(mutex_);
  behaviours_[method] = Behaviour{standin::Reply{}, std::move(handler)};
}

void Offered_instance::set_connection_state(std::uint8_t state) {
  connection_state_.store(state, std::memory_order_release);
}

void Offered_instance::set_port_constructor_throws(bool throws) {
  port_ctor_throws_.store(throws, std::memory_order_release);
}

bool Offered_instance::admit(std::shared_ptr<standin::detail::Pending_call> const& call, std::string const& method,
                             Behaviour& out) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (withdrawn_) return false;
  auto const found = behaviours_.find(method);
  // An unknown method gets a default Behaviour, with no handler and a default Reply.
  out = found == behaviours_.end() ? Behaviour{} : found->second;
  in_flight_.push_back(call);
  return true;
}

void Offered_instance::forget(standin::detail::Pending_call const* call) {
  std::shared_ptr<standin::detail::Pending_call> gone;
  std::lock_guard<std::mutex> lock(mutex_);
  auto const found = std::find_if(in_flight_.begin(), in_flight_.end(),
                                  [&](auto const& held) { return held.get() == call; });
  if (found != in_flight_.end()) {
    gone = std::move(*found);  // the caller holds another reference: nothing is destroyed here
    in_flight_.erase(found);
  }
}

std::vector<std::shared_ptr<standin::detail::Pending_call>> Offered_instance::withdraw() {
  std::lock_guard<std::mutex> lock(mutex_);
  withdrawn_ = true;
  // Clearing the behaviours drops handlers that may hold captures of their own.
  behaviours_.clear();
  // Leaves in_flight_ empty, so later calls to forget find nothing.
  return std::exchange(in_flight_, {});
}

}  // namespace fenra::com::runtime

// ----- port ----------------------------------------------------------------------------------

namespace kesto::com::cpp_binding {

std::shared_ptr<std::vector<std::uint8_t>> get_shared_payload(int) {
  // The argument is ignored, and each call returns a new empty vector.
  return std::make_shared<std::vector<std::uint8_t>>();
}

namespace proxy {

// Each Connection counts as one live port, from construction to destruction.
struct Rport::Connection {
  std::shared_ptr<fenra::com::runtime::Offered_instance> instance;
  std::size_t method_count{0};

  Connection(std::shared_ptr<fenra::com::runtime::Offered_instance> target, std::size_t methods)
      : instance(std::move(target)), method_count(methods) {
    standin::detail::World_impl::get().port_opened();
  }
  ~Connection() { standin::detail::World_impl::get().port_closed(); }
  Connection(Connection const&) = delete;
  Connection& operator=(Connection const&) = delete;
};

namespace {

Service_info port_identity(fenra::com::runtime::Service_handle const& handle) {
  // Throws before Port_link or the connection exists, so a failed constructor leaves no live port
  // counted.
  if (!handle.target()) throw std::runtime_error("service handle names no instance");
  if (handle.target()->port_constructor_throws()) throw std::runtime_error("connection to the service instance failed");
  return Service_info{handle.service_id(), handle.instance_id()};
}

}  // namespace

Rport::Rport(fenra::com::runtime::Service_handle const& handle, connector::Service_interface_description const& description)
    : Port_link(port_identity(handle)),
      connection_(std::make_shared<Connection>(handle.target(), static_cast<std::size_t>(description >> 16))) {}

Rport::~Rport() = default;

kesto::com::log::Generic_logger& Rport::logger() const noexcept { return ara::com::logger(); }

std::uint8_t Rport::connection_state() const noexcept { return connection_->instance->connection_state(); }

Rport::Call_future Rport::call_method(std::uint16_t method_index, fenra::com::runtime::Serialized_payload request,
                                      Response_callback callback) {
  using namespace standin;
  using namespace standin::detail;
  auto& world = World_impl::get();
  auto& executor = Response_executor::instance();
  auto const& instance = connection_->instance;

  Call_record record;
  record.service = service_info().service_id.to_string();
  record.instance = service_info().instance_id.to_string();
  record.method = method_name(record.service, connection_->method_count, method_index);
  record.method_index = method_index;
  // The request bytes are copied only for a non-null, non-empty range.
  if (request.begin() && request.end() > request.begin()) record.request.assign(request.begin(), request.end());

  auto call = std::make_shared<Pending_call>();
  call->instance = instance;
  call->callback = std::move(callback);
  call->call_promise = std::make_shared<Call_promise>();
  Call_future future = call->call_promise->get_future();
  std::function<void(Call_record const&)> sent;
  // add_call assigns the id. The local copy takes it so the send observer sees the numbered
  // record.
  call->record = world.add_call(record, sent);
  record.id = call->record->id;
  if (sent) {
    try {
      sent(record);
    } catch (...) {
    }
  }

  fenra::com::runtime::Offered_instance::Behaviour behaviour;
  bool open = false;
  try {
    open = instance->admit(call, record.method, behaviour);
  } catch (...) {
    // The call was counted but never admitted. Marking it finished makes any later finish_call do
    // nothing, and the count is released here instead.
    call->finished.store(true);
    world.call_released();
    throw;
  }
  if (!open) {
    // A withdrawn instance still answers, but on a response thread, so the callback never runs
    // inside call_method.
    executor.post([call] { finish_call(call, true, 0xFF, {}); });  // service not available
    return future;
  }
  if (!behaviour.handler) {
    dispatch(call, std::move(behaviour.reply), Response_executor::on_executor_thread());
    return future;
  }
  // A computed reply: the handler runs on a response thread; the caller waits for its decision
  // (and for the answer itself in mode before_return).
  auto job = [call, handler = std::move(behaviour.handler), record = std::move(record)] {
    Reply reply;
    try {
      reply = handler(record);
    } catch (...) {
      // A handler that throws leads to a drop, and the call is released without an answer.
      reply = Reply{};
      reply.mode = Reply::Mode::drop;
    }
    dispatch(call, std::move(reply), true);
  };
  if (Response_executor::on_executor_thread()) {
    // Runs inline on a response thread, for the same reason dispatch avoids waiting on its own
    // pool.
    job();
  } else {
    auto latch = std::make_shared<Latch>();
    executor.post([job = std::move(job), signal = std::make_shared<Latch_signal>(latch)] { job(); });
    // Returns once the handler has decided, or once the job was discarded unrun.
    latch->wait();
  }
  return future;
}

}  // namespace proxy
}  // namespace kesto::com::cpp_binding
