// Runs the built diag-host as a separate process, the way a user does: it loads the shipped
// library with dlopen and answers requests on standard output.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "frame/entry_points.h"
#include "host/uds.h"
#include "process.h"

namespace {

using diag_host_test::lines_of;
using diag_host_test::Process_result;
using diag_host_test::run_process;
using Lines = std::vector<std::string>;

std::string const did_0102_service = "quorvel::services::diag::d_0102::DataIdentifier_BasicSettingsStatus";
std::string const rid_0366_service = "quorvel::services::diag::r_0366::RoutineService_ResetOfAllAdaptions";

bool did_served(std::uint16_t id) {
  auto* const extension = construct_extension_did(id);
  destroy_extension_did(extension);
  return extension != nullptr;
}

bool rid_served(std::uint16_t id) {
  auto* const extension = construct_extension_rid(id);
  destroy_extension_rid(extension);
  return extension != nullptr;
}

// The first DID of the table whose unit is not built, if any.
std::optional<std::uint16_t> unserved_did() {
  std::uint16_t count = 0;
  auto const* const table = get_did_info(&count);
  for (std::uint16_t i = 0; i < count; ++i) {
    if (!did_served(table[i])) return table[i];
  }
  return std::nullopt;
}

std::string hex4(std::uint16_t id) {
  char text[5];
  std::snprintf(text, sizeof text, "%04X", id);
  return text;
}

class Host_process : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/diag-host-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    for (auto const& file : files_) std::remove(file.c_str());
    ::rmdir(dir_.c_str());
  }

  std::string write_file(std::string const& name, std::string const& content) {
    std::string const path = dir_ + "/" + name;
    std::ofstream(path) << content;
    files_.push_back(path);
    return path;
  }

  // Runs diag-host on the given services text with the arguments (requests and options).
  Process_result host(std::string const& services, std::vector<std::string> const& arguments,
                      std::string const& input = {}) {
    std::vector<std::string> argv{DIAG_HOST_PATH, "--services", write_file("services.json", services)};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return run_process(argv, input, std::chrono::seconds(60));
  }

  std::string dir_;
  std::vector<std::string> files_;
};

std::string const no_services = R"({"services": {}})";

TEST_F(Host_process, answers_requests_it_decides_itself) {
  auto const result = host(no_services, {"1001", "22F1", "22 F1 90 F1 87", "3104036601020304", "310103",
                                         "3101FFFF", "220000", "2E F1 90 00", "31 03 00 00"});
  ASSERT_FALSE(result.timed_out);
  EXPECT_EQ(result.exit_status, 0) << result.err;
  EXPECT_EQ(lines_of(result.out), (Lines{"7F 10 11", "7F 22 13", "7F 22 13", "7F 31 12", "7F 31 13", "7F 31 31",
                                         "7F 22 31", "7F 2E 11", "7F 31 31"}));
}

TEST_F(Host_process, loads_the_library_and_answers_an_identifier_not_built_yet) {
  auto const id = unserved_did();
  if (!id) GTEST_SKIP() << "every data identifier unit is built";
  auto const result = host(no_services, {"22" + hex4(*id), "22" + hex4(*id) + "00"});
  ASSERT_FALSE(result.timed_out);
  EXPECT_EQ(result.exit_status, 0) << result.err;
  EXPECT_EQ(lines_of(result.out), (Lines{"7F 22 31", "7F 22 13"}));
}

TEST_F(Host_process, rejects_text_that_is_not_hex_and_goes_on) {
  auto const result = host(no_services, {"2201020", "zz", "1001", "", "0x22"});
  ASSERT_FALSE(result.timed_out);
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_EQ(lines_of(result.out), (Lines{"7F 10 11"}));
  EXPECT_NE(result.err.find("invalid request '2201020': odd number of hex digits"), std::string::npos) << result.err;
  EXPECT_NE(result.err.find("invalid request 'zz': 'z' at position 1 is not a hexadecimal digit"), std::string::npos)
      << result.err;
  EXPECT_NE(result.err.find("invalid request '': no bytes"), std::string::npos) << result.err;
  EXPECT_NE(result.err.find("invalid request '0x22'"), std::string::npos) << result.err;
}

TEST_F(Host_process, reads_requests_from_standard_input_skipping_blank_lines) {
  auto const result = host(no_services, {}, "1001\n\n   \n22 f1\r\n0x10\n3101ffff\n220000");
  ASSERT_FALSE(result.timed_out);
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_EQ(lines_of(result.out), (Lines{"7F 10 11", "7F 22 13", "7F 31 31", "7F 22 31"}));
  EXPECT_NE(result.err.find("invalid request '0x10'"), std::string::npos) << result.err;
}

