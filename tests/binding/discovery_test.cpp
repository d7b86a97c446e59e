// Discovery on a strand: handle ids, proxy construction on the first instance, empty reports,
// stop and restart, destruction while reports are still coming, and discovery callbacks that
// throw or run past the deadline.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "ara/com/logger.h"
#include "binding/discovery.h"
#include "binding/strand.h"
#include "frame/unit.h"
#include "support/incident_text.h"
#include "support/world_fixture.h"

namespace {

using namespace diag_test;

// Interfaces of this test alone, so their handle-id counters start at 0 here.
struct DataIdentifier_DiscoveryOne
    : kesto::dm::frame::Data_identifier<DataIdentifier_DiscoveryOne, kesto::dm::frame::Record<std::uint8_t>> {
  static constexpr char service_name[] = "test::d_one::DataIdentifier_DiscoveryOne";
};
struct DataIdentifier_DiscoveryTwo
    : kesto::dm::frame::Data_identifier<DataIdentifier_DiscoveryTwo, kesto::dm::frame::Record<std::uint8_t>> {
  static constexpr char service_name[] = "test::d_two::DataIdentifier_DiscoveryTwo";
};
struct DataIdentifier_Discovery
    : kesto::dm::frame::Data_identifier<DataIdentifier_Discovery, kesto::dm::frame::Record<std::uint8_t>> {
  static constexpr char service_name[] = "test::d_disc::DataIdentifier_Discovery";
};

template <class Svc>
using Extension = kesto::dm::frame::Data_identifier_extension<kesto::dm::frame::Proxy<Svc>>;

constexpr char const* service = DataIdentifier_Discovery::service_name;

class Discovery : public World_test {
 protected:
  // Reads through the extension and returns the code and the bytes appended.
  template <class Ext>
  std::pair<std::uint8_t, Bytes> read(Ext& extension) {
    Bytes response;
    auto code = within(std::chrono::seconds(10), [&] { return extension.read({}, response); });
    return {code, response};
  }
};

TEST_F(Discovery, HandleIdsCountPerInterface) {
  Extension<DataIdentifier_DiscoveryOne> a, b;
  Extension<DataIdentifier_DiscoveryTwo> c;
  a.start_find_service("1");
  b.start_find_service("1");
  a.start_find_service("1");
  c.start_find_service("1");
  auto const starts = lines_with("Find_service_start");
  ASSERT_EQ(starts.size(), 4u);
  std::string const one = DataIdentifier_DiscoveryOne::service_name;
  auto start_record = [](std::string const& name, char const* id) {
    return R"({"1_incident":{"1_id":"Find_service_start","2_service_id":{"1_id":"Service_id","2_char const*":")" +
           name + R"("},"3_instance_id":{"1_id":"Instance_id","2_string":"1"}},"2_data":{"1_string":")" + id + R"("}})";
  };
  EXPECT_EQ(starts[0], start_record(one, "0"));
  EXPECT_EQ(starts[1], start_record(one, "1"));
  EXPECT_EQ(starts[2], start_record(one, "2"));
  EXPECT_EQ(starts[3], start_record(DataIdentifier_DiscoveryTwo::service_name, "0"));
  a.stop_find_service();
  EXPECT_EQ(lines_with("Find_service_stop").at(0),
            R"({"1_incident":{"1_id":"Find_service_stop","2_service_id":{"1_id":"Service_id","2_char const*":")" +
                one + R"("}},"2_data":{"1_string":"2"}})");
}

TEST_F(Discovery, ProxyIsBuiltOnTheFirstReportedInstance) {
  auto first = world.offer(service, "1");
  auto second = world.offer(service, "1");
  auto third = world.offer(service, "1");
  first->on("Read", standin::Reply{0, {0x11}});
  second->on("Read", standin::Reply{0, {0x22}});
  third->on("Read", standin::Reply{0, {0x33}});
  Extension<DataIdentifier_Discovery> extension;
  extension.start_find_service("1");
  settle();
  EXPECT_EQ(read(extension), std::make_pair(std::uint8_t{0}, Bytes{0x11}));
  EXPECT_EQ(count_of("Service_proxy_constructed"), 1u);
  EXPECT_EQ(lines_with("Service_proxy_constructed").at(0),
            R"({"1_incident":{"1_id":"Service_proxy_constructed","2_service_id":)" + service_id_json(service) +
                R"(,"3_instance_id":)" + instance_id_json("1") + R"(,"4_struct4bytes":"1","5_utf8simple":"1"}})");
  auto const results = lines_with("Find_service_result");
  ASSERT_FALSE(results.empty());
  std::string handle = R"({"1_id":"Service_handle","2_service_id":)" + service_id_json(service) +
                       R"(,"3_instance_id":)" + instance_id_json("1") + "}";
  EXPECT_EQ(results.back(), R"({"1_incident":{"1_id":"Find_service_result","2_service_id":)" +
                                service_id_json(service) + R"(,"3_instance_id":)" + instance_id_json("1") +
                                R"(},"2_data":{"1_vector":[)" + handle + "," + handle + "," + handle + "]}}");
  extension.stop_find_service();
}

