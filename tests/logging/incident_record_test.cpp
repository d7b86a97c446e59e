// Whole JSON lines of the incident records as the Dlt target builds them.
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "capture_target.h"
#include "logging/incidents.h"
#include "serialization/record.h"

namespace {

using ara::log::LogLevel;
using fenra::com::runtime::Instance_id;
using fenra::com::runtime::Service_handle;
using fenra::com::runtime::Service_id;
using fenra::com::runtime::Service_id_literal;
using kesto::com::cpp_binding::Service_info;
using kesto::com::log::target::Dlt;
using kesto::com::serialization::Record;
using logging_test::Capture_target;
namespace incidents = kesto::com::cpp_binding::log::incidents;
namespace ara_incidents = ara::com::log::incidents;

using Meta = std::map<std::string, std::string>;
using Bytes = std::vector<std::uint8_t>;

// Service name used by most records here; SID and SID_LITERAL below spell out the same text as
// JSON.
constexpr char kService[] = "quorvel::services::diag::d_0102::DataIdentifier_BasicSettingsStatus";

// Pairs that name with instance "1", matching the SID and IID fragments.
Service_info info() { return Service_info{Service_id(kService), Instance_id("1")}; }
// sizeof counts the terminating null, so the size handed over is the text length plus one; the
// JSON in SID_LITERAL still ends at the last visible character.
Service_id_literal literal() { return Service_id_literal{sizeof(kService), kService}; }

// The JSON of the service id and instance id that most records start with.
#define SID R"({"1_id":"Service_id","string":"quorvel::services::diag::d_0102::DataIdentifier_BasicSettingsStatus"})"
// Same text as SID, but a service id built from a Service_id_literal is printed with the key
// "2_char const*" instead of "string".
#define SID_LITERAL \
  R"({"1_id":"Service_id","2_char const*":"quorvel::services::diag::d_0102::DataIdentifier_BasicSettingsStatus"})"
#define IID R"({"1_id":"Instance_id","2_string":"1"})"

class Incident_record : public ::testing::Test {
 protected:
  // The tests read its `checked` list of levels asked about and its `written` lines with level and
  // text, and set its `threshold`.
  Capture_target target{logging_test::test_logger()};

