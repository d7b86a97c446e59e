// ara::log front end, its sinks, the binding's process-wide logger and the DLT sink, the last
// one end to end through a private dlt-daemon.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "ara/com/logger.h"
#include "ara/log/logger.h"
#include "foundation/extension.h"
#include "frame/entry_points.h"
#include "logging/dlt_target.h"
#include "platform/log_dlt_daemon.h"
#include "standin/log_control.h"
#include "standin/world.h"
#include "support/watchdog.h"

namespace {

using ara::log::Logger;
using ara::log::LogLevel;
using ara::log::LogStream;
using standin::log::Capture_sink;
using standin::log::Dlt_sink;
using standin::log::Scoped_capture;
using standin::log::Sink;
using standin::log::Stream_sink;
using namespace std::chrono_literals;

void log_text(Logger const& logger, LogLevel level, char const* text) {
  LogStream stream(level, logger);
  stream << text;
}

// Every test leaves the process's threshold and sinks as it found them.
class Log : public ::testing::Test {
 protected:
  Scoped_capture restore_{standin::log::threshold()};
};

// Sets an environment variable for the scope, then restores the previous value.
class Scoped_env {
 public:
  Scoped_env(char const* name, std::string const& value) : name_(name) {
    if (char const* old = std::getenv(name)) old_ = old;
    ::setenv(name, value.c_str(), 1);
  }
  ~Scoped_env() {
    if (old_) {
      ::setenv(name_.c_str(), old_->c_str(), 1);
    } else {
      ::unsetenv(name_.c_str());
    }
  }