TEST_F(Discovery, EmptyReportLeavesTheExtensionWithoutProxy) {
  world.offer(service, "1")->on("Read", standin::Reply{0, {5}});
  Extension<DataIdentifier_Discovery> extension;
  EXPECT_EQ(read(extension).first, 0x10);  // nothing found yet
  extension.start_find_service("1");
  settle();
  EXPECT_EQ(read(extension).first, 0x00);
  world.withdraw(service, "1");
  settle();
  EXPECT_EQ(read(extension).first, 0x10);
  EXPECT_EQ(count_of(R"("1_vector":[])"), 1u);
  extension.stop_find_service();
}

TEST_F(Discovery, PortThatCannotBeBuiltLeavesNoProxy) {
  world.offer(service, "1")->set_port_constructor_throws(true);
  Extension<DataIdentifier_Discovery> extension;
  extension.start_find_service("1");
  settle();
  EXPECT_EQ(read(extension).first, 0x10);
  EXPECT_EQ(count_of("Service_proxy_constructed"), 0u);
  extension.stop_find_service();
}

TEST_F(Discovery, StopIsLoggedEachTimeAndLaterReportsAreDropped) {
  Extension<DataIdentifier_Discovery> extension;
  extension.stop_find_service();  // never started: nothing happens
  EXPECT_EQ(count_of("Find_service_stop"), 0u);
  extension.start_find_service("1");
  settle();
  extension.stop_find_service();
  extension.stop_find_service();
  EXPECT_EQ(count_of("Find_service_stop"), 2u);
  auto const reports = count_of("Find_service_result");
  world.offer(service, "1");
  settle();
  EXPECT_EQ(count_of("Find_service_result"), reports);
  EXPECT_EQ(read(extension).first, 0x10);
}

TEST_F(Discovery, RestartDrainsTheEarlierDiscoveryFirst) {
  world.offer(service, "1")->on("Read", standin::Reply{0, {1}});
  world.offer(service, "2")->on("Read", standin::Reply{0, {2}});
  Extension<DataIdentifier_Discovery> extension;
  for (int round = 0; round < 20; ++round) {
    extension.start_find_service(round % 2 ? "2" : "1");
    extension.start_find_service(round % 2 ? "1" : "2");
    settle();
    // Only the latest discovery may have set the proxy.
    EXPECT_EQ(read(extension), std::make_pair(std::uint8_t{0}, Bytes{std::uint8_t(round % 2 ? 1 : 2)}));
  }
  extension.stop_find_service();
}