TEST_F(Host_process, survives_arbitrary_input_lines) {
  std::mt19937 random(20240611);
  std::string const alphabet = "0123456789abcdefABCDEF   \tGxz#-\x01\xff";
  std::string input;
  std::size_t expected_lines = 0;
  for (int line = 0; line < 300; ++line) {
    std::string text;
    auto const length = random() % 14;
    for (unsigned k = 0; k < length; ++k) text += alphabet[random() % alphabet.size()];
    // Mostly requests for the two services the stand-in decides itself, so that no request
    // waits for an answer.
    if (line % 3 == 0) text = "10" + text;
    if (line % 3 == 1) text = "31 09" + text;
    auto const parsed = diag_host::parse_hex(text);
    if (parsed.bytes && !parsed.bytes->empty()) ++expected_lines;
    input += text + "\n";
  }
  auto const result = host(no_services, {}, input);
  ASSERT_FALSE(result.timed_out);
  EXPECT_TRUE(result.exit_status == 0 || result.exit_status == 1) << result.exit_status << "\n" << result.err;
  EXPECT_EQ(lines_of(result.out).size(), expected_lines);
}

// Standard output carries the response lines only, whatever the log sink prints.
TEST_F(Host_process, log_sinks_leave_standard_output_to_the_responses) {
  std::string const log = dir_ + "/host.log";
  files_.push_back(log);
  auto const to_file = host(no_services, {"--log-file", log, "--log-level", "verbose", "1001", "220000"});
  EXPECT_EQ(to_file.exit_status, 0) << to_file.err;
  EXPECT_EQ(lines_of(to_file.out), (Lines{"7F 10 11", "7F 22 31"}));
  if (did_served(0x0102)) {
    // Discovery of every served identifier is logged at Info, so the file is not empty.
    std::ifstream in(log);
    std::string const text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find(did_0102_service), std::string::npos) << text;
    EXPECT_EQ(to_file.err.find(did_0102_service), std::string::npos) << to_file.err;
  }

  auto const to_dlt = host(no_services, {"--dlt", "--log-level", "verbose", "1001", "220000"});
  ASSERT_FALSE(to_dlt.timed_out);
  EXPECT_EQ(to_dlt.exit_status, 0) << to_dlt.err;
  EXPECT_EQ(lines_of(to_dlt.out), (Lines{"7F 10 11", "7F 22 31"}));
}

TEST_F(Host_process, help_documents_the_interface) {
  auto const result = run_process({DIAG_HOST_PATH, "--help"});
  ASSERT_FALSE(result.timed_out);
  EXPECT_EQ(result.exit_status, 0);
  for (char const* part : {"--library PATH", "--services FILE", "--instance ID", "--log-level", "--log-file FILE",
                           "--dlt", "--timeout-ms N", "--show-wire", "REQUEST", "22F190", "3101036601020304"}) {
    EXPECT_NE(result.out.find(part), std::string::npos) << part;
  }
}

TEST_F(Host_process, set_up_errors_exit_with_status_2_and_a_message) {
  struct Case {
    std::vector<std::string> arguments;
    std::string services;
    std::string message_part;
  };
  std::string const bad_code = R"({"services": {"S": {"methods": {"Read": {"code": 300}}}}})";
  Case const cases[] = {
      {{"--bogus", "1001"}, no_services, "unknown option '--bogus'"},
      {{"1001"}, bad_code, "services.json: services[\"S\"].methods.Read.code: must be an integer from 0 to 255"},
      {{"1001"}, "{", "services.json: invalid JSON"},
      {{"--library", "/nonexistent/libnothing.so", "1001"}, no_services, "cannot load the library '/nonexistent/libnothing.so'"},
      {{"--log-file", "/nonexistent-dir/log.txt", "1001"}, no_services, "cannot set up logging"},
      {{"--log-level", "chatty", "1001"}, no_services, "invalid --log-level 'chatty'"},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.message_part);
    auto const result = host(c.services, c.arguments);
    ASSERT_FALSE(result.timed_out);
    EXPECT_EQ(result.exit_status, 2) << result.err;
    EXPECT_TRUE(result.out.empty()) << result.out;
    EXPECT_NE(result.err.find(c.message_part), std::string::npos) << result.err;
  }
  auto const missing = run_process({DIAG_HOST_PATH, "--services", dir_ + "/absent.json", "1001"});
  EXPECT_EQ(missing.exit_status, 2);
  EXPECT_NE(missing.err.find(dir_ + "/absent.json: cannot open the services file"), std::string::npos) << missing.err;
}

TEST_F(Host_process, runs_on_the_shipped_default_services_file) {
  auto const result = run_process({DIAG_HOST_PATH, "1001", "220000"});
  ASSERT_FALSE(result.timed_out);
  EXPECT_EQ(result.exit_status, 0) << result.err;
  EXPECT_EQ(lines_of(result.out), (Lines{"7F 10 11", "7F 22 31"}));
}

