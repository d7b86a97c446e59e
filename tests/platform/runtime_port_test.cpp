// Ports of the runtime stand-in and the scripted answers of offered instances.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "binding/future.h"
#include "kesto/com/cpp_binding/rport.h"
#include "support/world_fixture.h"

namespace {

using namespace std::chrono_literals;
using diag_test::Bytes;
using fenra::com::runtime::Instance_id;
using fenra::com::runtime::Serialized_payload;
using fenra::com::runtime::Service_handle;
using fenra::com::runtime::Service_id;
using kesto::com::cpp_binding::proxy::Rport;
using standin::Reply;

// With the two-method description, index 0 of a DataIdentifier_ service is named Cancel and index
// 1 is named Read, as the name-mapping test shows.
constexpr char const* did_service = "test::port::DataIdentifier_Probe";
// The method count sits in the upper 16 bits of the description: 2 << 16 == 0x20000, the same form
// the name-mapping test builds with c.methods << 16.
constexpr std::uint32_t two_methods = 0x20000;
constexpr std::uint16_t read_index = 1;

// Copies the bytes into the buffer from get_shared_payload(0) and returns a payload spanning all
// of it. An empty input gives a payload whose begin equals its end.
Serialized_payload request_of(Bytes const& bytes) {
  auto buffer = kesto::com::cpp_binding::get_shared_payload(0);
  *buffer = bytes;
  return Serialized_payload{0, buffer, buffer->data(), buffer->data() + buffer->size()};
}

// What one response callback saw; shared with the callback, which may outlive the test's scope.
struct Outcome {
  std::mutex mutex;
  std::condition_variable cv;
  // calls counts every invocation, so tests can tell a second answer apart from the first. wait()
  // only needs the first one.
  int calls{0};
  std::uint8_t code{0};
  Bytes payload;
  std::thread::id thread;

