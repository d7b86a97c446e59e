// The request operation of a method and the classification of its answer, on the units of
// data identifier 0x0102 and routine 0x0366 and on a test interface with sensitive inputs.
#include <gtest/gtest.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "binding/exceptions.h"
#include "frame/unit.h"
#include "services/s01/d_0102/d_0102.h"
#include "services/s01/r_0366/r_0366.h"
#include "support/incident_text.h"
#include "support/world_fixture.h"

namespace {

using namespace diag_test;
using kesto::com::cpp_binding::proxy::Rport;
namespace d0102 = quorvel::services::diag::d_0102;
namespace r0366 = quorvel::services::diag::r_0366;

// A routine defined in the test with two sensitive inputs, a byte and a byte vector, and a
// one-byte record. Its proxy is built through frame::Proxy.
struct RoutineService_TestSecret
    : kesto::dm::frame::Routine_a<RoutineService_TestSecret,
                                  kesto::dm::frame::Sensitive_inputs<std::uint8_t, std::vector<std::uint8_t>>,
                                  kesto::dm::frame::Record<std::uint8_t>> {
  // Used both as the name the world offers and as the name the proxy looks up.
  static constexpr char service_name[] = "test::RoutineService_TestSecret";
};

// The service names the world offers and the proxies look up, always with instance "1".
char const did_service[] = "quorvel::services::diag::d_0102::DataIdentifier_BasicSettingsStatus";
char const rid_service[] = "quorvel::services::diag::r_0366::RoutineService_ResetOfAllAdaptions";

class Method_call : public World_test {
 protected:
  template <class Proxy>
  std::unique_ptr<Proxy> make_proxy(std::string const& service) {
    // Looks up instance "1" right away. With nothing offered the helper returns null, so every
    // test asserts the pointer before using it.
    auto handles = find_now(service, "1");
    if (handles.empty()) return nullptr;
    // Uses the first handle found and gives the port the proxy type's description.
    return std::make_unique<Proxy>(std::make_unique<Rport>(handles.front(), Proxy::description));
  }
  std::unique_ptr<d0102::proxy::DataIdentifier_BasicSettingsStatusProxy> did_proxy() {
    return make_proxy<d0102::proxy::DataIdentifier_BasicSettingsStatusProxy>(did_service);
  }
  std::unique_ptr<r0366::proxy::RoutineService_ResetOfAllAdaptionsProxy> rid_proxy() {
    return make_proxy<r0366::proxy::RoutineService_ResetOfAllAdaptionsProxy>(rid_service);
  }
  // Waits (bounded) for a future and returns whether it became ready.
  template <class Future>
  static bool ready_soon(Future& future) {
    // Gives up after 5000 one-millisecond waits. It only checks readiness and leaves taking the
    // result to the caller.
    for (int i = 0; i < 5000 && !future.is_ready(); ++i) future.wait_for(std::chrono::milliseconds(1));
    return future.is_ready();
  }
};

TEST_F(Method_call, RequestPayloadIsTheMetaMapThenTheInputs) {
  world.offer(did_service, "1");
  world.offer(rid_service, "1");
  auto did = did_proxy();
  auto rid = rid_proxy();
  ASSERT_TRUE(did && rid);

  // Read carries only the meta map {"a":"bc"} and no inputs.
  auto read = did->Read({{"a", "bc"}});
  auto cancel = did->Cancel({});
  // Start's three-byte array follows the empty map in its request.
  auto start = rid->Start({}, std::array<std::uint8_t, 3>{1, 2, 3});
  auto stop = rid->Stop({});
  auto results = rid->RequestResults({});
  // All five futures are ready before the calls are read, so every request has been recorded.
  ASSERT_TRUE(ready_soon(read) && ready_soon(cancel) && ready_soon(start) && ready_soon(stop) && ready_soon(results));

  auto calls = world.calls();
  // Calls are recorded in issue order and are matched to the table by position. The method index
  // is per service, which is why Read and RequestResults both use index 1.
  ASSERT_EQ(calls.size(), 5u);
  struct Expected {
    char const* method;
    std::uint16_t index;
    char const* request;
  } const expected[] = {
      {"Read", 1, "00 00 00 0B 00 00 00 01 61 00 00 00 02 62 63"},
      {"Cancel", 0, "00 00 00 00"},
      {"Start", 2, "00 00 00 00 00 00 00 03 01 02 03"},
      {"Stop", 3, "00 00 00 00"},
      {"RequestResults", 1, "00 00 00 00"},
  };
  for (std::size_t i = 0; i < calls.size(); ++i) {
    SCOPED_TRACE(expected[i].method);
    EXPECT_EQ(calls[i].method, expected[i].method);
    EXPECT_EQ(calls[i].method_index, expected[i].index);
    EXPECT_EQ(hex(calls[i].request), expected[i].request);
  }
  // The first request record is Read's, at index 1, with its map logged as JSON data.
  EXPECT_EQ(lines_with("Method_call_request_tx").at(0),
            record(method_incident("Method_call_request_tx", did_service, "1", 1), R"({"1_map":{"a":"bc"}})"));
  // Start's map and array appear as plain values, exactly once across the log.
  EXPECT_EQ(count_of(R"("2_data":{"1_map":{},"2_array":[1,2,3]})"), 1u);
}

TEST_F(Method_call, DisconnectedPortThrowsBeforeAnythingIsLoggedOrSent) {
  world.offer(did_service, "1")->set_connection_state(1);
  auto did = did_proxy();
  ASSERT_TRUE(did);
  // Read throws on the calling thread. The assertions below check that no call reached the world
  // and no request record was written.
  EXPECT_THROW(did->Read({}), kesto::com::Service_not_available_exception);
  EXPECT_TRUE(world.calls().empty());
  EXPECT_EQ(count_of("Method_call_request_tx"), 0u);
}

TEST_F(Method_call, SensitiveInputsAreLoggedAsSizesOnly) {
  auto service = world.offer(RoutineService_TestSecret::service_name, "1");
  auto proxy = make_proxy<kesto::dm::frame::Proxy<RoutineService_TestSecret>>(RoutineService_TestSecret::service_name);
  ASSERT_TRUE(proxy);
  // Answers Start with code 0 and a one-byte payload so the future becomes ready.
  service->on("Start", standin::Reply{0, {7}});
  // 0x42 and the three bytes are sensitive inputs. The wire request must carry them in full, while
  // the log shows only their sizes.
  auto future = proxy->Start({{"k", "v"}}, 0x42, std::vector<std::uint8_t>{0xDE, 0xAD, 0xBE});
  ASSERT_TRUE(ready_soon(future));
  // Sensitivity changes only the log. The serialized request holds the real input bytes.
  EXPECT_EQ(hex(world.calls().at(0).request), "00 00 00 0A 00 00 00 01 6B 00 00 00 01 76 42 00 00 00 03 DE AD BE");
  auto const lines = lines_with("Method_call_request_tx");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], record(method_incident("Method_call_request_tx", RoutineService_TestSecret::service_name, "1", 1),
                             R"({"1_map":{"k":"v"},"2_uint8":"1 bytes, not logged","3_vector":"3 bytes, not logged"})"));
}

