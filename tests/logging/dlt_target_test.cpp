// The Dlt target itself, writing through the platform's ara::log into a capturing sink.
#include <cstdint>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "capture_target.h"
#include "logging/dlt_target.h"
#include "logging/incidents.h"
#include "serialization/record.h"
#include "standin/log_control.h"

namespace {

using ara::log::LogLevel;
using fenra::com::runtime::Instance_id;
using fenra::com::runtime::Service_id;
using fenra::com::runtime::Service_id_literal;
using kesto::com::cpp_binding::Service_info;
using kesto::com::log::target::Dlt;
namespace incidents = kesto::com::cpp_binding::log::incidents;
namespace ara_incidents = ara::com::log::incidents;

// Every incident in these tests is reported for this one service and instance.
Service_info info() { return Service_info{Service_id("svc::Interface"), Instance_id("1")}; }

TEST(Dlt_target, TraceImplMapsLevelsOutsideFatalToVerboseToDebug) {
  struct Case {
    unsigned given;
    LogLevel written;
  };
  // Raw values inside the fatal-to-verbose range keep their level, as 1, 2 and 6 show. 0 and
  // values beyond verbose, here 7 and 255, are written at kDebug.
  std::vector<Case> const cases = {{0, LogLevel::kDebug}, {1, LogLevel::kFatal},   {2, LogLevel::kError},
                                   {5, LogLevel::kDebug}, {6, LogLevel::kVerbose}, {7, LogLevel::kDebug},
                                   {255, LogLevel::kDebug}};
  for (auto const& c : cases) {
    SCOPED_TRACE(c.given);
    // A fresh capture and target per case keeps each case's single line separate.
    standin::log::Scoped_capture capture;
    Dlt target(logging_test::test_logger());
    target.trace_impl("line", static_cast<LogLevel>(c.given));
    auto const lines = capture.sink().lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines.front().level, c.written);
    EXPECT_EQ(lines.front().text, "line");
  }
}

TEST(Dlt_target, TraceImplWritesNoEmptyText) {
  standin::log::Scoped_capture capture;
  Dlt target(logging_test::test_logger());
  // An empty text is not written at all, even at kError.
  target.trace_impl("", LogLevel::kError);
  EXPECT_TRUE(capture.sink().lines().empty());
}

TEST(Dlt_target, LevelCheckAsksTheLogger) {
  // The capture threshold is kInfo, and is_log_enabled answers from that threshold.
  standin::log::Scoped_capture capture(LogLevel::kInfo);
  Dlt target(logging_test::test_logger());
  EXPECT_TRUE(target.is_log_enabled(LogLevel::kInfo));
  EXPECT_FALSE(target.is_log_enabled(LogLevel::kDebug));

  // Method_call_request_tx is written at kDebug, as the last test shows, so it is filtered out
  // here and only the kInfo incident reaches the sink.
  target.trace(incidents::Method_call_request_tx{info(), 1}, std::map<std::string, std::string>{});
  target.trace(incidents::Service_proxy_constructed{info(), 1, 1});
  auto const lines = capture.sink().lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines.front().level, LogLevel::kInfo);
  // The expected line is the incident encoded as one JSON object, with the service and instance
  // ids nested as objects.
  EXPECT_EQ(lines.front().text,
            R"({"1_incident":{"1_id":"Service_proxy_constructed","2_service_id":{"1_id":"Service_id",)"
            R"("string":"svc::Interface"},"3_instance_id":{"1_id":"Instance_id","2_string":"1"},)"
            R"("4_struct4bytes":"1","5_utf8simple":"1"}})");
}

// These record types throw from visit, one with a std::runtime_error and one with a plain int, so
// both the standard and the non-standard exception paths are exercised.
struct Throwing_record {
  template <class Visitor>
  void visit(Visitor&&) const {
    throw std::runtime_error("cannot walk");
  }
};

struct Throwing_foreign_record {
  template <class Visitor>
  void visit(Visitor&&) const {
    throw 42;
  }
};

// A record that cannot be built is dropped: nothing is written and the caller sees no exception.
TEST(Dlt_target, RecordsThatCannotBeBuiltAreDropped) {
  // Each case fails while the record is being built: a null text pointer, a service literal with a
  // null character pointer, and the two throwing records.
  struct Case {
    char const* name;
    std::function<void(Dlt&)> raise;
  };
  std::vector<Case> const cases = {
      {"null text argument",
       [](Dlt& t) {
         char const* none = nullptr;
         t.trace(incidents::Method_call_deserializer_exception{info(), 0, 0}, none);
       }},
      {"service literal without characters",
       [](Dlt& t) { t.trace(ara_incidents::Find_service_stop{Service_id_literal{0, nullptr}}, std::string("0")); }},
      {"record that throws", [](Dlt& t) { t.trace(incidents::Method_call_response_rx{info(), 0, 0}, Throwing_record{}); }},
      {"record that throws a non-standard exception",
       [](Dlt& t) { t.trace(incidents::Method_call_response_rx{info(), 0, 0}, Throwing_foreign_record{}); }},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.name);
    standin::log::Scoped_capture capture;
    Dlt target(logging_test::test_logger());
    EXPECT_NO_THROW(c.raise(target));
    EXPECT_TRUE(capture.sink().lines().empty());
  }
}

TEST(Dlt_target, InvalidUtf8LineIsWrittenAtTheIncidentLevel) {
  standin::log::Scoped_capture capture;
  Dlt target(logging_test::test_logger());
  // The value "\xFF" is not valid UTF-8, so the JSON text cannot be produced. Unlike the records
  // above, the line is not dropped but carries the encoder's error message at the incident's own
  // level.
  target.trace(incidents::Method_call_request_tx{info(), 0}, std::map<std::string, std::string>{{"k", "\xFF"}});
  auto const lines = capture.sink().lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines.front().level, LogLevel::kDebug);
  EXPECT_EQ(lines.front().text, "[json.exception.type_error.316] invalid UTF-8 byte at index 0: 0xFF");
}

}  // namespace
