// Runs the built diag-host as a separate process, the way a user does: it loads the shipped
// library with dlopen and answers requests on standard output.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "frame/entry_points.h"
#include "host/uds.h"
#include "process.h"
#include "support/launcher.h"

extern char** environ;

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
    return run_process(host_argv(services, arguments), input, std::chrono::seconds(60));
  }
  // The same with its standard streams redirected as the shell redirection `redirection` says
  // (">&-", "2>&-", ">/dev/full", ...).
  Process_result host_redirected(std::string const& redirection, std::string const& services,
                                 std::vector<std::string> const& arguments) {
    return diag_host_test::run_shell("exec \"$@\" " + redirection, host_argv(services, arguments));
  }
  std::vector<std::string> host_argv(std::string const& services, std::vector<std::string> const& arguments) {
    std::vector<std::string> argv{DIAG_HOST_PATH, "--services", write_file("services.json", services)};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return argv;
  }

  std::string dir_;
  std::vector<std::string> files_;
};

std::string const no_services = R"({"services": {}})";

// The --show-wire lines of a run's standard error, in order.
Lines wire_lines(std::string const& err) {
  Lines wire;
  for (auto const& line : lines_of(err)) {
    if (line.rfind("wire: ", 0) == 0) wire.push_back(line);
  }
  return wire;
}

// The index of the first line equal to `line`; the size of `lines` when there is none.
std::size_t position(Lines const& lines, std::string const& line) {
  return static_cast<std::size_t>(std::find(lines.begin(), lines.end(), line) - lines.begin());
}

std::size_t occurrences(std::string const& text, std::string const& part) {
  std::size_t count = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
  return count;
}

// Runs diag-host with SIGPIPE ignored and a standard output whose reader is gone already.
Process_result run_with_unread_output(std::vector<std::string> const& argv, std::string const& err_path) {
  Process_result result;
  int fd[2];
  if (::pipe2(fd, O_CLOEXEC) != 0) return result;
  ::close(fd[0]);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fd[1], 1);
  posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  std::vector<std::string> const command = diag_test::launched(argv);
  std::vector<char*> args;
  for (auto const& a : command) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  // An ignored signal stays ignored across exec.
  auto const previous = std::signal(SIGPIPE, SIG_IGN);
  pid_t pid = -1;
  int const spawned = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
  std::signal(SIGPIPE, previous);
  posix_spawn_file_actions_destroy(&actions);
  ::close(fd[1]);
  if (spawned != 0) return result;
  int status = 0;
  auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (::waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      result.timed_out = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  result.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  std::ifstream in(err_path);
  result.err.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return result;
}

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

#if defined(__SANITIZE_THREAD__)
  // libdlt hands its message-queue mutex from one thread to another, which ThreadSanitizer's
  // runtime does not model; a ThreadSanitizer build of diag-host writing every unit's records
  // through libdlt has been seen to stall. The DLT run is left to the other builds.
  return;
