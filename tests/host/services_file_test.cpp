/*
 * Tests parse_services, which turns a services text into a list of Service_script values or throws
 * Services_error, and load_services_file, which reads that text from disk. Every refusal starts
 * with the file name passed in, followed by the place in the document as a path such as
 * services["S"].methods.Read.code, and then the problem. refusal_of catches this message so that
 * tables of bad inputs can compare it. The last two tests load the default file named by
 * DIAG_HOST_DEFAULT_SERVICES and check it against the units listed by diag_test::unit_rows.
 */
#include "host/services_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "support/unit_rows.h"

namespace diag_host {
namespace {

// The message a services text named "bad.json" is refused with; "accepted" when it is not.
std::string refusal_of(char const* json) {
  // Any other exception type is not caught here, so it escapes and fails the test.
  try {
    parse_services(json, "bad.json");
  } catch (Services_error const& e) {
    return e.what();
  }
  return "accepted";
}

TEST(Services_file, parses_services_methods_and_defaults) {
  // Covers each method key (code, payload as spaced hex, delay_ms, and the silent and drop flags),
  // plus an empty method object and a service with no fields, to show what is filled in when keys
  // are left out.
  auto const services = parse_services(R"({"services": {
      "a::Svc": {"instance": "7", "methods": {
          "Read": {"code": 0, "payload": "00 00 00 11 57"},
          "Start": {"code": 2, "payload": "22 31 33", "delay_ms": 5},
          "Stop": {"silent": true},
          "Cancel": {"drop": true},
          "RequestResults": {}}},
      "b::Other": {}}})",
                                       "test.json");
  ASSERT_EQ(services.size(), 2u);
  auto const& a = services[0];
  EXPECT_EQ(a.name, "a::Svc");
  EXPECT_EQ(a.instance, "7");
  ASSERT_EQ(a.methods.size(), 5u);
  // Methods are looked up by name, so these checks do not depend on the order in which
  // parse_services lists them.
  auto method = [&a](std::string const& name) -> Method_script const& {
    for (auto const& m : a.methods) {
      if (m.name == name) return m;
    }
    throw std::runtime_error("no method " + name);
  };
  EXPECT_EQ(method("Read").code, 0);
  EXPECT_EQ(method("Read").payload, (std::vector<std::uint8_t>{0, 0, 0, 0x11, 0x57}));
  EXPECT_EQ(method("Read").mode, Method_script::Mode::answer);
  EXPECT_EQ(method("Start").code, 2);
  EXPECT_EQ(method("Start").payload, (std::vector<std::uint8_t>{0x22, 0x31, 0x33}));
  EXPECT_EQ(method("Start").delay, std::chrono::milliseconds(5));
  EXPECT_EQ(method("Stop").mode, Method_script::Mode::silent);
  EXPECT_EQ(method("Cancel").mode, Method_script::Mode::drop);
  EXPECT_EQ(method("RequestResults").code, 0);
  EXPECT_TRUE(method("RequestResults").payload.empty());
  EXPECT_EQ(method("RequestResults").delay, std::chrono::milliseconds(0));

  EXPECT_EQ(services[1].name, "b::Other");
  // A service without "instance" gets "1", the same default that parse_options gives the
  // --instance option.
  EXPECT_EQ(services[1].instance, "1");
  EXPECT_TRUE(services[1].methods.empty());
}

TEST(Services_file, empty_service_list_offers_nothing) {
  EXPECT_TRUE(parse_services(R"({"services": {}})", "x").empty());
}

struct Bad_case {
  char const* json;
  char const* message_part;
};