// Reports keep arriving while extensions are restarted and destroyed; nothing may run on a
// destroyed extension (AddressSanitizer and ThreadSanitizer watch this test). A stop lets the
// reports that arrive while it waits run too, so the service flaps a bounded number of times,
// with pauses, rather than faster than a slow (sanitized) strand can drain.
TEST_F(Discovery, DestructionWithReportsInFlightIsSafe) {
  std::atomic<bool> churning{true};
  std::thread churn([&] {
    for (int cycle = 0; cycle < 150; ++cycle) {
      world.offer(service, "1");
      world.withdraw(service, "1");
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    churning = false;
  });
  for (int round = 0; round < 40 || churning.load(); ++round) {
    auto extension = std::make_unique<Extension<DataIdentifier_Discovery>>();
    extension->start_find_service("1");
    if (round % 2) extension->start_find_service("1");
    if (round % 3) extension->stop_find_service();
  }
  churn.join();
  settle();
  EXPECT_EQ(world.live_ports(), 0u);
}

// Requests keep running while discovery replaces the proxy under them.
TEST_F(Discovery, ProxyReplacedWhileCallsAreInFlight) {
  Extension<DataIdentifier_Discovery> extension;
  extension.start_find_service("1");
  std::atomic<bool> done{false};
  std::atomic<int> wrong{0};
  std::vector<std::thread> readers;
  for (int t = 0; t < 4; ++t) {
    readers.emplace_back([&] {
      while (!done.load()) {
        Bytes response;
        auto code = extension.read({}, response);
        if (!((code == 0 && response == Bytes{7}) || (code == 0x10 && response.empty()))) ++wrong;
      }
    });
  }
  for (int round = 0; round < 30; ++round) {
    world.offer(service, "1")->on("Read", standin::Reply{0, {7}});
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    world.withdraw(service, "1");
  }
  done = true;
  for (auto& reader : readers) reader.join();
  EXPECT_EQ(wrong.load(), 0);
  extension.stop_find_service();
}

// ---- The report handler around a discovery callback of the test's own ----

class Discovery_callout : public World_test {
 protected:
  using Impl = kesto::com::cpp_binding::proxy::Proxy_impl<DataIdentifier_Discovery>;
  using Handles = std::vector<Impl::Handle_type>;

  // Starts discovery of `service` on instance "4" with `callback`.
  kesto::com::cpp_binding::Find_service_handle start(Impl::Discovery_callback callback) {
    return Impl::start_find_service(std::move(callback), fenra::com::runtime::Instance_id("4"), ara::com::logger());
  }
  static std::string incident_head(char const* id) {
    return R"({"1_id":")" + std::string(id) + R"(","2_service_id":)" + service_id_json(service) +
           R"(,"3_instance_id":)" + instance_id_json("4");
  }
};

// A callback that throws, whatever it throws, is logged at Fatal after that report's result,
// and the process and the discovery go on: the next report reaches the callback again.
TEST_F(Discovery_callout, ThrowingCallbackIsLoggedAndDiscoveryGoesOn) {
  std::mutex mutex;
  int calls = 0;
  std::vector<std::size_t> handled;  // sizes of the reports the callback returned from
  auto handle = start([&](Handles handles) {
    std::lock_guard<std::mutex> lock(mutex);
    switch (calls++) {
      case 0:
        throw std::runtime_error("callback failed");
      case 1:
        throw 42;  // not derived from std::exception
      default:
        handled.push_back(handles.size());
    }
  });
  settle();  // the first report: nothing offered yet
  world.offer(service, "4");
  settle();
  world.offer(service, "4");
  settle();

  auto const failures = records_with("Find_service_handler_exception");
  ASSERT_EQ(failures.size(), 2u);
  for (auto const& failure : failures) {
    EXPECT_EQ(failure.level, ara::log::LogLevel::kFatal);
    EXPECT_EQ(failure.text, record(incident_head("Find_service_handler_exception") + "}"));
  }
  // Each failure follows the result of its own report.
  auto const texts = capture.sink().texts();
  std::vector<std::string> order;
  for (auto const& text : texts) {
    if (text.find("Find_service_result") != std::string::npos) order.push_back("result");
    if (text.find("Find_service_handler_exception") != std::string::npos) order.push_back("exception");
  }
  EXPECT_EQ(order, (std::vector<std::string>{"result", "exception", "result", "exception", "result"}));
  {
    std::lock_guard<std::mutex> lock(mutex);
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(handled, std::vector<std::size_t>{2});
  }
  EXPECT_EQ(handle.strand->state(), 0);  // still open
  EXPECT_EQ(count_of("Find_service_handler_performance"), 0u);
  handle.strand->stop();
}

// A callback that runs past the deadline (500 ms) is logged once at Warn, while it still runs,
// with the time elapsed when the deadline passed; it is not interrupted. A quick one logs nothing.
TEST_F(Discovery_callout, SlowCallbackIsLoggedOnceWithItsTime) {
  using Clock = std::chrono::steady_clock;
  std::atomic<int> calls{0};
  std::atomic<bool> saw_record{false};
  std::atomic<bool> returned{false};
  Clock::time_point posted{};
  Clock::time_point seen{};
  auto handle = start([&](Handles handles) {
    ++calls;
    if (handles.empty()) return;  // the first report, before anything is offered: quick
    // Runs until the slow-callback record has been written, at most a few seconds.
    auto const limit = Clock::now() + std::chrono::seconds(3);  // within settle()'s wait
    while (Clock::now() < limit) {
      if (count_of("Find_service_handler_performance") > 0) {
        seen = Clock::now();
        saw_record = true;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    returned = true;
  });
  settle();
  EXPECT_EQ(calls.load(), 1);
  EXPECT_EQ(count_of("Find_service_handler_performance"), 0u);

  posted = Clock::now();  // before the report exists, so before the deadline watch starts
  world.offer(service, "4");
  settle();
  ASSERT_TRUE(returned.load());
  ASSERT_TRUE(saw_record.load()) << "no record while the callback ran";
  EXPECT_EQ(calls.load(), 2);

  auto const slow = records_with("Find_service_handler_performance");
  ASSERT_EQ(slow.size(), 1u);
  EXPECT_EQ(slow[0].level, ara::log::LogLevel::kWarn);
  std::string const& text = slow[0].text;
  auto const at = text.find(R"("4_time":)");
  ASSERT_NE(at, std::string::npos) << text;
  auto const logged = std::stoull(text.substr(at + 9));
  EXPECT_EQ(text, record(incident_head("Find_service_handler_performance") + R"(,"4_time":)" +
                         std::to_string(logged) + "}"));
  auto const longest = std::chrono::duration_cast<std::chrono::milliseconds>(seen - posted).count();
  EXPECT_GE(logged, 500u);
  EXPECT_LE(logged, static_cast<unsigned long long>(longest));
  EXPECT_EQ(count_of("Find_service_handler_exception"), 0u);
  handle.strand->stop();
}

}  // namespace