#endif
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
                           "--dlt", "--timeout-ms N", "--show-wire", "REQUEST", "22F190", "31010366010203"}) {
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
      {{"1001"}, R"({"services": {"S": {"methods": {"Read": {"code": 0}, "Read": {"code": 2}}}}})",
       "services.json: services[\"S\"].methods.Read: duplicate key"},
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
  auto const directory = run_process({DIAG_HOST_PATH, "--services", dir_, "1001"});
  EXPECT_EQ(directory.exit_status, 2);
  EXPECT_NE(directory.err.find(dir_ + ": cannot open the services file: " + std::strerror(EISDIR)), std::string::npos)
      << directory.err;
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
  auto const wire = wire_lines(result.err);
  auto const read_sent = "wire: " + did_0102_service + " method 1 (Read) request 00 00 00 00";
  auto const read_ended = "wire: " + did_0102_service + " method 1 (Read) -> code 00 response AB";
  auto const start_sent = "wire: " + rid_0366_service + " method 2 (Start) request 00 00 00 00 00 00 00 03 01 02 03";
  auto const start_ended = "wire: " + rid_0366_service + " method 2 (Start) -> code 00 response -";
  EXPECT_LT(position(wire, read_sent), position(wire, read_ended)) << result.err;
  EXPECT_LT(position(wire, read_ended), position(wire, start_sent)) << result.err;
  EXPECT_LT(position(wire, start_sent), position(wire, start_ended)) << result.err;
  EXPECT_LT(position(wire, start_ended), wire.size()) << result.err;
  EXPECT_EQ(wire.size(), 8u) << result.err;  // Read, Start, Stop, RequestResults: sent and ended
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

// A response line or a log record that cannot be written is an error: a message, no further
// requests, and exit status 4. So is a standard input that cannot be read.
TEST_F(Host_process, output_and_input_errors_fail_the_run) {
  auto const full = diag_host_test::run_shell("exec \"$@\" > /dev/full", {DIAG_HOST_PATH, "1001", "1001"});
  ASSERT_FALSE(full.timed_out);
  EXPECT_EQ(full.exit_status, 4) << full.err;
  EXPECT_EQ(occurrences(full.err, "cannot write a response to standard output: No space left on device"), 1u)
      << full.err;

  std::string const err_path = dir_ + "/err.txt";
  files_.push_back(err_path);
  auto const broken = run_with_unread_output({DIAG_HOST_PATH, "1001", "1001"}, err_path);
  ASSERT_FALSE(broken.timed_out);
  EXPECT_EQ(broken.exit_status, 4) << broken.err;
  EXPECT_EQ(occurrences(broken.err, "cannot write a response to standard output: Broken pipe"), 1u) << broken.err;

  // Discovery's records are refused already, so no request is handled.
  auto const log = host(no_services, {"--log-file", "/dev/full", "--log-level", "verbose", "1001", "220000"});
  ASSERT_FALSE(log.timed_out);
  EXPECT_EQ(log.exit_status, 4) << log.err;
  EXPECT_TRUE(log.out.empty()) << log.out;
  EXPECT_EQ(occurrences(log.err, "cannot write the log file '/dev/full'"), 1u) << log.err;

  auto const directory = diag_host_test::run_shell("exec \"$@\" < /", {DIAG_HOST_PATH});
  ASSERT_FALSE(directory.timed_out);
  EXPECT_EQ(directory.exit_status, 4) << directory.err;
  EXPECT_NE(directory.err.find("cannot read standard input"), std::string::npos) << directory.err;
}

// Standard output closed at start ends the run before any file is opened or any request sent;
// --help whose text cannot be written fails; standard input closed is a read error when the
// requests come from it.
TEST_F(Host_process, closed_or_unwritable_standard_streams_fail_the_run_at_once) {
  std::string const log = dir_ + "/closed.log";
  struct Case {
    std::string redirection;
    std::vector<std::string> arguments;
    int exit_status;
    Lines out;
    std::string message_part;  // empty: no message expected
  };
  std::string const closed = "diag-host: standard output is closed: there is nowhere to write the responses";
  Case const cases[] = {
      {">&-", {"--log-file", log, "1001"}, 4, {}, closed},
      {">&-", {"--dlt", "1001"}, 4, {}, closed},
      {">&-", {"1001"}, 4, {}, closed},
      {">&- 2>&-", {"--log-file", log, "1001"}, 4, {}, ""},
      {">&-", {"--help"}, 4, {}, closed},
      {">/dev/full", {"--help"}, 4, {}, "cannot write the help text to standard output: No space left on device"},
      {"<&-", {}, 4, {}, "cannot read standard input after line 0: Bad file descriptor"},
      {"<&-", {"--log-file", log}, 4, {}, "cannot read standard input after line 0: Bad file descriptor"},
      {"<&-", {"1001"}, 0, {"7F 10 11"}, ""},
  };
  for (auto const& c : cases) {
    std::string trace = c.redirection;
    for (auto const& argument : c.arguments) trace += " " + argument;
    SCOPED_TRACE(trace);
    auto const result = host_redirected(c.redirection, no_services, c.arguments);
    ASSERT_FALSE(result.timed_out);
    EXPECT_EQ(result.exit_status, c.exit_status) << result.err;
    EXPECT_EQ(lines_of(result.out), c.out);
    if (c.message_part.empty()) {
      EXPECT_TRUE(result.err.empty()) << result.err;
    } else {
      EXPECT_EQ(occurrences(result.err, c.message_part), 1u) << result.err;
    }
    if (c.redirection.rfind(">&-", 0) == 0) {
      // Nothing was opened in descriptor 1's place: the log file never came to exist.
      EXPECT_NE(::access(log.c_str(), F_OK), 0) << "the log file was created";
    }
    std::remove(log.c_str());
  }
}

// With standard error closed, diag-host's messages, the wire lines, the log records meant for
// standard error and libdlt's own lines are dropped: standard output carries the responses alone
// and the exit status is the one the run has with standard error open.
TEST_F(Host_process, closed_standard_error_drops_everything_but_the_responses) {
  if (!did_served(0x0102)) GTEST_SKIP() << "unit 0x0102 is not built yet";
  std::string const services =
      R"({"services": {")" + did_0102_service + R"(": {"methods": {"Read": {"payload": "AB"}}}}})";
  struct Case {
    std::vector<std::string> arguments;
    int exit_status;
    Lines out;
  };
  std::vector<Case> cases{
      {{"--show-wire", "--log-level", "verbose", "220102", "zz", "1001"}, 1, {"62 01 02 AB", "7F 10 11"}},
      {{"--show-wire", "--instance", "2", "220102"}, 0, {"7F 22 10"}},  // "no service found"
  };
#if !defined(__SANITIZE_THREAD__)
  // libdlt prints its status to standard output, which diag-host sends to standard error. (Left
  // out under ThreadSanitizer, as in log_sinks_leave_standard_output_to_the_responses.)
  cases.push_back({{"--dlt", "1001"}, 0, {"7F 10 11"}});
#endif
  for (auto const& c : cases) {
    SCOPED_TRACE(c.arguments.back());
    auto const result = host_redirected("2>&-", services, c.arguments);
    ASSERT_FALSE(result.timed_out);
    EXPECT_EQ(result.exit_status, c.exit_status);
    EXPECT_EQ(lines_of(result.out), c.out);
    EXPECT_TRUE(result.err.empty()) << result.err;
  }
}

// A log file that refuses a write stops the requests at once: none is sent after the refused
// record, the answer of the request already sent is printed, and the run fails.
TEST_F(Host_process, a_log_file_refusing_writes_stops_the_requests) {
  if (!did_served(0x0102)) GTEST_SKIP() << "unit 0x0102 is not built yet";
  // Code 3 is no valid answer: the Read's answer is logged as an error, at the default level.
  std::string const services =
      R"({"services": {")" + did_0102_service + R"(": {"methods": {"Read": {"code": 3}}}}})";
  std::string const read_sent = "wire: " + did_0102_service + " method 1 (Read) request 00 00 00 00";
  struct Case {
    std::string what;
    std::vector<std::string> arguments;
    std::string input;
    Lines out;
    std::size_t reads_sent;
  };
  Case const cases[] = {
      {"refused during discovery", {"--log-level", "verbose", "220102", "1001"}, "", {}, 0},
      {"refused during the first request", {"220102", "220102", "1001"}, "", {"7F 22 10"}, 1},
      {"requests from standard input", {}, "220102\n220102\n1001\n", {"7F 22 10"}, 1},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> arguments{"--log-file", "/dev/full", "--show-wire"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    auto const result = host(services, arguments, c.input);
    ASSERT_FALSE(result.timed_out);
    EXPECT_EQ(result.exit_status, 4) << result.err;
    EXPECT_EQ(lines_of(result.out), c.out);
    auto const wire = wire_lines(result.err);
    EXPECT_EQ(static_cast<std::size_t>(std::count(wire.begin(), wire.end(), read_sent)), c.reads_sent) << result.err;
    EXPECT_EQ(occurrences(result.err, "diag-host: cannot write the log file '/dev/full': No space left on device; "
                                      "no further requests are read"),
              1u)
        << result.err;
  }
}

TEST_F(Host_process, refuses_a_library_whose_tables_are_null) {
  auto const result = host(no_services, {"--library", DIAG_HOST_NULL_TABLE_LIBRARY, "22F190"});
  ASSERT_FALSE(result.timed_out);
  EXPECT_EQ(result.exit_status, 2) << result.err;
  EXPECT_TRUE(result.out.empty()) << result.out;
  EXPECT_NE(result.err.find("get_did_info reports 3 entries but no table"), std::string::npos) << result.err;
}

// Echoed request text is shown safely: control characters escaped, long text cut with its
// length, and the line number when the requests come from standard input.
TEST_F(Host_process, echoes_rejected_text_sanitized_with_its_line_number) {
  std::string const long_text = "22" + std::string(300, 'z');
  auto const result = host(no_services, {}, "1001\n\x01\x1b[31mzz\n\n" + long_text + "\n");
  ASSERT_FALSE(result.timed_out);
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_EQ(lines_of(result.out), (Lines{"7F 10 11"}));
  EXPECT_NE(result.err.find("line 2: invalid request '\\x01\\x1B[31mzz': byte 0x01 at position 1"),
            std::string::npos)
      << result.err;
  EXPECT_EQ(result.err.find('\x1b'), std::string::npos);
  EXPECT_NE(result.err.find("line 4: invalid request '22zzzz"), std::string::npos) << result.err;
  EXPECT_NE(result.err.find("... (302 characters)'"), std::string::npos) << result.err;
  EXPECT_EQ(result.err.find(std::string(100, 'z')), std::string::npos) << result.err;

  auto const argument = host(no_services, {"zz\t"});
  EXPECT_NE(argument.err.find("diag-host: invalid request 'zz\\t'"), std::string::npos) << argument.err;
}

TEST_F(Host_process, help_gives_every_exit_status) {
  auto const result = run_process({DIAG_HOST_PATH, "--help"});
  ASSERT_FALSE(result.timed_out);
  for (char const* part : {"0 every request", "1 some REQUEST", "2 bad option", "3 an extension", "4 a response"}) {
    EXPECT_NE(result.out.find(part), std::string::npos) << part << "\n" << result.out;
  }
}

// The following need the units of DID 0x0102 and RID 0x0366.

// A request to an identifier whose service is not found is told once per identifier on
// standard error, naming the discovery name and the instance; never in the incident log.
TEST_F(Host_process, says_once_per_identifier_when_its_service_is_not_found) {
  if (!did_served(0x0102) || !rid_served(0x0366)) GTEST_SKIP() << "units 0x0102 and 0x0366 are not built yet";
  std::string const services = R"({"services": {")" + did_0102_service + R"(": {}, ")" + rid_0366_service + R"(": {}}})";
  std::string const log = dir_ + "/host.log";
  files_.push_back(log);
  auto const result =
      host(services, {"--instance", "2", "--log-file", log, "--log-level", "verbose", "220102", "220102", "31020366"});
  ASSERT_FALSE(result.timed_out);
  EXPECT_EQ(result.exit_status, 0) << result.err;
  EXPECT_EQ(lines_of(result.out), (Lines{"7F 22 10", "7F 22 10", "7F 31 10"}));
  EXPECT_EQ(occurrences(result.err, "DID 0x0102: no service found"), 1u) << result.err;
  EXPECT_EQ(occurrences(result.err, "'" + did_0102_service + "' on instance '2'"), 1u) << result.err;
  EXPECT_EQ(occurrences(result.err, "RID 0x0366: no service found"), 1u) << result.err;
  std::ifstream in(log);
  std::string const text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text.find("no service found"), std::string::npos);
  EXPECT_EQ(text.find("diag-host"), std::string::npos);

  auto const found = host(services, {"220102"});
  EXPECT_EQ(found.err.find("no service found"), std::string::npos) << found.err;
}

// At exit the host waits about one second for answers still due, saying so; an answer that
// arrives in that time is handled and logged, one scripted far later is discarded, and a call
// never answered still shows on the wire.
TEST_F(Host_process, exit_waits_briefly_and_shows_every_call_on_the_wire) {
  if (!did_served(0x0102) || !rid_served(0x0366)) GTEST_SKIP() << "units 0x0102 and 0x0366 are not built yet";
  std::string const services = R"({"services": {")" + did_0102_service +
                               R"(": {"methods": {"Read": {"payload": "AB", "delay_ms": 400}, "Cancel": {"silent": true}}},
      ")" + rid_0366_service + R"(": {"methods": {"Stop": {"delay_ms": 600000}, "Cancel": {"drop": true}}}}})";
  std::string const log = dir_ + "/host.log";
  files_.push_back(log);
  auto const started = std::chrono::steady_clock::now();
  auto const result = host(services, {"--timeout-ms", "100", "--show-wire", "--log-file", log, "--log-level", "debug",
                                      "220102", "31020366"});
  auto const took = std::chrono::steady_clock::now() - started;
  ASSERT_FALSE(result.timed_out);
  EXPECT_EQ(result.exit_status, 0) << result.err;
  EXPECT_EQ(lines_of(result.out), (Lines{"7F 22 10", "7F 31 10"}));
  EXPECT_LT(took, std::chrono::seconds(20));

  // The Read's answer is due 400 ms after it was sent: usually still awaited at exit, but a slow
  // machine may see it before.
  std::string waiting_line;
  for (auto const& line : lines_of(result.err)) {
    if (line.rfind("diag-host: waiting up to 1000 ms for ", 0) == 0) waiting_line = line;
  }
  EXPECT_NE(waiting_line.find(rid_0366_service + " method 3 (Stop)"), std::string::npos) << result.err;
  // The DID's Cancel is silent, so never due; the RID's dropped Cancel may still be on its way.
  EXPECT_EQ(waiting_line.find(did_0102_service + " method 0 (Cancel)"), std::string::npos) << waiting_line;
  EXPECT_NE(result.err.find("diag-host: gave up waiting for 1 answer: " + rid_0366_service + " method 3 (Stop)"),
            std::string::npos)
      << result.err;

  auto const wire = wire_lines(result.err);
  std::string const did_read = "wire: " + did_0102_service + " method 1 (Read)";
  std::string const did_cancel = "wire: " + did_0102_service + " method 0 (Cancel)";
  std::string const rid_stop = "wire: " + rid_0366_service + " method 3 (Stop)";
  std::string const rid_cancel = "wire: " + rid_0366_service + " method 0 (Cancel)";
  Lines const sent_in_order{did_read + " request 00 00 00 00", did_cancel + " request 00 00 00 00",
                            rid_stop + " request 00 00 00 00", rid_cancel + " request 00 00 00 00"};
  for (std::size_t i = 0; i < sent_in_order.size(); ++i) {
    ASSERT_LT(position(wire, sent_in_order[i]), wire.size()) << sent_in_order[i] << "\n" << result.err;
    if (i > 0) {
      EXPECT_LT(position(wire, sent_in_order[i - 1]), position(wire, sent_in_order[i])) << result.err;
    }
  }
  EXPECT_GT(position(wire, did_read + " -> code 00 response AB"), position(wire, did_read + " request 00 00 00 00"));
  EXPECT_LT(position(wire, did_read + " -> code 00 response AB"), wire.size()) << result.err;
  EXPECT_LT(position(wire, did_cancel + " -> no answer before exit"), wire.size()) << result.err;
  EXPECT_LT(position(wire, rid_stop + " -> no answer before exit"), wire.size()) << result.err;
  EXPECT_LT(position(wire, rid_cancel + " -> dropped"), wire.size()) << result.err;
  EXPECT_EQ(wire.size(), 8u) << result.err;

  // The late answer was handled by the extension's callback and logged.
  std::ifstream in(log);
  std::string const text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("Method_call_response_rx"), std::string::npos) << text;
  EXPECT_EQ(text.find("diag-host"), std::string::npos) << text;
}