  // The lambda captures self by shared_ptr, so the Outcome lives as long as the runtime holds the
  // callback. Fields are written under the mutex and waiters are woken after it is released.
  Rport::Response_callback callback(std::shared_ptr<Outcome> const& self) {
    return [self](std::uint8_t code, Serialized_payload payload) {
      {
        std::lock_guard<std::mutex> lock(self->mutex);
        ++self->calls;
        self->code = code;
        self->payload.assign(payload.begin(), payload.end());
        self->thread = std::this_thread::get_id();
      }
      self->cv.notify_all();
    };
  }
  // Returns true once at least one answer has arrived, or false if none arrives within limit.
  bool wait(std::chrono::milliseconds limit = 2000ms) {
    std::unique_lock<std::mutex> lock(mutex);
    return cv.wait_for(lock, limit, [&] { return calls > 0; });
  }
  int count() {
    std::lock_guard<std::mutex> lock(mutex);
    return calls;
  }
};

template <class Pred>
bool eventually(Pred pred, std::chrono::milliseconds limit = 2000ms) {
  auto const end = std::chrono::steady_clock::now() + limit;
  while (!pred()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

class Rport_test : public diag_test::World_test {
 protected:
  // Runs after every test: it fails a test that leaves the world busy or leaves ports or calls
  // alive.
  ~Rport_test() override {
    EXPECT_TRUE(world.wait_idle());
    EXPECT_EQ(world.live_ports(), 0u);
    EXPECT_EQ(world.live_calls(), 0u);
  }

  // A port on the first instance the finder reports for the name and instance.
  static std::unique_ptr<Rport> port_on(std::string const& service, std::string const& instance,
                                        std::uint32_t description = two_methods) {
    // Returns nullptr when the finder reports nothing, which callers catch with ASSERT_TRUE(port).
    // Otherwise it uses the first handle.
    auto handles = diag_test::find_now(service, instance);
    if (handles.empty()) return nullptr;
    return std::make_unique<Rport>(handles.front(), description);
  }
};

TEST_F(Rport_test, HoldsItsIdentityAndReadsTheInstancesConnectionStateLive) {
  auto offered = world.offer(did_service, "7");
  auto port = port_on(did_service, "7");
  ASSERT_TRUE(port);
  EXPECT_EQ(port->service_info().service_id.to_string(), did_service);
  EXPECT_EQ(port->service_info().instance_id.to_string(), "7");
  EXPECT_EQ(port->connection_state(), Rport::connected);
  EXPECT_EQ(world.live_ports(), 1u);

  // The existing port then reports 0, so it reads the instance's state on each query rather than
  // keeping the value from construction.
  offered->set_connection_state(0);
  EXPECT_EQ(port->connection_state(), 0) << "a live port follows the instance";
  auto later = port_on(did_service, "7");
  ASSERT_TRUE(later);
  EXPECT_EQ(later->connection_state(), 0);
  EXPECT_EQ(world.live_ports(), 2u);
  // live_ports falling back to 0 shows each destroyed port is taken out of the count.
  port.reset();
  later.reset();
  EXPECT_EQ(world.live_ports(), 0u);
}

TEST_F(Rport_test, ConstructorThrowsWhenTheInstanceSaysSoOrTheHandleNamesNone) {
  auto offered = world.offer(did_service, "1");
  auto handles = diag_test::find_now(did_service, "1");
  ASSERT_EQ(handles.size(), 1u);
  // The instance is told to make port construction throw std::runtime_error. The next check shows
  // the switch can be turned back off.
  offered->set_port_constructor_throws(true);
  EXPECT_THROW(Rport(handles[0], two_methods), std::runtime_error);
  offered->set_port_constructor_throws(false);
  EXPECT_NO_THROW(Rport(handles[0], two_methods));

  // A handle with a null third argument names no instance, and constructing a port on it must
  // throw as well.
  Service_handle empty(Service_id(did_service), Instance_id("1"), nullptr);
  EXPECT_THROW(Rport(empty, two_methods), std::runtime_error);
  // Constructions that threw must not leave ports counted as live.
  EXPECT_EQ(world.live_ports(), 0u);
}

TEST_F(Rport_test, AnswerArrivesOnARuntimeThreadAndIsRecorded) {
  auto offered = world.offer(did_service, "1");
  offered->on("Read", Reply{0, {1, 2, 3}});
  auto port = port_on(did_service, "1");
  ASSERT_TRUE(port);
  auto outcome = std::make_shared<Outcome>();
  auto call_future = port->call_method(read_index, request_of({9, 8}), outcome->callback(outcome));
  ASSERT_TRUE(outcome->wait());
  EXPECT_NE(outcome->thread, std::this_thread::get_id());
  EXPECT_EQ(outcome->code, 0);
  EXPECT_EQ(outcome->payload, (Bytes{1, 2, 3}));
  // The callback can run before the future turns ready, so the test polls for readiness instead of
  // checking it once.
  EXPECT_TRUE(eventually([&] { return call_future.is_ready(); })) << "the call future ends with the call";
  ASSERT_TRUE(world.wait_idle());
  // After the world is idle, a count of still one proves the answer was delivered only once.
  EXPECT_EQ(outcome->count(), 1);

  // Each call record keeps the service, the instance, the method name resolved from the index, the
  // request bytes and the answer, if any.
  auto calls = world.calls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].service, did_service);
  EXPECT_EQ(calls[0].instance, "1");
  EXPECT_EQ(calls[0].method, "Read");
  EXPECT_EQ(calls[0].method_index, read_index);
  EXPECT_EQ(calls[0].request, (Bytes{9, 8}));
  EXPECT_TRUE(calls[0].answered);
  EXPECT_EQ(calls[0].code, 0);
  EXPECT_EQ(calls[0].response, (Bytes{1, 2, 3}));
  world.clear_calls();
  EXPECT_TRUE(world.calls().empty());
}

// Each case gives the name the world should resolve, from the last segment of the service name,
// the method count and the index. A count that fits no shape, an index past the interface or an
// unknown kind falls back to method plus the index.
TEST_F(Rport_test, MethodNamesFollowTheInterfaceShape) {
  struct Case {
    char const* service;
    std::uint32_t methods;
    std::uint16_t index;
    char const* name;
  };
  Case const cases[] = {
      {"a::b::DataIdentifier_X", 2, 0, "Cancel"},
      {"a::b::DataIdentifier_X", 2, 1, "Read"},
      {"a::b::RoutineService_A", 2, 1, "Start"},
      {"a::b::RoutineService_B", 3, 1, "RequestResults"},
      {"a::b::RoutineService_B", 3, 2, "Start"},
      {"a::b::RoutineService_C", 4, 0, "Cancel"},
      {"a::b::RoutineService_C", 4, 3, "Stop"},
      {"RoutineService_C", 4, 2, "Start"},
      {"a::b::DataIdentifier_X", 3, 1, "method1"},  // count does not fit the shape
      {"a::b::RoutineService_C", 4, 4, "method4"},  // index beyond the interface
      {"a::b::Other", 2, 0, "method0"},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(std::string(c.service) + " " + std::to_string(c.index));
    // Resetting between cases drops the previous offer and call log, so calls() holds just this
    // case's call.
    world.reset();
    auto offered = world.offer(c.service, "1");
    offered->on(c.name, Reply{0x42, {}});  // only the call routed to this name answers 0x42
    // For example, the 4-method cases pass 4 << 16 == 0x40000.
    auto port = port_on(c.service, "1", c.methods << 16);
    ASSERT_TRUE(port);
    auto outcome = std::make_shared<Outcome>();
    auto call_future = port->call_method(c.index, request_of({}), outcome->callback(outcome));
    ASSERT_TRUE(outcome->wait());
    EXPECT_EQ(outcome->code, 0x42);
    auto calls = world.calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].method, c.name);
  }
}