  // The one line written since the start of the test.
  logging_test::Written only_line() {
    // EXPECT rather than ASSERT, so a wrong count is reported while the test goes on; with nothing
    // written, an empty line at kOff is returned instead of reading front() of an empty vector.
    EXPECT_EQ(target.written.size(), 1u);
    return target.written.empty() ? logging_test::Written{LogLevel::kOff, ""} : target.written.front();
  }
};

// One row of the table below: a label for SCOPED_TRACE, the call that raises the incident, the
// level it must be both checked and written at, and the exact JSON line.
struct Incident_case {
  char const* name;
  std::function<void(Dlt&)> raise;
  LogLevel level;
  std::string line;
};

// The level is compared in both lists, so an incident checked at one level but written at another
// fails.
TEST_F(Incident_record, EveryIncidentTypeAtItsLevel) {
  std::vector<Incident_case> const cases = {
      {"request cancelled", [](Dlt& t) { t.trace(incidents::Method_call_request_cancelled{info(), 2}); },
       LogLevel::kInfo,
       R"({"1_incident":{"1_id":"Method_call_request_cancelled","2_service_id":)" SID
       R"(,"3_instance_id":)" IID R"(,"4_method_id":2}})"},
      {"response without result", [](Dlt& t) { t.trace(incidents::Method_call_response_rx{info(), 0, 0}); },
       LogLevel::kDebug,
       R"({"1_incident":{"1_id":"Method_call_response_rx","2_service_id":)" SID R"(,"3_instance_id":)" IID
       R"(,"4_method_id":0,"5_error_code":0}})"},
      {"application error",
       [](Dlt& t) {
         // An extra string argument becomes "2_data" with the key "1_string", placed after the
         // incident object.
         t.trace(incidents::Method_call_response_rx{info(), 1, 2}, std::string("Exception: UDSServiceFailed"));
       },
       LogLevel::kDebug,
       R"({"1_incident":{"1_id":"Method_call_response_rx","2_service_id":)" SID R"(,"3_instance_id":)" IID
       R"(,"4_method_id":1,"5_error_code":2},"2_data":{"1_string":"Exception: UDSServiceFailed"}})"},
      {"request error",
       [](Dlt& t) {
         // Numbers are written in decimal: 0x82 appears as "5_error_code":130.
         t.trace(incidents::Method_call_request_err{info(), 1, 0x82}, std::string("Exception: Transport exception"));
       },
       LogLevel::kError,
       R"({"1_incident":{"1_id":"Method_call_request_err","2_service_id":)" SID R"(,"3_instance_id":)" IID
       R"(,"4_method_id":1,"5_error_code":130},"2_data":{"1_string":"Exception: Transport exception"}})"},
      {"invalid code",
       [](Dlt& t) {
         // Logged at Error, like the request error, while a plain response is Debug.
         t.trace(incidents::Method_call_response_invalid_code{info(), 0, 2},
                 std::string("Exception: Transport exception"));
       },
       LogLevel::kError,
       R"({"1_incident":{"1_id":"Method_call_response_invalid_code","2_service_id":)" SID
       R"(,"3_instance_id":)" IID
       R"(,"4_method_id":0,"5_error_code":2},"2_data":{"1_string":"Exception: Transport exception"}})"},
      {"deserializer exception",
       [](Dlt& t) {
         char const* what = "Read beyond the end of the data buffer";
         // A char const* message yields the same "1_string" member as a std::string does.
         t.trace(incidents::Method_call_deserializer_exception{info(), 2, 0}, what);
       },
       LogLevel::kError,
       R"({"1_incident":{"1_id":"Method_call_deserializer_exception","2_service_id":)" SID
       R"(,"3_instance_id":)" IID
       R"(,"4_method_id":2,"5_error_code":0},"2_data":{"1_string":"Read beyond the end of the data buffer"}})"},
      {"find service start",
       [](Dlt& t) { t.trace(ara_incidents::Find_service_start{literal(), Instance_id("1")}, std::string("0")); },
       LogLevel::kInfo,
       R"({"1_incident":{"1_id":"Find_service_start","2_service_id":)" SID_LITERAL R"(,"3_instance_id":)" IID
       R"(},"2_data":{"1_string":"0"}})"},
      {"find service stop", [](Dlt& t) { t.trace(ara_incidents::Find_service_stop{literal()}, std::string("3")); },
       LogLevel::kInfo,
       R"({"1_incident":{"1_id":"Find_service_stop","2_service_id":)" SID_LITERAL R"(},"2_data":{"1_string":"3"}})"},
      {"handler exception",
       [](Dlt& t) {
         // Built from a Service_id and an Instance_id rather than a Service_info, yet printed with
         // the same SID and IID fragments; the one Fatal case in this table.
         t.trace(incidents::Find_service_handler_exception{Service_id(kService), Instance_id("1")});
       },
       LogLevel::kFatal,
       R"({"1_incident":{"1_id":"Find_service_handler_exception","2_service_id":)" SID R"(,"3_instance_id":)" IID
       R"(}})"},
      {"handler performance",
       [](Dlt& t) {
         // The duration is written as the number 612 under "4_time"; this incident is logged at
         // Warn.
         t.trace(incidents::Find_service_handler_performance{Service_id(kService), Instance_id("1"), 612});
       },
       LogLevel::kWarn,
       R"({"1_incident":{"1_id":"Find_service_handler_performance","2_service_id":)" SID
       R"(,"3_instance_id":)" IID R"(,"4_time":612}})"},
      {"proxy constructed", [](Dlt& t) { t.trace(incidents::Service_proxy_constructed{info(), 1, 1}); },
       LogLevel::kInfo,
       R"({"1_incident":{"1_id":"Service_proxy_constructed","2_service_id":)" SID R"(,"3_instance_id":)" IID
       R"(,"4_struct4bytes":"1","5_utf8simple":"1"}})"},
  };
  // Both lists are cleared so that each row sees only its own check and write; the ASSERTs on size
  // guard the front() calls that follow them.
  for (auto const& c : cases) {
    SCOPED_TRACE(c.name);
    target.written.clear();
    target.checked.clear();
    c.raise(target);
    ASSERT_EQ(target.checked.size(), 1u);
    EXPECT_EQ(target.checked.front(), c.level);
    ASSERT_EQ(target.written.size(), 1u);
    EXPECT_EQ(target.written.front().level, c.level);
    EXPECT_EQ(target.written.front().text, c.line);
  }
}

// The largest 64-bit unsigned value must come out as its own digits, not as a negative number;
// 65535 and 255 likewise.
TEST_F(Incident_record, LargeNumbersStayUnsigned) {
  target.trace(incidents::Find_service_handler_performance{Service_id(kService), Instance_id("1"),
                                                           18446744073709551615ull});
  target.trace(incidents::Method_call_request_err{info(), 65535, 255}, std::string("x"));
  ASSERT_EQ(target.written.size(), 2u);
  EXPECT_NE(target.written[0].text.find(R"("4_time":18446744073709551615})"), std::string::npos);
  EXPECT_NE(target.written[1].text.find(R"("4_method_id":65535,"5_error_code":255})"), std::string::npos);
}

// ---- Method_call_request_tx: the meta map and the method's inputs ----

TEST_F(Incident_record, RequestWithEmptyMetaMap) {
  // With an empty map the data still holds "1_map":{}, and the line is at Debug.
  target.trace(incidents::Method_call_request_tx{info(), 1}, Meta{});
  auto const line = only_line();
  EXPECT_EQ(line.level, LogLevel::kDebug);
  EXPECT_EQ(line.text, R"({"1_incident":{"1_id":"Method_call_request_tx","2_service_id":)" SID
                       R"(,"3_instance_id":)" IID R"(,"4_method_id":1},"2_data":{"1_map":{}}})");
}

TEST_F(Incident_record, RequestWithMetaMapAndByteArrayInput) {
  // std::map keeps its keys sorted, so "address" is printed before "session" whatever the order
  // written here.
  Meta const meta{{"session", "extended"}, {"address", "0x0E80"}};
  std::array<std::uint8_t, 3> const input{1, 2, 3};
  // Arguments are numbered by position: the map is 1 and the byte array 2, written as a JSON array
  // of numbers.
  target.trace(incidents::Method_call_request_tx{info(), 3}, meta, input);
  EXPECT_EQ(only_line().text, R"({"1_incident":{"1_id":"Method_call_request_tx","2_service_id":)" SID
                              R"(,"3_instance_id":)" IID R"(,"4_method_id":3},"2_data":{"1_map":)"
                              R"({"address":"0x0E80","session":"extended"},"2_array":[1,2,3]}})");
}

TEST_F(Incident_record, RequestWithByteAndVectorInputs) {
  struct Case {
    char const* name;
    Bytes vector;
    char const* data;
  };
  std::vector<Case> const cases = {
      {"empty vector", {}, R"({"1_map":{},"2_uint8":5,"3_uint8":250,"4_vector":[]})"},
      {"vector", {0, 17, 255}, R"({"1_map":{},"2_uint8":5,"3_uint8":250,"4_vector":[0,17,255]})"},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.name);
    target.written.clear();
    std::uint8_t const first = 5;
    std::uint8_t const second = 250;
    // The map takes key 1, the two bytes 2 and 3, the vector 4; an empty vector still gives
    // "4_vector":[].
    target.trace(incidents::Method_call_request_tx{info(), 2}, Meta{}, first, second, c.vector);
    EXPECT_EQ(only_line().text, std::string(R"({"1_incident":{"1_id":"Method_call_request_tx","2_service_id":)" SID
                                            R"(,"3_instance_id":)" IID R"(,"4_method_id":2},"2_data":)") +
                                    c.data + "}");
  }
}