// Every return code of the table, with the outcome the caller sees and the exact record.
TEST_F(Method_call, ReturnCodesAreClassifiedAndLoggedBeforeTheCallerWakes) {
  auto service = world.offer(rid_service, "1");
  auto rid = rid_proxy();
  ASSERT_TRUE(rid);

  enum class Outcome { value, application_error, transport, not_available };
  // transport_code is the code the caught Transport_exception must carry. logged_code is the code
  // written into the incident, and data is the JSON body expected in the record.
  struct Case {
    char const* method;
    std::uint8_t code;
    Bytes payload;
    Outcome outcome;
    std::uint8_t transport_code;
    char const* incident;
    int logged_code;
    std::string data;
  };
  std::string const transport = R"({"1_string":"Exception: Transport exception"})";
  // Per the table: code 0 with a payload that decodes gives a value. Code 0, or Stop's code 2,
  // with a payload too short gives a deserializer record and transport code 0x8A. Stop's code 2
  // with three bytes gives the application error. Codes 0x81, 0x82 and 0x86 pass their own code
  // through. 0xFF means service not available. Codes 0x01, 0x83 and Cancel's 2 are logged as
  // invalid and surface as 0x8A.
  Case const cases[] = {
      {"RequestResults", 0x00, {0x2A, 0x00}, Outcome::value, 0, "Method_call_response_rx", 0,
       R"({"1_generated_type":{"1_uint8":42}})"},
      {"Stop", 0x00, {0x01}, Outcome::value, 0, "Method_call_response_rx", 0, ""},
      {"RequestResults", 0x00, {}, Outcome::transport, 0x8A, "Method_call_deserializer_exception", 0,
       R"({"1_string":"Read beyond the end of the data buffer"})"},
      {"Stop", 0x02, {0x22, 0x31, 0x33}, Outcome::application_error, 0, "Method_call_response_rx", 2,
       R"({"1_string":"Exception: RoutineService_ResetOfAllAdaptions::UDSServiceFailed::2"})"},
      {"Stop", 0x02, {0x22, 0x31}, Outcome::transport, 0x8A, "Method_call_deserializer_exception", 2,
       R"({"1_string":"Read beyond the end of the data buffer"})"},
      {"Cancel", 0x02, {0x22}, Outcome::transport, 0x8A, "Method_call_response_invalid_code", 2, transport},
      {"Stop", 0x81, {}, Outcome::transport, 0x81, "Method_call_request_err", 0x81, transport},
      {"Stop", 0x82, {}, Outcome::transport, 0x82, "Method_call_request_err", 0x82, transport},
      {"Stop", 0x86, {}, Outcome::transport, 0x86, "Method_call_request_err", 0x86, transport},
      {"Stop", 0xFF, {}, Outcome::not_available, 0, "Method_call_request_err", 0xFF,
       R"({"1_string":"Exception: Service not available exception"})"},
      {"Stop", 0x01, {}, Outcome::transport, 0x8A, "Method_call_response_invalid_code", 0x01, transport},
      {"Stop", 0x83, {}, Outcome::transport, 0x8A, "Method_call_response_invalid_code", 0x83, transport},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(std::string(c.method) + " code " + std::to_string(c.code));
    // Clearing the sink per case lets lines_with see only this call's records.
    capture.sink().clear();
    service->on(c.method, standin::Reply{c.code, c.payload});
    // Set in the branch below before check runs. The lambda captures it by reference.
    std::uint16_t index = 0;
    // A generic lambda because the three methods return futures of different types.
    auto check = [&](auto& future) {
      ASSERT_TRUE(ready_soon(future));
      // The record is written before the promise is completed.
      auto const lines = lines_with(c.incident);
      ASSERT_EQ(lines.size(), 1u);
      EXPECT_EQ(lines[0], record(method_incident(c.incident, rid_service, "1", index, c.logged_code), c.data));
      // At most one branch applies. An exception of any other type escapes and fails the test.
      try {
        future.get();
        EXPECT_EQ(c.outcome, Outcome::value);
      } catch (r0366::RoutineService_ResetOfAllAdaptions::UDSServiceFailed const& error) {
        EXPECT_EQ(c.outcome, Outcome::application_error);
        EXPECT_EQ(error.code(0), 0x22);
        EXPECT_EQ(error.code(1), 0x31);
        EXPECT_EQ(error.code(2), 0x33);
      } catch (kesto::com::Transport_exception const& error) {
        EXPECT_EQ(c.outcome, Outcome::transport);
        EXPECT_EQ(error.code(), c.transport_code);
      } catch (kesto::com::Service_not_available_exception const&) {
        EXPECT_EQ(c.outcome, Outcome::not_available);
      }
    };
    std::string const method = c.method;
    if (method == "RequestResults") {
      index = 1;
      auto future = rid->RequestResults({});
      check(future);
    } else if (method == "Stop") {
      index = 3;
      auto future = rid->Stop({});
      check(future);
    } else {
      index = 0;
      auto future = rid->Cancel({});
      check(future);
    }
  }
}