TEST_F(Rport_test, DelayedAnswerComesAfterItsDelayAndWaitIdleWaitsForIt) {
  auto offered = world.offer(did_service, "1");
  Reply reply{0, {5}};
  reply.delay = 150ms;
  offered->on("Read", reply);
  auto port = port_on(did_service, "1");
  ASSERT_TRUE(port);
  auto outcome = std::make_shared<Outcome>();
  auto const start = std::chrono::steady_clock::now();
  auto call_future = port->call_method(read_index, request_of({}), outcome->callback(outcome));
  // The 50ms wait must time out, because the answer is due only after 150ms, and meanwhile the
  // call still counts as live.
  EXPECT_FALSE(outcome->wait(50ms));
  EXPECT_EQ(world.live_calls(), 1u);
  // wait_idle is expected to block until the delayed answer has been delivered.
  ASSERT_TRUE(world.wait_idle(2000ms));
  EXPECT_EQ(outcome->count(), 1);
  EXPECT_GE(std::chrono::steady_clock::now() - start, 150ms);
}

// A silent reply never answers. The call stays live until withdraw or reset releases it, which
// destroys the callback without calling it. Both paths are run.
TEST_F(Rport_test, SilentCallIsHeldUntilWithdrawOrResetThenReleasedUnanswered) {
  for (bool by_reset : {false, true}) {
    SCOPED_TRACE(by_reset ? "reset" : "withdraw");
    auto offered = world.offer(did_service, "1");
    Reply silent;
    silent.mode = Reply::Mode::silent;
    offered->on("Read", silent);
    auto port = port_on(did_service, "1");
    ASSERT_TRUE(port);
    // The binding's view: a promise held by the callback.
    auto promise = std::make_shared<fenra::com::Promise<int>>();
    auto result = promise->get_future();
    std::atomic<bool> called{false};
    auto call_future = port->call_method(read_index, request_of({}),
                                         [promise, &called](std::uint8_t, Serialized_payload) { called = true; });
    // Now only the callback holds the promise. Destroying the callback uncalled breaks the
    // promise, which makes result ready with broken_promise.
    promise.reset();
    EXPECT_EQ(result.wait_for(50ms), std::future_status::timeout);
    EXPECT_EQ(world.live_calls(), 1u);
    EXPECT_FALSE(call_future.is_ready());

    if (by_reset) {
      world.reset();
    } else {
      world.withdraw(did_service, "1");
    }
    // result turning ready shows that withdraw or reset destroyed the held callback.
    ASSERT_EQ(result.wait_for(2000ms), std::future_status::ready);
    // The release has ended (and the promise is gone) before the error is looked at.
    ASSERT_TRUE(world.wait_idle());
    try {
      result.get();
      ADD_FAILURE() << "expected a broken promise";
    } catch (std::future_error const& e) {
      EXPECT_EQ(e.code(), std::future_errc::broken_promise);
    }
    // The callback was released, not invoked, and the call future ends with the call.
    EXPECT_FALSE(called.load());
    EXPECT_EQ(world.live_calls(), 0u);
    EXPECT_TRUE(call_future.is_ready());
    port.reset();
  }
}