TEST_F(Incident_record, NonAsciiTextIsCopiedUnchanged) {
  // Non-ASCII bytes in the map must appear in the line exactly as given, not escaped.
  target.trace(incidents::Method_call_request_tx{info(), 0}, Meta{{"tester", "Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC"}});
  EXPECT_NE(only_line().text.find("{\"1_map\":{\"tester\":\"Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC\"}}"),
            std::string::npos);
}

TEST_F(Incident_record, InvalidUtf8WritesTheJsonLibraryMessageInsteadOfTheRecord) {
  // Byte 0xFF at index 1 is not valid UTF-8; the whole record is replaced by the library's error
  // text, while the line keeps the incident's Debug level.
  target.trace(incidents::Method_call_request_tx{info(), 1}, Meta{{"vin", "a\xFF" "b"}});
  auto const line = only_line();
  EXPECT_EQ(line.level, LogLevel::kDebug);
  EXPECT_EQ(line.text, "[json.exception.type_error.316] invalid UTF-8 byte at index 1: 0xFF");
}

// ---- Method_call_response_rx: generated records ----

template <std::size_t N>
using Array = std::array<std::uint8_t, N>;

// Records of the serialization library go under "1_generated_type", each member keyed by its
// position and type name.
TEST_F(Incident_record, ResponseWithGeneratedRecords) {
  incidents::Method_call_response_rx const rx{info(), 1, 0};
  // Everything before the data object, shared by every case; each expected line is head, then the
  // case's data, then one closing brace.
  std::string const head = R"({"1_incident":{"1_id":"Method_call_response_rx","2_service_id":)" SID
                           R"(,"3_instance_id":)" IID R"(,"4_method_id":1,"5_error_code":0},"2_data":)";
  struct Case {
    char const* name;
    std::function<void()> raise;
    char const* data;
  };
  std::vector<Case> const cases = {
      {"one byte", [&] { target.trace(rx, Record<std::uint8_t>{{7}}); }, R"({"1_generated_type":{"1_uint8":7}})"},
      {"four arrays",
       [&] {
         // Four arrays of differing lengths become "1_array" to "4_array", each printed at its own
         // length.
         Record<Array<7>, Array<8>, Array<4>, Array<4>> const output{
             {Array<7>{1, 2, 3, 4, 5, 6, 7}, Array<8>{8, 7, 6, 5, 4, 3, 2, 1}, Array<4>{0, 0, 0, 0},
              Array<4>{255, 254, 253, 252}}};
         target.trace(rx, output);
       },
       R"({"1_generated_type":{"1_array":[1,2,3,4,5,6,7],"2_array":[8,7,6,5,4,3,2,1],)"
       R"("3_array":[0,0,0,0],"4_array":[255,254,253,252]}})"},
      {"one vector", [&] { target.trace(rx, Record<Bytes>{{Bytes{0x47, 0x41}}}); },
       R"({"1_generated_type":{"1_vector":[71,65]}})"},
      {"empty vector", [&] { target.trace(rx, Record<Bytes>{}); }, R"({"1_generated_type":{"1_vector":[]}})"},
      {"wider numbers",
       [&] { target.trace(rx, Record<std::uint16_t, std::uint32_t>{{0x0102, 0xFFFFFFFFu}}); },
       R"({"1_generated_type":{"1_uint16":258,"2_uint32":4294967295}})"},
      // Twelve members declared as one repetition: one key each, in the byte-wise key order.
      {"repetition",
       [&] {
         // The uint8 is member 1 and Repeated<11, uint16_t> adds eleven members numbered 2 to 12,
         // giving twelve keys.
         Record<std::uint8_t, kesto::com::serialization::Repeated<11, std::uint16_t>> output{};
         output.get<0>() = 1;
         // Each repeated value is i + 2, equal to its key number, so a misplaced member shows up
         // in the expected line.
         for (std::uint16_t i = 0; i < 11; ++i) output.get<1>()[i] = static_cast<std::uint16_t>(i + 2);
         target.trace(rx, output);
       },
       R"({"1_generated_type":{"10_uint16":10,"11_uint16":11,"12_uint16":12,"1_uint8":1,"2_uint16":2,)"
       R"("3_uint16":3,"4_uint16":4,"5_uint16":5,"6_uint16":6,"7_uint16":7,"8_uint16":8,"9_uint16":9}})"},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.name);
    target.written.clear();
    c.raise();
    auto const line = only_line();
    EXPECT_EQ(line.level, LogLevel::kDebug);
    EXPECT_EQ(line.text, head + c.data + "}");
  }
}

