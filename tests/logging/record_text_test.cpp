// Records are written in one pass; their text must be exactly what the JSON library dumps for
// the same record built as a JSON value, for any text the host or a service may hand over
// (quotes, control characters, non-ASCII, invalid UTF-8) and for any number of members.
#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "capture_target.h"
#include "logging/incidents.h"
#include "serialization/record.h"

namespace {

using fenra::com::runtime::Instance_id;
using fenra::com::runtime::Service_handle;
using fenra::com::runtime::Service_id;
using kesto::com::cpp_binding::Service_info;
namespace incidents = kesto::com::cpp_binding::log::incidents;

using Meta = std::map<std::string, std::string>;
using Json = nlohmann::json;

// What the JSON library makes of a record value: its compact dump, or the message of the
// failure that stops the dump.
std::string dump_of(Json const& record) {
  try {
    return record.dump(-1, ' ', false, Json::error_handler_t::strict);
  } catch (std::exception const& e) {
    return e.what();
  }
}

Json service_id(std::string const& text) { return Json{{"1_id", "Service_id"}, {"string", text}}; }
Json instance_id(std::string const& text) { return Json{{"1_id", "Instance_id"}, {"2_string", text}}; }

std::vector<std::string> const texts = {
    "",
    "plain text 0x0E80",
    "quote \" and reverse solidus \\ and solidus /",
    "controls \x01\x08\t\n\x0C\r\x1F end",
    "delete \x7F kept",
    "Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC \xF0\x9F\x98\x80",
    "invalid \xFF byte",
    "truncated \xC3",
    "overlong \xC0\xAF",
};

TEST(Record_text, TextOfAnyKindIsWrittenAsTheJsonLibraryDumpsIt) {
  for (auto const& text : texts) {
    SCOPED_TRACE(testing::PrintToString(text));
    logging_test::Capture_target target{logging_test::test_logger()};
    Meta const meta{{"a", text}, {text, "value"}, {"zz", text}};
    target.trace(incidents::Method_call_request_tx{Service_info{Service_id("svc::Interface"), Instance_id(text)}, 1},
                 meta, text);
    Json const expected = {
        {"1_incident",
         {{"1_id", "Method_call_request_tx"},
          {"2_service_id", service_id("svc::Interface")},
          {"3_instance_id", instance_id(text)},
          {"4_method_id", 1}}},
        {"2_data", {{"1_map", Json(meta)}, {"2_string", text}}}};
    ASSERT_EQ(target.written.size(), 1u);
    EXPECT_EQ(target.written.front().text, dump_of(expected));
  }
}

TEST(Record_text, HandlesWithAnyTextAreWrittenAsTheJsonLibraryDumpsThem) {
  for (auto const& text : texts) {
    SCOPED_TRACE(testing::PrintToString(text));
    logging_test::Capture_target target{logging_test::test_logger()};
    std::vector<Service_handle> const handles{Service_handle(Service_id("svc::Interface"), Instance_id("1"), nullptr),
                                              Service_handle(Service_id(text), Instance_id(text), nullptr)};
    target.trace(incidents::Find_service_result{Service_id("svc::Interface"), Instance_id("1")}, handles);
    Json handle_array = Json::array();
    for (auto const& handle : handles) {
      handle_array.push_back({{"1_id", "Service_handle"},
                              {"2_service_id", service_id(handle.service_id().to_string())},
                              {"3_instance_id", instance_id(handle.instance_id().to_string())}});
    }
    Json const expected = {{"1_incident",
                            {{"1_id", "Find_service_result"},
                             {"2_service_id", service_id("svc::Interface")},
                             {"3_instance_id", instance_id("1")}}},
                           {"2_data", {{"1_vector", handle_array}}}};
    ASSERT_EQ(target.written.size(), 1u);
    EXPECT_EQ(target.written.front().text, dump_of(expected));
  }
}

// A generated record of any number of uint8 members.
struct Numbers {
  std::vector<std::uint8_t> values;
  template <class Visitor>
  void visit(Visitor&& visitor) const {
    for (std::uint8_t const v : values) visitor(v);
  }
};

// Ten and more arguments or record members: keys print in byte order, so "10_" comes before "2_".
TEST(Record_text, ManyArgumentsAndMembersPrintInTheByteOrderOfTheirKeys) {
  for (std::size_t count : {1u, 9u, 10u, 12u, 21u}) {
    SCOPED_TRACE(count);
    logging_test::Capture_target target{logging_test::test_logger()};
    std::uint8_t const a = 1, b = 2, c = 3, d = 4, e = 5, f = 6, g = 7, h = 8, i = 9, j = 10, k = 11, l = 12;
    incidents::Method_call_request_tx const incident{Service_info{Service_id("s"), Instance_id("1")}, 2};
    Json data = Json::object();
    if (count == 12) {
      target.trace(incident, Meta{}, a, b, c, d, e, f, g, h, i, j, k);
      data["1_map"] = Json::object();
      for (std::uint8_t n = 1; n <= 11; ++n) data[std::to_string(n + 1) + "_uint8"] = n;
    } else {
      // A generated record of `count` members, each its own number.
      std::vector<std::uint8_t> const values{a, b, c, d, e, f, g, h, i, j, k, l, 13, 14, 15, 16, 17, 18, 19, 20, 21};
      Numbers const record{{values.begin(), values.begin() + static_cast<std::ptrdiff_t>(count)}};
      target.trace(incident, record);
      Json members = Json::object();
      for (std::size_t n = 1; n <= count; ++n) members[std::to_string(n) + "_uint8"] = n;
      data["1_generated_type"] = members;
    }
    Json const expected = {{"1_incident",
                            {{"1_id", "Method_call_request_tx"},
                             {"2_service_id", service_id("s")},
                             {"3_instance_id", instance_id("1")},
                             {"4_method_id", 2}}},
                           {"2_data", data}};
    ASSERT_EQ(target.written.size(), 1u);
    EXPECT_EQ(target.written.front().text, dump_of(expected));
  }
}

}  // namespace