TEST_F(Method_call, DroppingAPendingFutureLogsTheCancellationOnce) {
  auto service = world.offer(did_service, "1");
  auto did = did_proxy();
  ASSERT_TRUE(did);
  std::string const cancelled = record(method_incident("Method_call_request_cancelled", did_service, "1", 1));

  // Silent mode never answers, so the future stays pending until it is dropped.
  service->on("Read", standin::Reply{0, {1}, {}, standin::Reply::Mode::silent});
  {
    auto pending = did->Read({});
    // Only moved's destruction runs the cleanup, so exactly one cancellation is logged.
    auto moved = std::move(pending);  // the moved-from future runs no cleanup
  }
  EXPECT_EQ(lines_with("Method_call_request_cancelled"), std::vector<std::string>{cancelled});

  capture.sink().clear();
  // This time Read is answered, and dropping the future after its result must log no cancellation.
  service->on("Read", standin::Reply{0, {1}});
  {
    auto answered = did->Read({});
    ASSERT_TRUE(ready_soon(answered));
    // The port's own call future completes right after the callback; give it that moment.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_EQ(count_of("Method_call_request_cancelled"), 0u);
}

// A call whose future got its result is never logged as cancelled, whichever the runtime does
// first: run the response callback (or let go of it unanswered) or make its call future ready.
// In the callback-first order the runtime is held between the two steps until the caller has
// taken the result and dropped the future, the moment that used to log a cancellation.
TEST_F(Method_call, AFutureThatGotItsResultIsNeverLoggedAsCancelled) {
  auto service = world.offer(did_service, "1");
  auto did = did_proxy();
  ASSERT_TRUE(did);
  using Mode = standin::Reply::Mode;
  using Order = standin::World::Completion_order;
  struct Case {
    char const* name;
    standin::Reply reply;
  };
  // One case per kind of outcome, plus a call released without an answer.
  Case const cases[] = {
      {"value", {0, {0x01}, {}, Mode::answer}},
      {"application error", {2, {0x22}, {}, Mode::answer}},
      {"transport error", {0x81, {}, {}, Mode::answer}},
      {"undecodable answer", {0, {}, {}, Mode::answer}},
      {"released unanswered", {0, {}, {}, Mode::drop}},
  };
  for (Order const order : {Order::callback_first, Order::call_ready_first}) {
    for (auto const& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (order == Order::callback_first ? ", callback first" : ", call ready first"));
      capture.sink().clear();
      std::mutex mutex;
      std::condition_variable dropped_cv;
      bool dropped = false;
      // Empty in the call-ready-first order. In the callback-first order it holds the runtime
      // between its two steps until the future is dropped, for at most 5 seconds.
      std::function<void()> between;
      if (order == Order::callback_first) {
        between = [&] {
          std::unique_lock<std::mutex> lock(mutex);
          // The predicate covers both a spurious wake-up and a notify that comes before the wait
          // starts.
          dropped_cv.wait_for(lock, std::chrono::seconds(5), [&] { return dropped; });
        };
      }
      world.set_completion_order(order, between);
      service->on("Read", c.reply);
      {
        auto future = did->Read({});
        ASSERT_TRUE(ready_soon(future));
        try {
          // The outcome itself is irrelevant here; only the absence of a cancellation record is
          // checked.
          future.get();
        } catch (...) {
        }
      }  // dropped here, possibly while the runtime is between its two steps
      {
        std::lock_guard<std::mutex> lock(mutex);
        // Set under the mutex so the predicate in between sees it.
        dropped = true;
      }
      dropped_cv.notify_all();
      // Waiting for idle first makes sure a late cancellation record would be counted below.
      ASSERT_TRUE(world.wait_idle());
      // Restores the default order so the next case starts from the same setup.
      world.set_completion_order(Order::callback_first);
      EXPECT_EQ(count_of("Method_call_request_cancelled"), 0u);
    }
  }

  // A call the caller gives up on before any result still logs its cancellation in either order.
  std::string const cancelled = record(method_incident("Method_call_request_cancelled", did_service, "1", 1));
  for (Order const order : {Order::callback_first, Order::call_ready_first}) {
    capture.sink().clear();
    world.set_completion_order(order);
    service->on("Read", standin::Reply{0, {1}, {}, Mode::silent});
    { auto pending = did->Read({}); }
    // A future dropped with no result logs exactly one cancellation record in either order.
    EXPECT_EQ(lines_with("Method_call_request_cancelled"), std::vector<std::string>{cancelled});
  }
}