// Records the thread that destroys it.
struct Release_probe {
  // The promise is shared with the deleter below, so the thread id can be reported even after the
  // probe itself is gone.
  std::shared_ptr<std::promise<std::thread::id>> released = std::make_shared<std::promise<std::thread::id>>();
  // The custom deleter runs when the last owner of the int lets go, and records the id of the
  // thread doing it.
  std::shared_ptr<int> token = std::shared_ptr<int>(new int(0), [r = released](int* p) {
    delete p;
    r->set_value(std::this_thread::get_id());
  });
};

TEST_F(Rport_test, DropReleasesTheCallbackOnARuntimeThreadWithoutCallingIt) {
  auto offered = world.offer(did_service, "1");
  Reply drop;
  drop.mode = Reply::Mode::drop;
  offered->on("Read", drop);
  std::vector<standin::Call_record> observed;
  std::mutex observed_mutex;
  // The wire observer receives each call's record when the call ends. It captures locals by
  // reference, so it is cleared at the end of the test.
  world.set_wire_observer([&](standin::Call_record const& record) {
    std::lock_guard<std::mutex> lock(observed_mutex);
    observed.push_back(record);
  });
  auto port = port_on(did_service, "1");
  ASSERT_TRUE(port);
  Release_probe probe;
  auto released = probe.released->get_future();
  std::atomic<bool> called{false};
  auto call_future = port->call_method(
      read_index, request_of({}), [token = std::move(probe.token), &called](std::uint8_t, Serialized_payload) {
        called = true;
      });
  ASSERT_EQ(released.wait_for(2000ms), std::future_status::ready);
  // The callback is destroyed on a thread other than the test's.
  EXPECT_NE(released.get(), std::this_thread::get_id());
  EXPECT_FALSE(called.load());
  ASSERT_TRUE(world.wait_idle());
  std::lock_guard<std::mutex> lock(observed_mutex);
  ASSERT_EQ(observed.size(), 1u);
  // A dropped call ends unanswered.
  EXPECT_FALSE(observed[0].answered);
  world.set_wire_observer(nullptr);
}

// With before_return, the answer is produced on another thread but has completed by the time
// call_method returns, so the count is checked without waiting.
TEST_F(Rport_test, BeforeReturnAnswersOnAnotherThreadBeforeCallMethodReturns) {
  auto offered = world.offer(did_service, "1");
  Reply reply{0, {4}};
  reply.mode = Reply::Mode::before_return;
  offered->on("Read", reply);
  auto port = port_on(did_service, "1");
  ASSERT_TRUE(port);
  auto outcome = std::make_shared<Outcome>();
  auto call_future = port->call_method(read_index, request_of({}), outcome->callback(outcome));
  EXPECT_EQ(outcome->count(), 1) << "the answer must be in before call_method returns";
  EXPECT_NE(outcome->thread, std::this_thread::get_id());
  EXPECT_EQ(outcome->payload, Bytes{4});
}

