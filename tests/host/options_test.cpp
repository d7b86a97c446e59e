/*
 * Checks parse_options, which turns a list of argument strings into either a filled options value
 * or an error message, and usage, which renders the help text. Each test passes a vector of
 * strings and then reads parsed.options when it holds a value, or parsed.error when it does not.
 * The error is streamed into the ASSERTs so that a failed parse shows its reason.
 */
#include "host/options.h"

#include <gtest/gtest.h>

namespace diag_host {
namespace {

TEST(Options, defaults) {
  // An empty argument list is a valid command line, not an error.
  auto const parsed = parse_options({});
  ASSERT_TRUE(parsed.options.has_value()) << parsed.error;
  auto const& o = *parsed.options;
  EXPECT_TRUE(o.library.empty());
  EXPECT_TRUE(o.services.empty());
  EXPECT_EQ(o.instance, "1");
  EXPECT_EQ(o.log_level, ara::log::LogLevel::kWarn);
  EXPECT_TRUE(o.log_file.empty());
  EXPECT_FALSE(o.dlt);
  EXPECT_EQ(o.timeout_ms, 5000);
  EXPECT_FALSE(o.show_wire);
  EXPECT_FALSE(o.help);
  EXPECT_TRUE(o.requests.empty());
}

TEST(Options, every_option_in_both_spellings_and_requests_in_order) {
  // Mixes the separate-value form ("--library /l.so") with the joined form ("--services=/s.json")
  // and places requests between options, so requests are collected wherever they appear. After
  // "--", even a word that looks like an option is taken as a request.
  auto const parsed = parse_options({"--library", "/l.so", "--services=/s.json", "22F190", "--instance", "2",
                                     "--log-level=verbose", "--log-file", "/tmp/log", "--dlt", "--timeout-ms",
                                     "250", "--show-wire", "31 01 03 66", "--", "--help"});
  ASSERT_TRUE(parsed.options.has_value()) << parsed.error;
  auto const& o = *parsed.options;
  EXPECT_EQ(o.library, "/l.so");
  EXPECT_EQ(o.services, "/s.json");
  EXPECT_EQ(o.instance, "2");
  EXPECT_EQ(o.log_level, ara::log::LogLevel::kVerbose);
  EXPECT_EQ(o.log_file, "/tmp/log");
  EXPECT_TRUE(o.dlt);
  EXPECT_EQ(o.timeout_ms, 250);
  EXPECT_TRUE(o.show_wire);
  EXPECT_FALSE(o.help);  // after "--" it is a request
  // Requests keep their command-line order and their inner spaces, so "31 01 03 66" stays one
  // string.
  EXPECT_EQ(o.requests, (std::vector<std::string>{"22F190", "31 01 03 66", "--help"}));
}

TEST(Options, log_levels) {
  std::pair<char const*, ara::log::LogLevel> const levels[] = {
      {"off", ara::log::LogLevel::kOff},     {"fatal", ara::log::LogLevel::kFatal},
      {"error", ara::log::LogLevel::kError}, {"warn", ara::log::LogLevel::kWarn},
      {"info", ara::log::LogLevel::kInfo},   {"debug", ara::log::LogLevel::kDebug},
      {"verbose", ara::log::LogLevel::kVerbose},
  };
  // Each accepted level name is tried on its own, in the separate-value form.
  for (auto const& [name, level] : levels) {
    auto const parsed = parse_options({"--log-level", name});
    ASSERT_TRUE(parsed.options.has_value()) << name;
    EXPECT_EQ(parsed.options->log_level, level) << name;
  }
}

TEST(Options, rejects_bad_arguments_with_a_message) {
  // Messages are matched as substrings, so the last entries name only the option. The cases tell a
  // missing value ("'--library' needs a value") from an empty one ("--library needs a path"). They
  // also reject "=value" on the flag --dlt, accept only lower-case level names, and refuse
  // timeouts that are zero, negative, suffixed, too large to fit, or just above 86400000.
  std::pair<std::vector<std::string>, char const*> const cases[] = {
      {{"--bogus"}, "unknown option '--bogus'"},
      {{"-x"}, "unknown option '-x'"},
      {{"--dlt=1"}, "unknown option '--dlt=1'"},
      {{"--library"}, "'--library' needs a value"},
      {{"--library="}, "--library needs a path"},
      {{"--services", ""}, "--services needs a file name"},
      {{"--instance="}, "--instance needs an instance id"},
      {{"--log-level", "loud"}, "invalid --log-level 'loud'"},
      {{"--log-level", "WARN"}, "invalid --log-level 'WARN'"},
      {{"--timeout-ms", "0"}, "invalid --timeout-ms '0'"},
      {{"--timeout-ms", "-5"}, "invalid --timeout-ms '-5'"},
      {{"--timeout-ms", "12ms"}, "invalid --timeout-ms '12ms'"},
      {{"--timeout-ms", "99999999999999999999"}, "invalid --timeout-ms"},
      {{"--timeout-ms", "86400001"}, "invalid --timeout-ms"},
      {{"--timeout-ms"}, "'--timeout-ms' needs a value"},
  };
  for (auto const& [arguments, message] : cases) {
    auto const parsed = parse_options(arguments);
    EXPECT_FALSE(parsed.options.has_value()) << arguments.front();
    EXPECT_NE(parsed.error.find(message), std::string::npos) << parsed.error;
  }
}

TEST(Options, usage_documents_every_option_and_the_request_format) {
  // Both paths passed to usage must appear verbatim in the text, along with every option, the two
  // request examples and the negative-response form.
  std::string const text = usage("/the/lib.so", "/the/services.json");
  for (char const* part : {"--library PATH", "--services FILE", "--instance ID",
                           "--log-level off|fatal|error|warn|info|debug|verbose", "--log-file FILE", "--dlt",
                           "--timeout-ms N", "--show-wire", "--help", "REQUEST", "22F190", "31010366010203",
                           "7F <SID> <NRC>", "/the/lib.so", "/the/services.json", "Exit status"}) {
    EXPECT_NE(text.find(part), std::string::npos) << part;
  }
}

}  // namespace
}  // namespace diag_host