TEST(Services_file, rejects_bad_content_naming_file_place_and_problem) {
  // Each entry pairs a bad text with part of its expected message. Unknown keys are refused at
  // every level, and method names are case sensitive ("read" is unknown). code must be a whole
  // integer from 0 to 255; fractions, strings and values too large for 64 bits are refused.
  // payload must be an even count of hex digits, delay_ms must lie from 0 to 86400000, and silent
  // and drop are booleans that cannot both be true.
  Bad_case const cases[] = {
      {"", "invalid JSON"},
      {"{\"services\": {}", "invalid JSON"},
      {"[]", "top level: must be an object, not an array"},
      {"{}", "top level: missing key \"services\""},
      {R"({"services": {}, "extra": 1})", "top level: unknown key \"extra\""},
      {R"({"services": []})", "services: must be an object, not an array"},
      {R"({"services": {"": {}}})", "the service name must not be empty"},
      {R"({"services": {"S": 3}})", "services[\"S\"]: must be an object, not an integer"},
      {R"({"services": {"S": {"instanse": "1"}}})", "services[\"S\"]: unknown key \"instanse\""},
      {R"({"services": {"S": {"instance": 1}}})", "services[\"S\"].instance: must be a string, not an integer"},
      {R"({"services": {"S": {"instance": ""}}})", "services[\"S\"].instance: must not be empty"},
      {R"({"services": {"S": {"methods": []}}})", "services[\"S\"].methods: must be an object"},
      {R"({"services": {"S": {"methods": {"read": {}}}}})", "unknown method \"read\""},
      {R"({"services": {"S": {"methods": {"Read": 0}}}})", "services[\"S\"].methods.Read: must be an object"},
      {R"({"services": {"S": {"methods": {"Read": {"cod": 0}}}}})", "methods.Read: unknown key \"cod\""},
      {R"({"services": {"S": {"methods": {"Read": {"code": 256}}}}})", "methods.Read.code: must be an integer from 0 to 255, not 256"},
      {R"({"services": {"S": {"methods": {"Read": {"code": -1}}}}})", "methods.Read.code: must be an integer from 0 to 255, not -1"},
      {R"({"services": {"S": {"methods": {"Read": {"code": 1.5}}}}})", "methods.Read.code: must be an integer from 0 to 255, not a number with a fraction"},
      {R"({"services": {"S": {"methods": {"Read": {"code": "0"}}}}})", "methods.Read.code: must be an integer from 0 to 255, not a string"},
      {R"({"services": {"S": {"methods": {"Read": {"code": 18446744073709551615}}}}})", "methods.Read.code: must be an integer from 0 to 255"},
      {R"({"services": {"S": {"methods": {"Read": {"payload": "0G"}}}}})", "methods.Read.payload: not hex bytes: 'G'"},
      {R"({"services": {"S": {"methods": {"Read": {"payload": "123"}}}}})", "methods.Read.payload: not hex bytes: odd number"},
      {R"({"services": {"S": {"methods": {"Read": {"payload": [1]}}}}})", "methods.Read.payload: must be a string"},
      {R"({"services": {"S": {"methods": {"Read": {"delay_ms": -5}}}}})", "methods.Read.delay_ms: must be a whole number of milliseconds from 0 to 86400000, not -5"},
      {R"({"services": {"S": {"methods": {"Read": {"delay_ms": 86400001}}}}})", "methods.Read.delay_ms: must be a whole number"},
      {R"({"services": {"S": {"methods": {"Read": {"silent": "yes"}}}}})", "methods.Read.silent: must be true or false, not a string"},
      {R"({"services": {"S": {"methods": {"Read": {"drop": 1}}}}})", "methods.Read.drop: must be true or false"},
      {R"({"services": {"S": {"methods": {"Read": {"silent": true, "drop": true}}}}})", "\"silent\" and \"drop\" cannot both be true"},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.json);
    std::string const message = refusal_of(c.json);
    // rfind with position 0 matches only at the start, so this checks the file-name prefix.
    EXPECT_EQ(message.rfind("bad.json: ", 0), 0u) << message;
    EXPECT_NE(message.find(c.message_part), std::string::npos) << message;
  }
}

// A key given twice in any object is refused, naming the key by its path: otherwise the later
// one would silently replace the earlier and the file would say something other than what runs.
TEST(Services_file, rejects_a_key_given_twice_naming_its_path) {
  struct Case {
    char const* json;
    char const* message;
  };
  // Unlike the table above, these messages are compared whole, so nothing may follow "duplicate
  // key". The check reaches objects nested inside arrays and under keys that are themselves
  // refused. In the last two entries, the duplicate is reported ahead of the unknown "extra" key
  // and ahead of a payload that is not a string.
  Case const cases[] = {
      {R"({"services": {}, "services": {}})", "bad.json: services: duplicate key"},
      {R"({"services": {"S": {}, "T": {}, "S": {"methods": {"Read": {"code": 1}}}}})",
       "bad.json: services[\"S\"]: duplicate key"},
      {R"({"services": {"S": {"instance": "1", "instance": "2"}}})",
       "bad.json: services[\"S\"].instance: duplicate key"},
      {R"({"services": {"S": {"methods": {}, "methods": {}}}})", "bad.json: services[\"S\"].methods: duplicate key"},
      {R"({"services": {"S": {"methods": {"Read": {"code": 0}, "Stop": {}, "Read": {"code": 2}}}}})",
       "bad.json: services[\"S\"].methods.Read: duplicate key"},
      {R"({"services": {"S": {"methods": {"Read": {"code": 0, "code": 0}}}}})",
       "bad.json: services[\"S\"].methods.Read.code: duplicate key"},
      {R"({"services": {"S": {"methods": {"Read": {"payload": "01", "code": 0, "payload": "02"}}}}})",
       "bad.json: services[\"S\"].methods.Read.payload: duplicate key"},
      {R"({"services": {"S": {"methods": {"Stop": {"silent": true, "silent": false}}}}})",
       "bad.json: services[\"S\"].methods.Stop.silent: duplicate key"},
      // In a later service, after objects that had the same keys once each.
      {R"({"services": {"A": {"methods": {"Read": {"code": 1}}}, "B": {"methods": {"Read": {"code": 1}, "Read": {}}}}})",
       "bad.json: services[\"B\"].methods.Read: duplicate key"},
      // A discovery name with escapes and separators is rendered as in the other messages.
      {R"({"services": {"n::S\u00e9": {}, "n::S\u00e9": {}}})", "bad.json: services[\"n::S\u00e9\"]: duplicate key"},
      // Inside values the file does not allow at all: the duplicate is still what is reported.
      {R"({"services": {"S": {"methods": {"Read": {"payload": [{"x": 1}, {"x": 1, "x": 2}]}}}}})",
       "bad.json: services[\"S\"].methods.Read.payload[1].x: duplicate key"},
      {R"({"extra": {"a": {"b": 1, "b": 1}}, "services": {}})", "bad.json: extra.a.b: duplicate key"},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.json);
    EXPECT_EQ(refusal_of(c.json), c.message);
  }
}