TEST_F(Rport_test, HandlerComputesTheReplyOnARuntimeThread) {
  auto offered = world.offer(did_service, "1");
  std::atomic<bool> on_caller{false};
  auto const caller = std::this_thread::get_id();
  // The handler sets the code to the first request byte, or 0xEE if the request is empty, and
  // echoes the request as the payload. Requests longer than one byte answer before_return. For
  // example, {0x21} gives code 0x21 asynchronously and {0x22, 1} gives code 0x22 before return.
  offered->on("Read", standin::Method_handler([&](standin::Call_record const& call) {
                if (std::this_thread::get_id() == caller) on_caller = true;
                Reply reply;
                reply.code = call.request.empty() ? 0xEE : call.request[0];
                reply.payload = call.request;
                if (call.request.size() > 1) reply.mode = Reply::Mode::before_return;
                return reply;
              }));
  auto port = port_on(did_service, "1");
  ASSERT_TRUE(port);
  auto plain = std::make_shared<Outcome>();
  auto first = port->call_method(read_index, request_of({0x21}), plain->callback(plain));
  auto before = std::make_shared<Outcome>();
  auto second = port->call_method(read_index, request_of({0x22, 1}), before->callback(before));
  // The second call's answer is checked at once, while the first call's plain answer may still be
  // on its way.
  EXPECT_EQ(before->count(), 1) << "a computed before_return answer is in before call_method returns";
  ASSERT_TRUE(plain->wait());
  EXPECT_EQ(plain->code, 0x21);
  EXPECT_EQ(plain->payload, Bytes{0x21});
  EXPECT_EQ(before->code, 0x22);
  EXPECT_FALSE(on_caller.load());
}

// A call on a port whose instance was withdrawn is answered with code 0xFF and an empty payload,
// and it still completes through the callback.
TEST_F(Rport_test, CallsToAWithdrawnInstanceAnswerServiceNotAvailable) {
  auto offered = world.offer(did_service, "1");
  auto port = port_on(did_service, "1");
  ASSERT_TRUE(port);
  world.withdraw(did_service, "1");
  auto outcome = std::make_shared<Outcome>();
  auto call_future = port->call_method(read_index, request_of({}), outcome->callback(outcome));
  ASSERT_TRUE(outcome->wait());
  EXPECT_EQ(outcome->code, 0xFF);
  EXPECT_TRUE(outcome->payload.empty());
}

TEST_F(Rport_test, AnswerAfterThePortIsGoneIsStillDelivered) {
  auto offered = world.offer(did_service, "1");
  Reply reply{0, {6}};
  reply.delay = 200ms;
  offered->on("Read", reply);
  auto port = port_on(did_service, "1");
  ASSERT_TRUE(port);
  auto outcome = std::make_shared<Outcome>();
  auto call_future = port->call_method(read_index, request_of({}), outcome->callback(outcome));
  // The port is destroyed while the 200ms answer is pending. This must neither block nor lose the
  // answer.
  port.reset();
  EXPECT_EQ(outcome->count(), 0) << "destroying a port must not wait for answers";
  EXPECT_EQ(world.live_ports(), 0u);
  ASSERT_TRUE(outcome->wait());
  EXPECT_EQ(outcome->payload, Bytes{6});
}

// 4 threads times 50 calls gives 200 calls. Every callback and every answered end record must be
// counted once. The log check also requires kept_calls_limit to be at least 200.
TEST_F(Rport_test, ConcurrentCallsAreEachAnsweredOnce) {
  auto offered = world.offer(did_service, "1");
  offered->on("Read", Reply{0, {1}});
  auto port = port_on(did_service, "1");
  ASSERT_TRUE(port);
  std::atomic<int> answers{0};
  std::atomic<int> observed{0};
  world.set_wire_observer([&](standin::Call_record const& record) {
    if (record.answered) ++observed;
  });
  constexpr int threads = 4;
  constexpr int per_thread = 50;
  std::vector<std::thread> callers;
  for (int t = 0; t < threads; ++t) {
    callers.emplace_back([&, t] {
      for (int i = 0; i < per_thread; ++i) {
        // f is dropped at the end of each iteration, yet the test still expects every call to be
        // answered.
        auto f = port->call_method(read_index, request_of({static_cast<std::uint8_t>(t)}),
                                   [&answers](std::uint8_t, Serialized_payload) { ++answers; });
      }
    });
  }
  for (auto& caller : callers) caller.join();
  ASSERT_TRUE(world.wait_idle());
  EXPECT_EQ(answers.load(), threads * per_thread);
  EXPECT_EQ(observed.load(), threads * per_thread);
  EXPECT_EQ(world.calls().size(), static_cast<std::size_t>(threads * per_thread));
  world.set_wire_observer(nullptr);
}