TEST_F(Method_call, AnswerBeforeTheCallReturnsStillCompletesTheFuture) {
  // before_return mode delivers the answer before Read returns, so the future must already be
  // ready.
  world.offer(did_service, "1")->on("Read", standin::Reply{0, {0xAB}, {}, standin::Reply::Mode::before_return});
  auto did = did_proxy();
  ASSERT_TRUE(did);
  auto future = did->Read({});
  EXPECT_TRUE(future.is_ready());
  EXPECT_EQ(future.get().get<0>(), 0xAB);
}

TEST_F(Method_call, AbandonedCallBreaksThePromiseAndOutlivesItsProxy) {
  auto service = world.offer(did_service, "1");
  // drop mode releases the first call unanswered, which breaks its promise.
  service->on("Read", standin::Reply{0, {1}, {}, standin::Reply::Mode::drop});
  auto did = did_proxy();
  ASSERT_TRUE(did);
  auto dropped = did->Read({});
  // The second call is answered after 30 ms, by which time the proxy has been destroyed.
  service->on("Read", standin::Reply{0, {9}, std::chrono::milliseconds(30)});
  auto delayed = did->Read({});
  did.reset();  // the calls must not need their proxy any more
  ASSERT_TRUE(ready_soon(dropped));
  try {
    dropped.get();
    ADD_FAILURE() << "expected a broken promise";
  } catch (std::future_error const& error) {
    EXPECT_EQ(error.code(), std::future_errc::broken_promise);
  }
  ASSERT_TRUE(ready_soon(delayed));
  EXPECT_EQ(delayed.get().get<0>(), 9);
}