 private:
  std::string name_;
  std::optional<std::string> old_;
};

// A fresh directory, removed with its contents at the end of the scope.
class Temp_dir {
 public:
  Temp_dir() {
    char name[] = "/tmp/standin_log_XXXXXX";
    if (::mkdtemp(name) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = name;
  }
  ~Temp_dir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  std::string const& path() const { return path_; }

 private:
  std::string path_;
};

long long elapsed_ms(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - since).count();
}

std::vector<std::string> read_lines(std::string const& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Started with kExit_child_env set, this program is the child of the DLT exit tests: it installs
// a DLT sink, writes the variable's value at Info and exits with the sink still installed,
// before any test runs.
constexpr char kExit_child_env[] = "STANDIN_LOG_TEST_EXIT_CHILD";

bool const exit_child = [] {
  char const* text = std::getenv(kExit_child_env);
  if (text == nullptr) return false;
  try {
    standin::log::clear_sinks();
    standin::log::add_sink(std::make_shared<Dlt_sink>("KTST", "KXIT"));
    standin::log::set_threshold(LogLevel::kInfo);
    Logger const logger("E2E", "");
    log_text(logger, LogLevel::kInfo, text);
  } catch (std::exception const& e) {
    std::fprintf(stderr, "exit child failed: %s\n", e.what());
    std::exit(2);
  }
  std::exit(0);
}();

// ---------------------------------------------------------------------------------------------
// Threshold and level check

struct Level_case {
  LogLevel threshold;
  LogLevel level;
  bool written;
};

class Log_threshold : public Log, public ::testing::WithParamInterface<Level_case> {};

TEST_P(Log_threshold, decides_both_the_level_check_and_the_delivery) {
  auto const c = GetParam();
  Scoped_capture capture(c.threshold);
  Logger const logger("THR", "threshold");
  EXPECT_EQ(logger.IsLogEnabled(c.level), c.written);
  log_text(logger, c.level, "message");
  EXPECT_EQ(capture.sink().lines().size(), c.written ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Log_threshold,
    ::testing::Values(
        Level_case{LogLevel::kWarn, LogLevel::kFatal, true}, Level_case{LogLevel::kWarn, LogLevel::kError, true},
        Level_case{LogLevel::kWarn, LogLevel::kWarn, true}, Level_case{LogLevel::kWarn, LogLevel::kInfo, false},
        Level_case{LogLevel::kWarn, LogLevel::kVerbose, false}, Level_case{LogLevel::kWarn, LogLevel::kOff, false},
        Level_case{LogLevel::kFatal, LogLevel::kFatal, true}, Level_case{LogLevel::kFatal, LogLevel::kError, false},
        Level_case{LogLevel::kOff, LogLevel::kFatal, false}, Level_case{LogLevel::kOff, LogLevel::kOff, false},
        Level_case{LogLevel::kVerbose, LogLevel::kVerbose, true}, Level_case{LogLevel::kVerbose, LogLevel::kOff, false},
        Level_case{LogLevel::kVerbose, static_cast<LogLevel>(7), false}));

// The child process runs this test again from the start, so it sees the untouched default.
TEST(Log_default, threshold_is_warn_in_a_fresh_process) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        Logger const logger("DEF", "");
        bool const ok = standin::log::threshold() == LogLevel::kWarn && logger.IsLogEnabled(LogLevel::kWarn) &&
                        !logger.IsLogEnabled(LogLevel::kInfo);
        std::_Exit(ok ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

// ---------------------------------------------------------------------------------------------
// Streams and sinks

class Throwing_sink : public Sink {
 public:
  void write(LogLevel, std::string const&, std::string const&) override { throw std::runtime_error("sink failed"); }
};

TEST_F(Log, every_sink_receives_level_context_and_text) {
  auto first = std::make_shared<Capture_sink>();
  auto second = std::make_shared<Capture_sink>();
  standin::log::clear_sinks();
  standin::log::add_sink(first);
  standin::log::add_sink(nullptr);                            // ignored
  standin::log::add_sink(std::make_shared<Throwing_sink>());  // must not stop the others
  standin::log::add_sink(second);
  standin::log::set_threshold(LogLevel::kVerbose);

  Logger const logger("CTXA", "a context");
  {
    LogStream stream(LogLevel::kInfo, logger);
    stream << "one" << nullptr << " two";
  }
  { LogStream empty(LogLevel::kError, logger); }

  for (auto const& sink : {first, second}) {
    auto const lines = sink->lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].level, LogLevel::kInfo);
    EXPECT_EQ(lines[0].context_id, "CTXA");
    EXPECT_EQ(lines[0].text, "one two");
    EXPECT_EQ(lines[1].level, LogLevel::kError);
    EXPECT_EQ(lines[1].text, "");
  }
}

TEST_F(Log, scoped_capture_installs_only_its_sink_and_restores_the_previous_state) {
  auto outer = std::make_shared<Capture_sink>();
  standin::log::clear_sinks();
  standin::log::add_sink(outer);
  standin::log::set_threshold(LogLevel::kError);
  Logger const logger("SCP", "");
  {
    Scoped_capture capture(LogLevel::kDebug);
    EXPECT_EQ(standin::log::threshold(), LogLevel::kDebug);
    auto const installed = standin::log::sinks();
    ASSERT_EQ(installed.size(), 1u);
    EXPECT_EQ(installed[0].get(), &capture.sink());
    {
      Scoped_capture nested(LogLevel::kFatal);
      log_text(logger, LogLevel::kError, "filtered by the nested threshold");
      EXPECT_TRUE(nested.sink().lines().empty());
    }
    EXPECT_EQ(standin::log::threshold(), LogLevel::kDebug);
    log_text(logger, LogLevel::kDebug, "captured");
    EXPECT_EQ(capture.sink().texts(), std::vector<std::string>{"captured"});
  }
  EXPECT_EQ(standin::log::threshold(), LogLevel::kError);
  auto const restored = standin::log::sinks();
  ASSERT_EQ(restored.size(), 1u);
  EXPECT_EQ(restored[0], outer);
  log_text(logger, LogLevel::kError, "back outside");
  EXPECT_EQ(outer->texts(), std::vector<std::string>{"back outside"});
}

// A sink counting its messages, installed and read while other threads log.
class Counting_sink : public Sink {
 public:
  void write(LogLevel, std::string const&, std::string const&) override { count.fetch_add(1); }
  std::atomic<int> count{0};
};

TEST_F(Log, concurrent_messages_arrive_whole_and_exactly_once) {
  constexpr int kThreads = 8;
  constexpr int kMessages = 400;
  Scoped_capture capture(LogLevel::kInfo);
  auto counting = std::make_shared<Counting_sink>();

  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t] {
      Logger const logger("T" + std::to_string(t), "");
      for (int m = 0; m < kMessages; ++m) {
        LogStream stream(LogLevel::kInfo, logger);
        stream << "thread " << std::to_string(t).c_str() << " message " << std::to_string(m).c_str();
      }
    });
  }
  // Changes to the sink list race with the writers: each message goes to the sinks installed
  // when it is written, and no message is lost or torn.
  threads.emplace_back([counting] {
    standin::log::add_sink(counting);
    for (int i = 0; i < 100; ++i) (void)standin::log::sinks();
  });
  for (auto& thread : threads) thread.join();

  auto const lines = capture.sink().lines();
  ASSERT_EQ(lines.size(), static_cast<std::size_t>(kThreads * kMessages));
  std::set<std::string> seen;
  for (auto const& line : lines) {
    std::string const expected_context = "T" + line.text.substr(7, line.text.find(' ', 7) - 7);
    EXPECT_EQ(line.context_id, expected_context) << line.text;
    seen.insert(line.text);
  }
  EXPECT_EQ(seen.size(), lines.size());
  EXPECT_LE(counting->count.load(), kThreads * kMessages);
}