// Calls cut off by the exit are shown in the order they were sent, whatever the order in which
// the services are withdrawn (by discovery name) or their releases run. The requests go to the
// services in the reverse order of their names.
TEST_F(Host_process, calls_cut_off_by_the_exit_show_in_the_order_sent) {
  if (!did_served(0x0102) || !did_served(0xF190) || !rid_served(0x0366)) {
    GTEST_SKIP() << "units 0x0102, 0xF190 and 0x0366 are not built yet";
  }
  std::string const did_f190_service = "quorvel::services::diag::d_f190::DataIdentifier_VehicleIdentificationNumber";
  std::string const silent = R"({"silent": true})";
  std::string services = R"({"services": {)";
  for (auto const& [name, method] : {std::pair{did_0102_service, "Read"}, std::pair{did_f190_service, "Read"},
                                     std::pair{rid_0366_service, "Stop"}}) {
    if (name != did_0102_service) services += ", ";
    services += "\"" + name + R"(": {"methods": {")" + method + "\": " + silent + R"(, "Cancel": )" + silent + "}}";
  }
  services += "}}";
  auto const result = host(services, {"--timeout-ms", "100", "--show-wire", "31020366", "22F190", "220102"});
  ASSERT_FALSE(result.timed_out);
  EXPECT_EQ(result.exit_status, 0) << result.err;
  EXPECT_EQ(lines_of(result.out), (Lines{"7F 31 10", "7F 22 10", "7F 22 10"}));

  std::string const cut_off_end = " -> no answer before exit";
  Lines cut_off;
  for (auto const& line : wire_lines(result.err)) {
    if (line.size() > cut_off_end.size() &&
        line.compare(line.size() - cut_off_end.size(), cut_off_end.size(), cut_off_end) == 0) {
      cut_off.push_back(line);
    }
  }
  auto const line = [](std::string const& service, char const* method) {
    return "wire: " + service + " method " + method + " -> no answer before exit";
  };
  EXPECT_EQ(cut_off, (Lines{line(rid_0366_service, "3 (Stop)"), line(rid_0366_service, "0 (Cancel)"),
                            line(did_f190_service, "1 (Read)"), line(did_f190_service, "0 (Cancel)"),
                            line(did_0102_service, "1 (Read)"), line(did_0102_service, "0 (Cancel)")}))
      << result.err;
}

}  // namespace