// A log target that fails while writing: nothing may escape onto the runtime's thread.
class Throwing_target : public kesto::com::log::target::Dlt {
 public:
  using Dlt::Dlt;
  // Always enabled, so every record reaches trace_impl and throws there.
  bool is_log_enabled(ara::log::LogLevel) override { return true; }
  void trace_impl(std::string const&, ara::log::LogLevel) override { throw std::bad_alloc(); }
};

TEST(Response_callback, AFailureWhileHandlingTheAnswerBecomesATransportError) {
  ara::log::Logger logger("TEST", "throwing target");
  Throwing_target target(logger);
  kesto::com::log::Generic_logger generic(target);
  using M = d0102::DataIdentifier_BasicSettingsStatus::Read;
  using R = M::Output;
  // Codes 0, 2 and 0x81 take the value, application-error and transport paths. Each path writes a
  // record, the write throws, and the callback must still complete the future with transport code
  // 0x8A.
  for (std::uint8_t code : {std::uint8_t{0}, std::uint8_t{2}, std::uint8_t{0x81}}) {
    auto promise = std::make_shared<fenra::com::Promise<R>>();
    auto future = promise->get_future();
    kesto::com::cpp_binding::proxy::Response_callback<M, R> callback(generic, promise, {});
    // The payload is one byte, 0x31, viewed from its first to one past its last byte.
    auto buffer = std::make_shared<Bytes>(Bytes{0x31});
    EXPECT_NO_THROW(callback(code, {0, buffer, buffer->data(), buffer->data() + 1}));
    ASSERT_TRUE(future.is_ready());
    try {
      future.get();
      ADD_FAILURE() << "expected a transport error";
    } catch (kesto::com::Transport_exception const& error) {
      EXPECT_EQ(error.code(), 0x8A);
    }
  }
}

// handle_error completes a method's promise the way the response callback does for a
// non-zero code: the method's application error, or a binding failure.
TEST(Response_callback, HandleErrorCompletesThePromiseWithTheMethodsError) {
  ara::log::Logger logger("TEST", "handle_error");
  kesto::com::log::target::Dlt target(logger);
  kesto::com::log::Generic_logger generic(target);
  using M = d0102::DataIdentifier_BasicSettingsStatus::Read;
  using R = M::Output;
  for (std::uint8_t code : {std::uint8_t{2}, std::uint8_t{0x81}}) {
    SCOPED_TRACE(int{code});
    auto promise = std::make_shared<fenra::com::Promise<R>>();
    auto future = promise->get_future();
    auto buffer = std::make_shared<Bytes>(Bytes{0x31});
    // Code 2 must raise UDSServiceFailed, carrying the payload byte 0x31 as its first code. Code
    // 0x81 must raise Transport_exception.
    kesto::com::cpp_binding::proxy::detail::handle_error<M>(generic, {}, code, promise,
                                                            fenra::com::runtime::Serialized_payload{
                                                                0, buffer, buffer->data(), buffer->data() + 1});
    ASSERT_TRUE(future.is_ready());
    try {
      future.get();
      ADD_FAILURE() << "expected an exception";
    } catch (d0102::DataIdentifier_BasicSettingsStatus::UDSServiceFailed const& error) {
      EXPECT_EQ(code, 2);
      EXPECT_EQ(error.code(0), 0x31);
    } catch (kesto::com::Transport_exception const&) {
      EXPECT_EQ(code, 0x81);
    }
  }
}

}  // namespace