// The world keeps the records of the most recent calls only, so that a long run does not grow
// with the number of calls; the records kept are the newest, in the order sent.
TEST_F(Rport_test, CallLogKeepsOnlyTheMostRecentCalls) {
  auto offered = world.offer(did_service, "1");
  auto port = port_on(did_service, "1");
  ASSERT_TRUE(port);
  // Three times the limit, so the oldest two thirds of the records must be gone.
  constexpr std::size_t total = 3 * standin::World::kept_calls_limit;
  for (std::size_t i = 0; i < total; ++i) {
    // The index goes into two request bytes, high byte first, so each request is unique only while
    // total stays below 65536.
    auto const n = static_cast<std::uint16_t>(i);
    auto f = port->call_method(read_index, request_of({static_cast<std::uint8_t>(n >> 8), static_cast<std::uint8_t>(n)}),
                               [](std::uint8_t, Serialized_payload) {});
  }
  ASSERT_TRUE(world.wait_idle());
  auto const calls = world.calls();
  ASSERT_EQ(calls.size(), standin::World::kept_calls_limit);
  for (std::size_t k = 0; k < calls.size(); ++k) {
    // The record at position k must be call total - size + k. With limit L and total 3L, record 0
    // is call 2L.
    auto const n = static_cast<std::uint16_t>(total - calls.size() + k);
    ASSERT_EQ(calls[k].request, (Bytes{static_cast<std::uint8_t>(n >> 8), static_cast<std::uint8_t>(n)})) << k;
    EXPECT_TRUE(calls[k].answered);
    if (k > 0) {
      // Kept records carry consecutive ids, which shows that none are missing or reordered.
      EXPECT_EQ(calls[k].id, calls[k - 1].id + 1);
    }
  }
}

// The send observer sees every call on the caller's thread before the call can end; the end
// observer sees the same call (by its number) afterwards.
TEST_F(Rport_test, SendObserverSeesEveryCallBeforeItsEnd) {
  auto offered = world.offer(did_service, "1");
  offered->on("Read", Reply{0, {5}});
  auto port = port_on(did_service, "1");
  ASSERT_TRUE(port);
  std::mutex mutex;
  std::vector<std::string> events;
  // At send time the record is expected to be unanswered. The event holds the id and the method
  // name, so it can be paired with its end event.
  world.set_send_observer([&](standin::Call_record const& record) {
    std::lock_guard<std::mutex> lock(mutex);
    EXPECT_FALSE(record.answered);
    events.push_back("sent " + std::to_string(record.id) + " " + record.method);
  });
  world.set_wire_observer([&](standin::Call_record const& record) {
    std::lock_guard<std::mutex> lock(mutex);
    events.push_back("ended " + std::to_string(record.id));
  });
  std::uint64_t first_id = 0;
  for (int i = 0; i < 20; ++i) {
    auto f = port->call_method(read_index, request_of({}), [](std::uint8_t, Serialized_payload) {});
  }
  ASSERT_TRUE(world.wait_idle());
  world.set_send_observer(nullptr);
  world.set_wire_observer(nullptr);
  std::lock_guard<std::mutex> lock(mutex);
  // 20 sent events plus 20 ended events.
  ASSERT_EQ(events.size(), 40u);
  for (auto const& event : events) {
    if (event.rfind("sent ", 0) != 0) continue;
    // The id is the text between "sent " and the next space.
    auto const id = event.substr(5, event.find(' ', 5) - 5);
    EXPECT_EQ(event.substr(event.size() - 5), " Read");
    auto const sent_at = std::find(events.begin(), events.end(), event);
    auto const ended_at = std::find(events.begin(), events.end(), "ended " + id);
    EXPECT_LT(sent_at, ended_at) << event;
    // first_id is the first sent id seen, and it must be nonzero. The GT check below rejects an id
    // of 0.
    if (first_id == 0) first_id = std::stoull(id);
  }
  EXPECT_GT(first_id, 0u);
}

