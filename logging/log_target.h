#pragma once
// The log target every incident goes through: a level check, then one line of text written
// through ara::log. The platform creates the target over its ara::log logger and hands it out
// through its Generic_logger, so this header needs nothing of the library beyond itself.
// trace() and write(), which build an incident's JSON record, are defined in
// logging/dlt_target.h, the header every incident site includes.
#include <string>

#include "ara/log/logger.h"

namespace kesto::com::log::target {

class Dlt {
 public:
  explicit Dlt(ara::log::Logger& logger) noexcept : logger_(&logger) {}
  Dlt(Dlt const&) = delete;
  Dlt& operator=(Dlt const&) = delete;
  virtual ~Dlt() = default;

  virtual bool is_log_enabled(ara::log::LogLevel level) { return logger_->IsLogEnabled(level); }

  virtual void trace_impl(std::string const& text, ara::log::LogLevel level) {
    if (text.empty()) return;
    auto const raw = static_cast<unsigned>(level);
    if (raw == 0 || raw > 6) level = ara::log::LogLevel::kDebug;
    ara::log::LogStream stream(level, *logger_);
    stream << text.c_str();
  }

  // Writes one incident at its type's level. Nothing is built when the level is disabled;
  // a record that cannot be built is dropped without disturbing the caller.
  template <class Incident, class... Args>
  void trace(Incident const& incident, Args&&... args);

  // As trace, for a caller that has found the incident's level enabled itself, so that it
  // builds the incident only then.
  template <class Incident, class... Args>
  void write(Incident const& incident, Args&&... args);

 private:
  ara::log::Logger* logger_;
};

}  // namespace kesto::com::log::target
