#pragma once
// A Dlt target for tests: answers the level check from a settable threshold and keeps every
// (level, text) pair handed to trace_impl instead of writing it.
#include <string>
#include <vector>

#include "ara/log/logger.h"
#include "logging/dlt_target.h"

namespace logging_test {

struct Written {
  ara::log::LogLevel level;
  std::string text;
};

class Capture_target : public kesto::com::log::target::Dlt {
 public:
  explicit Capture_target(ara::log::Logger& logger) : Dlt(logger) {}

  bool is_log_enabled(ara::log::LogLevel level) override {
    checked.push_back(level);
    return level <= threshold;
  }
  void trace_impl(std::string const& text, ara::log::LogLevel level) override { written.push_back({level, text}); }

  ara::log::LogLevel threshold{ara::log::LogLevel::kVerbose};
  std::vector<ara::log::LogLevel> checked;
  std::vector<Written> written;
};

// The logger every test target is built on; the capture target never uses it.
ara::log::Logger& test_logger();

}  // namespace logging_test