// The shipped services file answers every identifier whose unit is built with a value.
TEST_F(Host_process, default_services_answer_every_served_identifier_positively) {
  std::vector<std::string> arguments{DIAG_HOST_PATH};
  Lines expected;
  std::uint16_t count = 0;
  auto const* const did_table = get_did_info(&count);
  for (std::uint16_t i = 0; i < count; ++i) {
    if (!did_served(did_table[i])) continue;
    arguments.push_back("22" + hex4(did_table[i]));
    expected.push_back("62 " + hex4(did_table[i]).insert(2, " "));
  }
  auto const* const rid_table = get_rid_info(&count);
  for (std::uint16_t i = 0; i < count; ++i) {
    if (!rid_served(rid_table[i])) continue;
    arguments.push_back("3103" + hex4(rid_table[i]));
    expected.push_back("71 03 " + hex4(rid_table[i]).insert(2, " "));
  }
  if (expected.empty()) GTEST_SKIP() << "no unit is built yet";
  auto const result = run_process(arguments);
  ASSERT_FALSE(result.timed_out);
  EXPECT_EQ(result.exit_status, 0) << result.err;
  auto const lines = lines_of(result.out);
  ASSERT_EQ(lines.size(), expected.size()) << result.out;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(lines[i].rfind(expected[i], 0), 0u) << arguments[i + 1] << " -> " << lines[i];
  }
}

// The following need the units of DID 0x0102 and RID 0x0366.

TEST_F(Host_process, forwards_reads_and_routines_to_the_services) {
  if (!did_served(0x0102) || !rid_served(0x0366)) GTEST_SKIP() << "units 0x0102 and 0x0366 are not built yet";
  std::string const services = R"({"services": {")" + did_0102_service + R"(": {"methods": {"Read": {"payload": "AB"}}},
      ")" + rid_0366_service + R"(": {"methods": {"RequestResults": {"payload": "07"}, "Start": {"delay_ms": 5}}}}})";
  auto const result = host(services, {"--show-wire", "220102", "3101036601020304", "310103660102", "31020366",
                                      "31030366", "22F1"});
  ASSERT_FALSE(result.timed_out);
  EXPECT_EQ(result.exit_status, 0) << result.err;
  EXPECT_EQ(lines_of(result.out),
            (Lines{"62 01 02 AB", "71 01 03 66", "7F 31 13", "71 02 03 66", "71 03 03 66 07", "7F 22 13"}));
  EXPECT_NE(result.err.find("wire: " + did_0102_service + " method 1 (Read) request "), std::string::npos) << result.err;
  EXPECT_NE(result.err.find("-> code 00 response AB"), std::string::npos) << result.err;
  EXPECT_NE(result.err.find("wire: " + rid_0366_service + " method 2 (Start) request "), std::string::npos)
      << result.err;
  EXPECT_NE(result.err.find("01 02 03 -> code 00 response -"), std::string::npos) << result.err;
}

TEST_F(Host_process, reports_application_errors_and_absent_services) {
  if (!did_served(0x0102) || !rid_served(0x0366)) GTEST_SKIP() << "units 0x0102 and 0x0366 are not built yet";
  std::string const services = R"({"services": {")" + did_0102_service + R"(": {"methods": {"Read": {"code": 2, "payload": "22"}}},
      ")" + rid_0366_service + R"(": {"methods": {
          "Start": {"code": 2, "payload": "22 31 33"},
          "Stop": {"code": 2, "payload": "22 31 33"},
          "RequestResults": {"code": 2, "payload": "22 31 33"}}}}})";
  auto const result = host(services, {"220102", "31010366010203", "31020366", "31030366"});
  ASSERT_FALSE(result.timed_out);
  EXPECT_EQ(result.exit_status, 0) << result.err;
  EXPECT_EQ(lines_of(result.out), (Lines{"7F 22 22", "7F 31 31", "7F 31 33", "7F 31 22"}));

  // The services are offered on instance "1" only: looking for instance "2" finds nothing.
  auto const elsewhere = host(services, {"--instance", "2", "220102", "31020366"});
  EXPECT_EQ(elsewhere.exit_status, 0) << elsewhere.err;
  EXPECT_EQ(lines_of(elsewhere.out), (Lines{"7F 22 10", "7F 31 10"}));
}

TEST_F(Host_process, cancels_a_request_that_outlasts_the_timeout) {
  if (!did_served(0x0102) || !rid_served(0x0366)) GTEST_SKIP() << "units 0x0102 and 0x0366 are not built yet";
  std::string const services = R"({"services": {")" + did_0102_service + R"(": {"methods": {"Read": {"silent": true}}},
      ")" + rid_0366_service + R"(": {"methods": {"Stop": {"silent": true}}}}})";
  auto const started = std::chrono::steady_clock::now();
  auto const result = host(services, {"--timeout-ms", "200", "--show-wire", "220102", "31020366"});
  auto const took = std::chrono::steady_clock::now() - started;
  ASSERT_FALSE(result.timed_out);
  EXPECT_EQ(result.exit_status, 0) << result.err;
  EXPECT_EQ(lines_of(result.out), (Lines{"7F 22 10", "7F 31 10"}));
  EXPECT_LT(took, std::chrono::seconds(30));
  // The stand-in cancelled each request through the extension, which sent the service's Cancel.
  EXPECT_NE(result.err.find("wire: " + did_0102_service + " method 0 (Cancel)"), std::string::npos) << result.err;
  EXPECT_NE(result.err.find("wire: " + rid_0366_service + " method 0 (Cancel)"), std::string::npos) << result.err;
}

}  // namespace