TEST_F(Log, stream_sink_appends_one_line_per_message_to_a_file) {
  Temp_dir dir;
  auto const path = dir.path() + "/log.txt";
  { std::ofstream(path) << "earlier content\n"; }
  standin::log::clear_sinks();
  standin::log::add_sink(std::make_shared<Stream_sink>(path));
  standin::log::set_threshold(LogLevel::kVerbose);

  Logger const logger("FILE", "");
  struct Row {
    LogLevel level;
    char const* text;
    char const* line;
  };
  Row const rows[] = {
      {LogLevel::kFatal, "f", "FATAL FILE f"},
      {LogLevel::kError, "{\"1_incident\":{}}", "ERROR FILE {\"1_incident\":{}}"},
      {LogLevel::kWarn, "w", "WARN FILE w"},
      {LogLevel::kInfo, "two\nlines\r", "INFO FILE two\\nlines\\r"},
      {LogLevel::kDebug, "d", "DEBUG FILE d"},
      {LogLevel::kVerbose, "", "VERBOSE FILE "},
  };
  for (auto const& row : rows) log_text(logger, row.level, row.text);

  std::vector<std::string> expected{"earlier content"};
  for (auto const& row : rows) expected.emplace_back(row.line);
  EXPECT_EQ(read_lines(path), expected);
}

TEST_F(Log, stream_sink_lines_of_concurrent_writers_never_interleave) {
  Temp_dir dir;
  auto const path = dir.path() + "/log.txt";
  standin::log::clear_sinks();
  standin::log::add_sink(std::make_shared<Stream_sink>(path));
  standin::log::set_threshold(LogLevel::kInfo);

  constexpr int kThreads = 4;
  constexpr int kMessages = 200;
  std::string const long_text(3000, 'x');  // larger than a pipe's atomic write
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t, &long_text] {
      Logger const logger("W" + std::to_string(t), "");
      for (int m = 0; m < kMessages; ++m) log_text(logger, LogLevel::kInfo, long_text.c_str());
    });
  }
  for (auto& thread : threads) thread.join();

  auto const lines = read_lines(path);
  ASSERT_EQ(lines.size(), static_cast<std::size_t>(kThreads * kMessages));
  for (auto const& line : lines) {
    bool const whole = line.size() == 8 + long_text.size() && line.compare(0, 6, "INFO W") == 0 && line[6] >= '0' &&
                       line[6] < '0' + kThreads && line[7] == ' ' && line.compare(8, std::string::npos, long_text) == 0;
    ASSERT_TRUE(whole) << line.substr(0, 80);
  }
}

TEST_F(Log, stream_sink_reports_a_file_it_cannot_open) {
  EXPECT_THROW(Stream_sink("/nonexistent-dir/for/sure/log.txt"), std::runtime_error);
}