template <std::size_t>
using One_byte = Array<1>;

// A record of N one-byte arrays whose k-th member (from 1) holds the byte k.
template <std::size_t... I>
Record<One_byte<I>...> numbered_arrays(std::index_sequence<I...>) {
  return {{One_byte<I>{static_cast<std::uint8_t>(I + 1)}...}};
}

TEST_F(Incident_record, MembersPrintInByteOrderOfTheirKeys) {
  // Fifty-one members, numbered 1 to 51.
  target.trace(incidents::Method_call_response_rx{info(), 1, 0}, numbered_arrays(std::make_index_sequence<51>{}));
  // Keys sort byte-wise and '0' to '9' come before '_', so "10_" to "19_" precede "1_", then "20_"
  // to "29_" precede "2_", and so on; after "5_" only the single digits 6 to 9 remain.
  int const printed_order[] = {10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 1,  20, 21, 22, 23, 24, 25,
                               26, 27, 28, 29, 2,  30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 3,  40,
                               41, 42, 43, 44, 45, 46, 47, 48, 49, 4,  50, 51, 5,  6,  7,  8,  9};
  std::string members;
  for (int k : printed_order) {
    if (!members.empty()) members += ",";
    members += "\"" + std::to_string(k) + "_array\":[" + std::to_string(k) + "]";
  }
  EXPECT_EQ(only_line().text, R"({"1_incident":{"1_id":"Method_call_response_rx","2_service_id":)" SID
                              R"(,"3_instance_id":)" IID
                              R"(,"4_method_id":1,"5_error_code":0},"2_data":{"1_generated_type":{)" +
                                  members + "}}}");
}

// ---- Find_service_result: the reported handles ----