TEST(Services_file, same_key_in_different_objects_is_no_duplicate) {
  // Repeating "instance", "methods" and "Read" across A and B must not count as a duplicate; only
  // a key repeated within one object does.
  auto const services = parse_services(R"({"services": {
      "A": {"instance": "1", "methods": {"Read": {"code": 1}, "Stop": {"code": 3}}},
      "B": {"instance": "1", "methods": {"Read": {"code": 2}}}}})",
                                       "x");
  ASSERT_EQ(services.size(), 2u);
  ASSERT_EQ(services[0].methods.size(), 2u);
  // These indexes assume A comes before B and Read before Stop, which is also the order in the
  // text.
  EXPECT_EQ(services[0].methods[0].code, 1);
  EXPECT_EQ(services[0].methods[1].code, 3);
  ASSERT_EQ(services[1].methods.size(), 1u);
  EXPECT_EQ(services[1].methods[0].code, 2);
}

// A directory is named as the problem, not taken for an empty, invalid document.
TEST(Services_file, directory_is_named_as_such) {
  // mkdtemp replaces the XXXXXX in place and creates the directory, so pattern then holds its
  // path.
  char pattern[] = "/tmp/diag-services-dir-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  std::string const path = pattern;
  try {
    load_services_file(path);
    ADD_FAILURE() << "accepted";
  } catch (Services_error const& e) {
    // The exact text is the path, the fixed phrase, and strerror(EISDIR).
    EXPECT_EQ(std::string(e.what()), path + ": cannot open the services file: " + std::strerror(EISDIR));
  }
  ::rmdir(path.c_str());
}

TEST(Services_file, missing_file_is_named_in_the_error) {
  std::string const path = "/nonexistent-dir/services.json";
  try {
    load_services_file(path);
    ADD_FAILURE() << "accepted";
  } catch (Services_error const& e) {
    // Only a substring is checked, so the reason that follows the phrase is not pinned down.
    EXPECT_NE(std::string(e.what()).find(path + ": cannot open the services file"), std::string::npos) << e.what();
  }
}

TEST(Services_file, shipped_default_file_is_valid_and_offers_the_first_units) {
  // The file path comes from the DIAG_HOST_DEFAULT_SERVICES macro.
  auto const services = load_services_file(DIAG_HOST_DEFAULT_SERVICES);
  bool did_0102 = false;
  bool rid_0366 = false;
  for (auto const& s : services) {
    // Each flag latches once its service name appears anywhere in the list.
    did_0102 = did_0102 || s.name == "quorvel::services::diag::d_0102::DataIdentifier_BasicSettingsStatus";
    rid_0366 = rid_0366 || s.name == "quorvel::services::diag::r_0366::RoutineService_ResetOfAllAdaptions";
  }
  EXPECT_TRUE(did_0102);
  EXPECT_TRUE(rid_0366);
}

// Every unit that exists has its default answer: Read for a data identifier, Start for a routine.
TEST(Services_file, shipped_default_file_answers_every_unit) {
  auto const services = load_services_file(DIAG_HOST_DEFAULT_SERVICES);
  // ASSERT_NE stops at the first unit that has no service, because the method check after it would
  // otherwise dereference services.end(). A routine row needs a Start method with code 0, and any
  // other row needs Read with code 0.
  for (auto const& row : diag_test::unit_rows()) {
    auto const service = std::find_if(services.begin(), services.end(),
                                      [&](Service_script const& s) { return s.name == row.service_name(); });
    ASSERT_NE(service, services.end()) << row.ns << " has no entry in the default services file";
    std::string const method = row.routine ? "Start" : "Read";
    EXPECT_TRUE(std::any_of(service->methods.begin(), service->methods.end(),
                            [&](Method_script const& m) { return m.name == method && m.code == 0; }))
        << row.ns << " has no positive default answer for " << method;
  }
}

}  // namespace
}  // namespace diag_host