TEST(Log_fallback, without_sinks_messages_go_to_standard_error) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        standin::log::clear_sinks();
        standin::log::set_threshold(LogLevel::kInfo);
        Logger const logger("FALL", "");
        log_text(logger, LogLevel::kInfo, "to standard error");
        log_text(logger, LogLevel::kDebug, "below the threshold");
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(0), "^INFO FALL to standard error\n$");
}

// ---------------------------------------------------------------------------------------------
// The binding's process-wide logger

TEST_F(Log, com_logger_is_one_target_over_the_COM_context) {
  auto& logger = ara::com::logger();
  EXPECT_EQ(&logger, &ara::com::logger());
  auto& target = logger.target();

  Scoped_capture capture(LogLevel::kInfo);
  EXPECT_TRUE(target.is_log_enabled(LogLevel::kInfo));
  EXPECT_FALSE(target.is_log_enabled(LogLevel::kDebug));
  target.trace_impl("{\"1_incident\":1}", LogLevel::kError);
  target.trace_impl("filtered", LogLevel::kDebug);

  auto const lines = capture.sink().lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].level, LogLevel::kError);
  EXPECT_EQ(lines[0].context_id, "COM");
  EXPECT_EQ(lines[0].text, "{\"1_incident\":1}");
}

// Logs from the destructor of a static object that was created before the logger.
struct Logs_at_exit {
  ~Logs_at_exit() { ara::com::logger().target().trace_impl("logged during exit", LogLevel::kError); }
};

TEST(Log_exit, com_logger_works_while_static_objects_are_destroyed) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        static Logs_at_exit at_exit;
        standin::log::clear_sinks();
        standin::log::add_sink(std::make_shared<Stream_sink>());
        standin::log::set_threshold(LogLevel::kError);
        ara::com::logger().target().trace_impl("logged before exit", LogLevel::kError);
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "ERROR COM logged before exit\n(.*\n)*ERROR COM logged during exit\n");
}

// ---------------------------------------------------------------------------------------------
// DLT sink

// With DLT_PIPE_DIR pointing at an empty directory libdlt finds no daemon, whether or not the
// machine runs one.
class Dlt_without_daemon : public Log {
 protected:
  // Sinks go before their pipe directory does, so that libdlt does not recreate it.
  void TearDown() override { standin::log::clear_sinks(); }

  Temp_dir pipes_;
  Scoped_env pipe_dir_{"DLT_PIPE_DIR", pipes_.path()};
};

TEST_F(Dlt_without_daemon, rejects_identifiers_dlt_cannot_carry) {
  struct Ids {
    char const* application;
    char const* context;
  };
  for (auto const ids :
       {Ids{"", "CTX"}, Ids{"APPID", "CTX"}, Ids{"AP P", "CTX"}, Ids{"APP", ""}, Ids{"APP", "CTX12"},
        // bytes above 0x7F: negative where char is signed (x86-64), large where not (AArch64)
        Ids{"A\xC3\xA4", "CTX"}, Ids{"APP", "C\xFF"}}) {
    EXPECT_THROW(Dlt_sink(ids.application, ids.context), std::invalid_argument)
        << ids.application << "/" << ids.context;
  }
}

TEST_F(Dlt_without_daemon, sinks_share_one_application_with_a_context_each) {
  Dlt_sink first("KAPP", "CT1");
  Dlt_sink second("KAPP", "CT2");
  EXPECT_THROW(Dlt_sink("OTHR", "CT3"), std::invalid_argument);  // one application per process
  EXPECT_THROW(Dlt_sink("KAPP", "CT1"), std::invalid_argument);  // context already taken
}

TEST_F(Dlt_without_daemon, writing_does_not_wait_for_a_daemon) {
  auto sink = std::make_shared<Dlt_sink>("KAPP", "CTX");
  standin::log::clear_sinks();
  standin::log::add_sink(sink);
  standin::log::set_threshold(LogLevel::kVerbose);
  Logger const logger("NODA", "");
  auto const start = std::chrono::steady_clock::now();
  for (int i = 0; i < 20000; ++i) log_text(logger, LogLevel::kInfo, "no daemon is listening");
  EXPECT_LT(elapsed_ms(start), 5000);
}

