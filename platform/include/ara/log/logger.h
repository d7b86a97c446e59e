#pragma once
#include <cstdint>
#include <string>

#include "platform_api.h"

namespace ara::log {

enum class LogLevel : std::uint8_t {
  kOff = 0,
  kFatal = 1,
  kError = 2,
  kWarn = 3,
  kInfo = 4,
  kDebug = 5,
  kVerbose = 6,
};

// A named log context. Whether a level is written is decided by the process-wide
// threshold of the logging back end (see standin/log_control.h).
class PLATFORM_API Logger {
 public:
  Logger(std::string context_id, std::string description);
  bool IsLogEnabled(LogLevel level) const noexcept;
  std::string const& context_id() const noexcept { return context_id_; }

 private:
  std::string context_id_;
  std::string description_;
};

// One log message: collects text and hands it to the sinks when destroyed.
class PLATFORM_API LogStream {
 public:
  LogStream(LogLevel level, Logger const& logger);
  LogStream(LogStream const&) = delete;
  LogStream& operator=(LogStream const&) = delete;
  ~LogStream();
  LogStream& operator<<(char const* text);

 private:
  LogLevel level_;
  Logger const& logger_;
  std::string text_;
};

}  // namespace ara::log
