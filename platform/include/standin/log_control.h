#pragma once
// Control of the ara::log back end of the platform stand-in: the level threshold and the sinks
// that receive each written message.
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "ara/log/logger.h"
#include "platform_api.h"

namespace standin::log {

class PLATFORM_API Sink {
 public:
  virtual ~Sink();
  // Called once per message, possibly from several threads at once.
  virtual void write(ara::log::LogLevel level, std::string const& context_id, std::string const& text) = 0;
};

// Keeps every message in memory for tests.
class PLATFORM_API Capture_sink : public Sink {
 public:
  struct Line {
    ara::log::LogLevel level;
    std::string context_id;
    std::string text;
  };
  void write(ara::log::LogLevel level, std::string const& context_id, std::string const& text) override;
  std::vector<Line> lines() const;
  std::vector<std::string> texts() const;
  void clear();

 private:
  mutable std::mutex mutex_;
  std::vector<Line> lines_;
};

// Writes "<LEVEL> <context> <text>" lines to standard error or to a file (appending).
class PLATFORM_API Stream_sink : public Sink {
 public:
  Stream_sink();                                   // standard error
  explicit Stream_sink(std::string const& path);  // throws std::runtime_error when it cannot open
  ~Stream_sink() override;
  void write(ara::log::LogLevel level, std::string const& context_id, std::string const& text) override;
  // The error number of the first line that could not be written whole; 0 when none failed.
  int first_error() const noexcept;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Writes to a running dlt-daemon through libdlt. Registration happens on construction;
// writing never blocks the caller on the daemon.
class PLATFORM_API Dlt_sink : public Sink {
 public:
  Dlt_sink(std::string const& application_id, std::string const& context_id);
  ~Dlt_sink() override;
  void write(ara::log::LogLevel level, std::string const& context_id, std::string const& text) override;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Messages of a level above the threshold are not written (IsLogEnabled answers false).
// The default threshold is kWarn.
PLATFORM_API void set_threshold(ara::log::LogLevel level) noexcept;
PLATFORM_API ara::log::LogLevel threshold() noexcept;
// Adds a sink; with no sink at all, messages go to standard error.
PLATFORM_API void add_sink(std::shared_ptr<Sink> sink);
PLATFORM_API void clear_sinks();
PLATFORM_API std::vector<std::shared_ptr<Sink>> sinks();

// RAII for tests: installs a capture sink and a threshold, restores the previous state.
class PLATFORM_API Scoped_capture {
 public:
  explicit Scoped_capture(ara::log::LogLevel threshold = ara::log::LogLevel::kVerbose);
  ~Scoped_capture();
  Capture_sink& sink() noexcept { return *sink_; }

 private:
  std::shared_ptr<Capture_sink> sink_;
  ara::log::LogLevel previous_threshold_;
  std::vector<std::shared_ptr<Sink>> previous_sinks_;
};

}  // namespace standin::log