// libdlt tries to hand buffered messages to a daemon at exit, by default for seconds; a short
// program with a DLT sink and no daemon must still end promptly.
TEST(Dlt_exit, a_program_without_daemon_ends_promptly) {
  Temp_dir pipes;
  Scoped_env pipe_dir("DLT_PIPE_DIR", pipes.path());
  auto const start = std::chrono::steady_clock::now();
  EXPECT_EQ(standin_test::run_self({std::string(kExit_child_env) + "=buffered while no daemon runs"}, 15s), 0);
  EXPECT_LT(elapsed_ms(start), 8000);  // libdlt's own limit is 10 s
}

// A record written through ara::log reaches a running dlt-daemon with the sink's application
// and context ids, the mapped level and the text as its payload.
TEST_F(Log, dlt_sink_delivers_records_to_a_running_daemon) {
  std::string why;
  auto daemon = standin_test::Dlt_daemon_run::start(why);
  if (!daemon) GTEST_SKIP() << "no DLT daemon for this test: " << why;

  Scoped_env pipe_dir("DLT_PIPE_DIR", daemon->ipc_dir());
  Scoped_env port("DLT_DAEMON_TCP_PORT", std::to_string(daemon->port()));
  std::string const tag = "pid" + std::to_string(::getpid());
  std::string const error_text = "{\"1_incident\":{\"1_id\":\"Method_call_request_err\"},\"tag\":\"" + tag + "\"}";
  std::string const debug_text = "debug record " + tag + " \xC3\xA4";
  {
    Scoped_capture capture(LogLevel::kVerbose);
    standin::log::add_sink(std::make_shared<Dlt_sink>("KTST", "KCTX"));
    Logger const logger("E2E", "");
    log_text(logger, LogLevel::kError, error_text.c_str());
    log_text(logger, LogLevel::kDebug, debug_text.c_str());
    log_text(logger, LogLevel::kFatal, std::string(3000, 'L').c_str());  // longer than libdlt's default buffer
    EXPECT_TRUE(daemon->wait_for_received(debug_text, 4s)) << "received:\n"
                                                           << daemon->received() << "\ndaemon:\n"
                                                           << daemon->daemon_log();
  }  // the DLT sink is removed here, before the daemon stops

  std::istringstream received(daemon->received());
  std::string error_line;
  std::string debug_line;
  std::string long_line;
  for (std::string line; std::getline(received, line);) {
    if (line.find(error_text) != std::string::npos) error_line = line;
    if (line.find(debug_text) != std::string::npos) debug_line = line;
    if (line.find("LLLLLLLLLL") != std::string::npos) long_line = line;
  }
  EXPECT_NE(error_line.find("KTST KCTX log error"), std::string::npos) << error_line;
  EXPECT_NE(debug_line.find("KTST KCTX log debug"), std::string::npos) << debug_line;
  EXPECT_NE(long_line.find("KTST KCTX log fatal"), std::string::npos) << long_line.substr(0, 200);
  EXPECT_NE(long_line.find("[" + std::string(3000, 'L') + "]"), std::string::npos) << long_line.size();

  // A program that ends with the sink still installed: what it queued just before exit still
  // reaches the daemon, and the program ends promptly. The child is this program started afresh
  // (see exit_child above); it finds the daemon through the DLT_PIPE_DIR set above.
  std::string const exit_text = "written just before exit " + tag;
  auto const start = std::chrono::steady_clock::now();
  EXPECT_EQ(standin_test::run_self({std::string(kExit_child_env) + "=" + exit_text}, 9s), 0);
  EXPECT_LT(elapsed_ms(start), 8000);
  EXPECT_TRUE(daemon->wait_for_received(exit_text, 3s)) << daemon->received();
}

