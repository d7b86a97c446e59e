// Discovery on a strand: handle ids, proxy construction on the first instance, empty reports,
// stop and restart, and destruction while reports are still coming.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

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

}  // namespace