// The hand-over observer sees each call, with its answer, before the caller can see the call
// end (its callback has not run and its future is not ready) in either completion order; the end
// observer sees it afterwards.
TEST_F(Rport_test, HandOverObserverRunsBeforeTheCallerSeesTheEnd) {
  using Order = standin::World::Completion_order;
  // Two completion orders times two modes gives four runs, each on a reset world.
  for (Order const order : {Order::callback_first, Order::call_ready_first}) {
    for (Reply::Mode const mode : {Reply::Mode::answer, Reply::Mode::drop}) {
      bool const answers = mode == Reply::Mode::answer;
      SCOPED_TRACE(std::string(order == Order::callback_first ? "callback first" : "call ready first") +
                   (answers ? ", answered" : ", dropped"));
      world.reset();
      world.set_completion_order(order);
      Reply reply{0x31, {4, 5}};
      reply.mode = mode;
      world.offer(did_service, "1")->on("Read", reply);
      auto port = port_on(did_service, "1");
      ASSERT_TRUE(port);

      std::mutex mutex;
      std::condition_variable stored_cv;
      bool stored = false;
      // Declared before the observers, which read it by reference once stored is set.
      Rport::Call_future call_future;
      auto outcome = std::make_shared<Outcome>();
      std::vector<std::string> events;
      world.set_handover_observer([&](standin::Call_record const& record) {
        std::unique_lock<std::mutex> lock(mutex);
        // The call may end before call_method returns: look at its future once the test has it.
        stored_cv.wait_for(lock, 2000ms, [&] { return stored; });
        events.push_back("hand over " + std::to_string(record.id));
        // At hand-over the callback has not run and the future is not ready, whichever completion
        // order is set.
        EXPECT_EQ(outcome->count(), 0);
        EXPECT_FALSE(call_future.is_ready());
        EXPECT_EQ(record.answered, answers);
        if (answers) {
          EXPECT_EQ(record.code, 0x31);
          EXPECT_EQ(record.response, (Bytes{4, 5}));
        }
      });
      world.set_wire_observer([&](standin::Call_record const& record) {
        std::lock_guard<std::mutex> lock(mutex);
        events.push_back("ended " + std::to_string(record.id));
      });
      {
        // call_method runs before the mutex is taken, because the observer may need that mutex
        // while call_method is still in progress.
        auto future = port->call_method(read_index, request_of({}), outcome->callback(outcome));
        std::lock_guard<std::mutex> lock(mutex);
        call_future = std::move(future);
        stored = true;
      }
      stored_cv.notify_all();
      ASSERT_TRUE(world.wait_idle());
      EXPECT_EQ(outcome->count(), answers ? 1 : 0);
      EXPECT_TRUE(call_future.is_ready());
      // The call's id is taken from the log, and the events must be exactly hand-over then end for
      // that id.
      auto const id = std::to_string(world.calls().at(0).id);
      std::lock_guard<std::mutex> lock(mutex);
      EXPECT_EQ(events, (std::vector<std::string>{"hand over " + id, "ended " + id}));
      // Both observers capture loop locals by reference, so they are cleared before those locals
      // go out of scope.
      world.set_handover_observer(nullptr);
      world.set_wire_observer(nullptr);
    }
  }
}

// Withdrawing an instance discards answers still waiting for their delay: their callbacks never
// run, the calls end unanswered at once and the world is idle without waiting for the delay.
TEST_F(Rport_test, WithdrawDiscardsAnswersStillWaitingForTheirDelay) {
  auto offered = world.offer(did_service, "1");
  // The answer would come only after 60 seconds, so idleness within 2000ms can only come from
  // withdraw discarding it.
  offered->on("Read", Reply{0, {5}, std::chrono::milliseconds(60000)});
  auto port = port_on(did_service, "1");
  ASSERT_TRUE(port);
  auto outcome = std::make_shared<Outcome>();
  auto call_future = port->call_method(read_index, request_of({}), outcome->callback(outcome));
  auto const started = std::chrono::steady_clock::now();
  // Withdrawing must end the pending call unanswered at once. The callback never runs, and the log
  // records the call as unanswered.
  world.withdraw(did_service, "1");
  ASSERT_TRUE(world.wait_idle(2000ms));
  EXPECT_LT(std::chrono::steady_clock::now() - started, 2000ms);
  EXPECT_TRUE(call_future.is_ready());
  EXPECT_EQ(outcome->count(), 0);
  auto const calls = world.calls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_FALSE(calls[0].answered);
}

}  // namespace