// The incident record of a long value reaches the daemon whole: a read of a 3,000-byte vector
// DID renders to about 11 KB of JSON, far beyond libdlt's default message buffer. A buffer size
// the user chose is kept: with 2000 bytes the same record arrives cut.
TEST_F(Log, dlt_sink_delivers_a_long_incident_record_whole) {
#if defined(__SANITIZE_THREAD__)
  // This test registers with libdlt twice in one process (the second time with another
  // message buffer length). libdlt hands its message-queue mutex from one thread to another,
  // which ThreadSanitizer's runtime does not model, and re-registering under it has been seen
  // to stall; the test runs in the plain and AddressSanitizer builds.
  GTEST_SKIP() << "not run under ThreadSanitizer: libdlt re-registration";
#endif
  diag_test::Watchdog const watchdog("dlt_sink_delivers_a_long_incident_record_whole");
  std::string why;
  auto daemon = standin_test::Dlt_daemon_run::start(why);
  if (!daemon) GTEST_SKIP() << "no DLT daemon for this test: " << why;
  constexpr std::uint16_t vector_did = 0xF19E;
  auto* const probe = construct_extension_did(vector_did);
  if (probe == nullptr) GTEST_SKIP() << "the unit of DID 0xF19E is not built";
  destroy_extension_did(probe);

  Scoped_env pipe_dir("DLT_PIPE_DIR", daemon->ipc_dir());
  Scoped_env port("DLT_DAEMON_TCP_PORT", std::to_string(daemon->port()));
  auto& world = standin::World::instance();
  world.reset();
  auto service = world.offer("quorvel::services::diag::d_f19e::DataIdentifier_ASAMODXFileIdentifier", "1");
  std::vector<std::uint8_t> value(3000);
  for (std::size_t i = 0; i < value.size(); ++i) value[i] = static_cast<std::uint8_t>(i * 7 + 100);
  standin::Reply reply;
  reply.payload = {0x00, 0x00, 0x0B, 0xB8};  // the vector's 4-byte length: 3000
  reply.payload.insert(reply.payload.end(), value.begin(), value.end());
  service->on("Read", reply);

  // Reads the DID once with a DLT sink installed; returns the response record as the capture
  // sink saw it and as dlt-receive stored it.
  auto read_through_dlt = [&](std::string const& context_id) {
    std::pair<std::string, std::string> texts;
    {
      Scoped_capture capture(LogLevel::kDebug);
      standin::log::add_sink(std::make_shared<Dlt_sink>("KTST", context_id));
      auto* const extension = construct_extension_did(vector_did);
      extension->start_find_service("1");
      EXPECT_TRUE(world.wait_idle());
      kesto::dm::foundation::extension::Bytes response;
      EXPECT_EQ(extension->read({}, response), 0);
      EXPECT_EQ(response, value);
      extension->stop_find_service();
      destroy_extension_did(extension);
      for (auto const& text : capture.sink().texts()) {
        if (text.find("Method_call_response_rx") != std::string::npos) texts.first = text;
      }
      EXPECT_GT(texts.first.size(), 10000u);
      // Records reach the daemon in order: once a record written after it is there, so is the
      // response's.
      std::string const marker = "read done " + context_id;
      log_text(Logger("E2E", ""), LogLevel::kInfo, marker.c_str());
      EXPECT_TRUE(daemon->wait_for_received(marker, 4s)) << daemon->daemon_log();
    }
    std::istringstream received(daemon->received());
    for (std::string line; std::getline(received, line);) {
      if (line.find("KTST " + context_id + " log debug") != std::string::npos &&
          line.find("Method_call_response_rx") != std::string::npos) {
        texts.second = line;
      }
    }
    return texts;
  };

  auto const whole = read_through_dlt("KWHL");
  EXPECT_NE(whole.second.find("[" + whole.first + "]"), std::string::npos)
      << "sent " << whole.first.size() << " bytes, received line of " << whole.second.size();

  {
    Scoped_env chosen("DLT_LOG_MSG_BUF_LEN", "2000");
    auto const cut = read_through_dlt("KCUT");
    EXPECT_FALSE(cut.second.empty());
    EXPECT_EQ(cut.second.find("[" + cut.first + "]"), std::string::npos);
    EXPECT_LT(cut.second.size(), 2200u);
  }
  world.reset();
  EXPECT_TRUE(world.wait_idle());
}

}  // namespace
