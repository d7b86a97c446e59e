// The data identifier and routine extensions end to end over the simulated service world:
// results, application errors, short requests, cancellation and the defaults of each shape.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "frame/unit.h"
#include "services/s01/d_0102/d_0102.h"
#include "services/s01/r_0366/r_0366.h"
#include "support/incident_text.h"
#include "support/world_fixture.h"

namespace {

using namespace diag_test;
using standin::Reply;
namespace d0102 = quorvel::services::diag::d_0102;
namespace r0366 = quorvel::services::diag::r_0366;
using Mode = Reply::Mode;

// Shape A and B routines as their units would declare them (a trailing vector input; a record
// of two bytes and a vector).
struct RoutineService_ShapeA
    : kesto::dm::frame::Routine_a<RoutineService_ShapeA, kesto::dm::frame::Inputs<std::vector<std::uint8_t>>,
                                  kesto::dm::frame::Record<std::uint8_t>> {
  // The test offers its simulated service under this same name.
  static constexpr char service_name[] = "test::r_a::RoutineService_ShapeA";
};
struct RoutineService_ShapeB
    : kesto::dm::frame::Routine_b<RoutineService_ShapeB,
                                  kesto::dm::frame::Inputs<std::uint8_t, std::vector<std::uint8_t>>,
                                  kesto::dm::frame::Record<std::uint8_t, std::uint8_t, std::vector<std::uint8_t>>> {
  static constexpr char service_name[] = "test::r_b::RoutineService_ShapeB";
};
using Shape_a_extension = kesto::dm::frame::Routine_extension<kesto::dm::frame::Proxy<RoutineService_ShapeA>>;
using Shape_b_extension = kesto::dm::frame::Routine_extension<kesto::dm::frame::Proxy<RoutineService_ShapeB>>;

// Names under which the world offers the two services; each extension finds them as instance "1".
char const did_service[] = "quorvel::services::diag::d_0102::DataIdentifier_BasicSettingsStatus";
char const rid_service[] = "quorvel::services::diag::r_0366::RoutineService_ResetOfAllAdaptions";

class Extensions : public World_test {
 protected:
  // Requests are sent only after settle returns, so the find result has had the chance to reach
  // the extension.
  template <class Ext>
  void discover(Ext& extension) {
    extension.start_find_service("1");
    settle();
  }
  // Copies every recorded call of one method, in the order the world recorded them.
  std::vector<standin::Call_record> calls_of(std::string const& method) const {
    std::vector<standin::Call_record> found;
    for (auto const& call : world.calls())
      if (call.method == method) found.push_back(call);
    return found;
  }
  // Waits (bounded) until the service has seen `count` calls of a method.
  void wait_for_calls(std::string const& method, std::size_t count) {
    // Polls every millisecond for at most 5000 tries, about five seconds. The ASSERT returns only
    // from this helper, not from the calling test.
    for (int i = 0; i < 5000 && calls_of(method).size() < count; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_GE(calls_of(method).size(), count);
  }
};

TEST_F(Extensions, ReadAppendsTheValueOrReturnsTheCode) {
  auto service = world.offer(did_service, "1");
  d0102::DataIdentifier_BasicSettingsStatus_extension extension;
  discover(extension);
  // Replies are built by a function: GCC 12 at -O3 reports the payload vectors of brace-built
  // Reply aggregates in this table as maybe uninitialized when the table is destroyed.
  auto reply = [](std::uint8_t code, Bytes payload, Mode mode = Mode::answer) {
    Reply made;
    made.code = code;
    made.payload = std::move(payload);
    made.mode = mode;
    return made;
  };
  // Code 0 appends the one record byte. Code 2 with a nonzero first payload byte returns that
  // byte, so {0x22} gives 0x22. Every other case returns 0x10 and appends nothing.
  struct Case {
    Reply reply;
    std::uint8_t code;
    Bytes appended;
  } const cases[] = {
      {reply(0, {0xAB}), 0x00, {0xAB}},
      {reply(0, {0xAB, 0xCD}), 0x00, {0xAB}},  // bytes after the record are ignored
      {reply(0, {}), 0x10, {}},                // undecodable
      {reply(2, {0x22}), 0x22, {}},
      {reply(2, {0x00}), 0x10, {}},  // an application error never reads as a positive response
      {reply(2, {}), 0x10, {}},
      {reply(0x81, {}), 0x10, {}},
      {reply(0xFF, {}), 0x10, {}},
      {reply(0x07, {}), 0x10, {}},
      {reply(0, {}, Mode::drop), 0x10, {}},  // broken promise
  };
  for (auto const& c : cases) {
    // Names the failing case by its payload and reply code.
    SCOPED_TRACE(hex(c.reply.payload) + " code " + std::to_string(c.reply.code));
    service->on("Read", c.reply);
    Bytes response{0x62, 0x01, 0x02};  // what the host had already written stays in front
    EXPECT_EQ(within(std::chrono::seconds(10), [&] { return extension.read({}, response); }), c.code);
    Bytes expected{0x62, 0x01, 0x02};
    expected.insert(expected.end(), c.appended.begin(), c.appended.end());
    EXPECT_EQ(response, expected);
  }
  extension.stop_find_service();
}

TEST_F(Extensions, WithoutProxyOrConnectionEveryRequestIsRejected) {
  d0102::DataIdentifier_BasicSettingsStatus_extension did;
  r0366::RoutineService_ResetOfAllAdaptions_extension rid;
  Bytes request{1, 2, 3}, response;
  // Without discovery there is no proxy: each operation returns 0x10, cancel reports false, and
  // nothing is appended.
  EXPECT_EQ(did.read({}, response), 0x10);
  EXPECT_FALSE(did.cancel({}));
  EXPECT_EQ(rid.start(request, {}, response), 0x10);
  EXPECT_EQ(rid.stop(request, {}, response), 0x10);
  EXPECT_EQ(rid.request_results(request, {}, response), 0x10);
  EXPECT_FALSE(rid.cancel({}));
  EXPECT_TRUE(response.empty());

  // The services are found with connection state 0, and neither world.calls nor the
  // Method_call_request_tx count shows any call reaching them.
  world.offer(did_service, "1")->set_connection_state(0);
  world.offer(rid_service, "1")->set_connection_state(0);
  discover(did);
  discover(rid);
  EXPECT_EQ(did.read({}, response), 0x10);
  EXPECT_EQ(rid.start(request, {}, response), 0x10);
  EXPECT_TRUE(did.cancel({}));  // Cancel could not be sent, but the flag is set
  EXPECT_TRUE(world.calls().empty());
  EXPECT_EQ(count_of("Method_call_request_tx"), 0u);
  did.stop_find_service();
  rid.stop_find_service();
}

TEST_F(Extensions, RoutineInputsAreReadFromTheOptionBytes) {
  auto service = world.offer(rid_service, "1");
  r0366::RoutineService_ResetOfAllAdaptions_extension extension;
  discover(extension);
  // Fewer than three option bytes gives 0x13 and sends nothing, and bytes after the third are
  // ignored. Start is sent as four zero bytes, the length 3 as four big-endian bytes, then the
  // three bytes: {1,2,3,4,5} sends 00 00 00 00 00 00 00 03 01 02 03.
  struct Case {
    Bytes request;
    std::uint8_t code;
    char const* sent;
  } const cases[] = {
      {{}, 0x13, nullptr},
      {{1, 2}, 0x13, nullptr},
      {{1, 2, 3}, 0x00, "00 00 00 00 00 00 00 03 01 02 03"},
      {{1, 2, 3, 4, 5}, 0x00, "00 00 00 00 00 00 00 03 01 02 03"},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(hex(c.request));
    world.clear_calls();
    Bytes request = c.request, response;
    EXPECT_EQ(extension.start(request, {}, response), c.code);
    // start leaves the request unchanged and appends nothing to the response.
    EXPECT_EQ(request, c.request);
    EXPECT_TRUE(response.empty());
    auto const starts = calls_of("Start");
    if (c.sent) {
      ASSERT_EQ(starts.size(), 1u);
      EXPECT_EQ(hex(starts[0].request), c.sent);
    } else {
      EXPECT_TRUE(starts.empty());
    }
  }
  service->on("RequestResults", Reply{0, {0x07}});
  Bytes ignored{9, 9}, response{0x71};
  // request_results ignores its request bytes and appends the reply's 0x07 after the 0x71 already
  // there.
  EXPECT_EQ(extension.request_results(ignored, {}, response), 0);
  EXPECT_EQ(response, (Bytes{0x71, 0x07}));
  EXPECT_EQ(extension.stop(ignored, {}, response), 0);
  EXPECT_EQ(response, (Bytes{0x71, 0x07}));
  // stop sends only four zero bytes, whatever the request held.
  EXPECT_EQ(hex(calls_of("Stop").at(0).request), "00 00 00 00");
  extension.stop_find_service();
}

TEST_F(Extensions, EachOperationReturnsItsOwnCodeOfTheApplicationError) {
  auto service = world.offer(rid_service, "1");
  // The error payload carries three codes: request_results returns the first, start the second and
  // stop the third, so 22 31 33 gives 0x22, 0x31 and 0x33.
  for (char const* method : {"Start", "Stop", "RequestResults"}) service->on(method, Reply{2, {0x22, 0x31, 0x33}});
  r0366::RoutineService_ResetOfAllAdaptions_extension extension;
  discover(extension);
  Bytes request{1, 2, 3}, response{0x71};
  EXPECT_EQ(extension.request_results(request, {}, response), 0x22);
  EXPECT_EQ(extension.start(request, {}, response), 0x31);
  EXPECT_EQ(extension.stop(request, {}, response), 0x33);
  EXPECT_EQ(response, Bytes{0x71});
  service->on("Stop", Reply{2, {0x22, 0x31}});  // too short for three codes
  // stop needs the third code, so a two-byte payload gives 0x10.
  EXPECT_EQ(extension.stop(request, {}, response), 0x10);
  extension.stop_find_service();
}

TEST_F(Extensions, ShapesAAndBKeepTheDefaultsTheyDoNotReplace) {
  auto a_service = world.offer(RoutineService_ShapeA::service_name, "1");
  auto b_service = world.offer(RoutineService_ShapeB::service_name, "1");
  a_service->on("Start", Reply{0, {0x05}});
  // The Shape B record is two bytes then a vector sent as a four-byte length 2 and its bytes; the
  // response receives 01 02 AA BB, without the length.
  b_service->on("RequestResults", Reply{0, {0x01, 0x02, 0x00, 0x00, 0x00, 0x02, 0xAA, 0xBB}});
  Shape_a_extension a;
  Shape_b_extension b;
  discover(a);
  discover(b);

  Bytes none, response;
  EXPECT_EQ(a.start(none, {}, response), 0);  // an empty vector input is fine
  EXPECT_EQ(response, Bytes{0x05});
  // The empty vector goes out as four zero bytes and then a zero length.
  EXPECT_EQ(hex(world.calls().back().request), "00 00 00 00 00 00 00 00");
  a.cancel({});
  response.clear();
  // These operations are not replaced for the shape, and each returns 0 without appending
  // anything.
  EXPECT_EQ(a.stop(none, {}, response), 0);
  EXPECT_EQ(a.request_results(none, {}, response), 0);
  EXPECT_EQ(b.stop(none, {}, response), 0);
  EXPECT_TRUE(response.empty());

  // Shape B needs its byte input, so an empty request gives 0x13; a single byte is enough, with
  // the vector then empty.
  EXPECT_EQ(b.start(none, {}, response), 0x13);
  Bytes one{0x09}, three{0x09, 0xA1, 0xA2};
  EXPECT_EQ(b.start(one, {}, response), 0);
  // Four zero bytes, the byte 09, then the vector's four-byte length and contents.
  EXPECT_EQ(hex(world.calls().back().request), "00 00 00 00 09 00 00 00 00");
  EXPECT_EQ(b.start(three, {}, response), 0);
  EXPECT_EQ(hex(world.calls().back().request), "00 00 00 00 09 00 00 00 02 A1 A2");
  EXPECT_TRUE(response.empty());
  EXPECT_EQ(b.request_results(none, {}, response), 0);
  EXPECT_EQ(response, (Bytes{0x01, 0x02, 0xAA, 0xBB}));

  b_service->on("Start", Reply{2, {0x11, 0x22}});
  b_service->on("RequestResults", Reply{2, {0x11, 0x22}});
  // For Shape B, start takes the second code and request_results the first: 11 22 gives 0x22 and
  // 0x11.
  EXPECT_EQ(b.start(one, {}, response), 0x22);
  EXPECT_EQ(b.request_results(none, {}, response), 0x11);
  a.stop_find_service();
  b.stop_find_service();
}

TEST_F(Extensions, CancelEndsAWaitingReadWithinMilliseconds) {
  auto service = world.offer(did_service, "1");
  service->on("Read", Reply{0, {1}, {}, Mode::silent});
  service->on("Cancel", Reply{0, {}, {}, Mode::silent});
  d0102::DataIdentifier_BasicSettingsStatus_extension extension;
  discover(extension);

  Bytes response{0x62};
  auto reader = std::async(std::launch::async, [&] { return extension.read({}, response); });
  wait_for_calls("Read", 1);
  // The Read reply is silent, so the reader is still blocked 20 ms after the call has arrived.
  EXPECT_EQ(reader.wait_for(std::chrono::milliseconds(20)), std::future_status::timeout);
  auto const cancelled_at = std::chrono::steady_clock::now();
  // cancel sends its pairs with Cancel: a total length 0x15, then each string as a four-byte
  // length and its characters, 4+6+4+7 = 21.
  EXPECT_TRUE(extension.cancel({{"reason", "timeout"}}));
  ASSERT_EQ(reader.wait_for(std::chrono::seconds(5)), std::future_status::ready);
  // The request sees the flag within one 1 ms wait; the margin is for slow, sanitized runs.
  EXPECT_LT(std::chrono::steady_clock::now() - cancelled_at, std::chrono::milliseconds(100));
  // A cancelled read returns 0 and leaves the response as it was.
  EXPECT_EQ(reader.get(), 0);
  EXPECT_EQ(response, Bytes{0x62});
  EXPECT_EQ(calls_of("Cancel").size(), 1u);
  EXPECT_EQ(hex(calls_of("Cancel")[0].request),
            "00 00 00 15 00 00 00 06 72 65 61 73 6F 6E 00 00 00 07 74 69 6D 65 6F 75 74");
  EXPECT_EQ(lines_with("Method_call_request_cancelled"),
            std::vector<std::string>{record(method_incident("Method_call_request_cancelled", did_service, "1", 1))});

  // A second cancel replaces the parked Cancel future, whose pending call is then abandoned.
  capture.sink().clear();
  EXPECT_TRUE(extension.cancel({}));
  EXPECT_EQ(lines_with("Method_call_request_cancelled"),
            std::vector<std::string>{record(method_incident("Method_call_request_cancelled", did_service, "1", 0))});
  // A cancel that came before the read has no effect on it.
  service->on("Read", Reply{0, {0x44}});
  EXPECT_EQ(extension.read({}, response), 0);
  EXPECT_EQ(response, (Bytes{0x62, 0x44}));
  extension.stop_find_service();
}

// The cancel flag is set while the answer is on its way. An answer that is ready when the
// operation first looks is always taken; stop looks at the flag after each wait, so a flag set
// while it waits ends it without the answer.
TEST_F(Extensions, ReadyAnswerAndCancelFlagTogether) {
  auto service = world.offer(rid_service, "1");
  r0366::RoutineService_ResetOfAllAdaptions_extension extension;
  discover(extension);
  // Each handler calls cancel from inside the service before returning its reply, so the flag is
  // set while the answer is on its way.
  auto cancel_then = [&](Reply reply) {
    return standin::Method_handler([&extension, reply](standin::Call_record const&) {
      extension.cancel({});
      return reply;
    });
  };
  Reply const refused{2, {0x22, 0x31, 0x33}, {}, Mode::before_return};
  service->on("Start", cancel_then(refused));
  service->on("RequestResults", cancel_then(Reply{0, {0x07}, {}, Mode::before_return}));
  service->on("Stop", cancel_then(refused));
  Bytes request{1, 2, 3}, response;
  // start takes the ready refusal despite the flag and returns the second code.
  EXPECT_EQ(extension.start(request, {}, response), 0x31);
  EXPECT_EQ(extension.request_results(request, {}, response), 0);
  EXPECT_EQ(response, Bytes{0x07});
  EXPECT_EQ(extension.stop(request, {}, response), 0x33);

  service->on("Stop", cancel_then(Reply{2, {0x22, 0x31, 0x33}, std::chrono::milliseconds(10)}));
  // The response still holds 0x07 from request_results, because the ended stop appends nothing.
  EXPECT_EQ(extension.stop(request, {}, response), 0);
  EXPECT_EQ(response, Bytes{0x07});
  extension.stop_find_service();
}

TEST_F(Extensions, CancelWithoutProxyStillEndsTheWaitingRequest) {
  auto first = world.offer(rid_service, "1");
  first->on("RequestResults", Reply{0, {1}, {}, Mode::silent});
  r0366::RoutineService_ResetOfAllAdaptions_extension extension;
  discover(extension);
  Bytes none, response;
  auto waiting = std::async(std::launch::async, [&] { return extension.request_results(none, {}, response); });
  wait_for_calls("RequestResults", 1);
  // The next report rebuilds the proxy on the first instance, whose port now fails to build:
  // the extension is left without a proxy while the request still waits.
  first->set_port_constructor_throws(true);
  world.offer(rid_service, "1");
  settle();
  // cancel reports false without a proxy, yet the waiting request_results still ends with 0 and an
  // empty response.
  EXPECT_FALSE(extension.cancel({}));
  ASSERT_EQ(waiting.wait_for(std::chrono::seconds(5)), std::future_status::ready);
  EXPECT_EQ(waiting.get(), 0);
  EXPECT_TRUE(response.empty());
  extension.stop_find_service();
}

TEST_F(Extensions, ConcurrentRequestsAndCancelsAlwaysEndWithADocumentedResult) {
  auto service = world.offer(rid_service, "1");
  service->on("Start", Reply{0, {}, std::chrono::milliseconds(2)});
  service->on("RequestResults", Reply{0, {0x07}, std::chrono::milliseconds(1)});
  r0366::RoutineService_ResetOfAllAdaptions_extension extension;
  discover(extension);
  std::atomic<bool> done{false};
  std::atomic<int> unexpected{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 3; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 60; ++i) {
        Bytes request{1, 2, 3}, response;
        auto code = t % 2 ? extension.start(request, {}, response) : extension.request_results(request, {}, response);
        // The allowed outcomes are 0 with an empty response (a start, or a request ended by
        // cancel) or 0 with 0x07 (an answered request_results).
        bool const ok = code == 0 && (response.empty() || response == Bytes{0x07});
        if (!ok) ++unexpected;
      }
    });
  }
  // Cancels every 300 µs while the 180 requests (3 threads times 60) run, so cancels land before,
  // during and after waits.
  std::thread canceller([&] {
    while (!done.load()) {
      extension.cancel({});
      std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
  });
  for (auto& thread : threads) thread.join();
  done = true;
  canceller.join();
  EXPECT_EQ(unexpected.load(), 0);
  extension.stop_find_service();
}

}  // namespace