TEST_F(Incident_record, FindServiceResultListsTheReportedHandles) {
  // Built from id and instance directly; the reported handles go in as a second argument.
  incidents::Find_service_result const result{Service_id(kService), Instance_id("1")};
  std::string const head =
      R"({"1_incident":{"1_id":"Find_service_result","2_service_id":)" SID R"(,"3_instance_id":)" IID "},";

  // No handles still writes an empty "1_vector".
  target.trace(result, std::vector<Service_handle>{});
  EXPECT_EQ(only_line().text, head + R"("2_data":{"1_vector":[]}})");

  target.written.clear();
  // Each handle becomes an object with its own "1_id", service id and instance id; the nullptr
  // third argument leaves no trace in the line.
  std::vector<Service_handle> const handles{Service_handle(Service_id(kService), Instance_id("1"), nullptr),
                                            Service_handle(Service_id("other::Service"), Instance_id("7"), nullptr)};
  target.trace(result, handles);
  auto const line = only_line();
  EXPECT_EQ(line.level, LogLevel::kInfo);
  EXPECT_EQ(line.text, head + R"("2_data":{"1_vector":[{"1_id":"Service_handle","2_service_id":)" SID
                              R"(,"3_instance_id":)" IID R"(},{"1_id":"Service_handle","2_service_id":)"
                              R"({"1_id":"Service_id","string":"other::Service"},"3_instance_id":)"
                              R"({"1_id":"Instance_id","2_string":"7"}}]}})");
}

// A member set twice under one key keeps the later value.
TEST_F(Incident_record, LaterMemberOfTheSameKeyWins) {
  // Built by hand so that one key can be set twice, then passed to record_text by pointer.
  kesto::com::json::Value data = kesto::com::json::Value::object();
  data.set("1_string", kesto::com::json::Value::string("first"));
  data.set("1_string", kesto::com::json::Value::string("second"));
  // record_text is called directly with the incident and the data, with no target involved.
  EXPECT_EQ(kesto::com::log::target::detail::record_text(incidents::Method_call_request_cancelled{info(), 0}, &data),
            R"({"1_incident":{"1_id":"Method_call_request_cancelled","2_service_id":)" SID R"(,"3_instance_id":)" IID
            R"(,"4_method_id":0},"2_data":{"1_string":"second"}})");
}

// ---- The level check comes first ----

// A record that counts how often it is walked, so building its JSON is observable.
struct Counting_record {
  // Shared by all instances and reset at the start of the test that reads it.
  static inline int visits = 0;
  template <class Visitor>
  void visit(Visitor&& visitor) const {
    // Counts the walk before handing one uint8 to the visitor, which prints as "1_uint8":1.
    ++visits;
    visitor(std::uint8_t{1});
  }
};

TEST_F(Incident_record, DisabledLevelBuildsAndWritesNothing) {
  Counting_record::visits = 0;
  // With the threshold at Info, Debug incidents are not written but Info ones are.
  target.threshold = LogLevel::kInfo;
  // The level is asked about once, at Debug, and the record is never walked: the check comes
  // before the JSON is built.
  target.trace(incidents::Method_call_response_rx{info(), 1, 0}, Counting_record{});
  ASSERT_EQ(target.checked.size(), 1u);
  EXPECT_EQ(target.checked.front(), LogLevel::kDebug);
  EXPECT_EQ(Counting_record::visits, 0);
  EXPECT_TRUE(target.written.empty());

  // Level 4 is still written while Debug is off.
  target.trace(incidents::Service_proxy_constructed{info(), 1, 1});
  // Service_proxy_constructed is at Info, so it still passes.
  ASSERT_EQ(target.written.size(), 1u);
  EXPECT_EQ(target.written.front().level, LogLevel::kInfo);

  // Once Debug is allowed, the same call walks the record once and writes a second line.
  target.threshold = LogLevel::kDebug;
  target.trace(incidents::Method_call_response_rx{info(), 1, 0}, Counting_record{});
  EXPECT_EQ(Counting_record::visits, 1);
  ASSERT_EQ(target.written.size(), 2u);
  EXPECT_NE(target.written.back().text.find(R"("2_data":{"1_generated_type":{"1_uint8":1}})"), std::string::npos);
}

TEST_F(Incident_record, LevelOffDisablesEveryIncident) {
  // Off turns off even the Fatal handler-exception incident.
  target.threshold = LogLevel::kOff;
  target.trace(incidents::Find_service_handler_exception{Service_id(kService), Instance_id("1")});
  target.trace(incidents::Method_call_request_err{info(), 0, 0xFF}, std::string("x"));
  EXPECT_TRUE(target.written.empty());
  // Neither incident is written, but each still had its level asked about once.
  EXPECT_EQ(target.checked.size(), 2u);
}

}  // namespace
