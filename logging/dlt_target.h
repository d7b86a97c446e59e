#pragma once
// The log target every incident goes through: a level check, then one JSON line written
// through ara::log. The JSON record is built only when its level is enabled.
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "ara/log/logger.h"
#include "logging/incidents.h"
#include "logging/log_value.h"
#include "serialization/json_value.h"

namespace kesto::com::log::target {

namespace detail {
// The compact JSON text of one record {"1_incident": ..., "2_data": ...}; "2_data" is left
// out when `data` is null. Throws when the record cannot be built. The second form renders
// `count` arguments as "2_data"; `members` holds the members of their generated records.
#define KESTO_INCIDENT_TEXT(NS, TYPE)                                                                          \
  std::string record_text(NS::TYPE const& incident, json::Value const* data);                                 \
  std::string record_text(NS::TYPE const& incident, json::serialization::detail::Arg const* data, std::size_t count, \
                          json::serialization::detail::Arg const* members);
KESTO_FOR_EACH_INCIDENT(KESTO_INCIDENT_TEXT)
#undef KESTO_INCIDENT_TEXT
}  // namespace detail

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
  void trace(Incident const& incident, Args&&... args) {
    if (!is_log_enabled(Incident::level)) return;
    write(incident, std::forward<Args>(args)...);
  }

  // As trace, for a caller that has found the incident's level enabled itself, so that it
  // builds the incident only then.
  template <class Incident, class... Args>
  void write(Incident const& incident, Args&&... args) {
    constexpr ara::log::LogLevel level = Incident::level;
    std::string text;
    try {
      if constexpr (sizeof...(Args) == 0) {
        text = detail::record_text(incident, nullptr);
      } else {
        std::vector<json::serialization::detail::Arg> members;
        json::serialization::detail::Arg const data[] = {json::serialization::detail::arg(args, members)...};
        text = detail::record_text(incident, data, sizeof...(Args), members.data());
      }
    } catch (...) {
      text.clear();
    }
    trace_impl(text, level);
  }

 private:
  ara::log::Logger* logger_;
};

}  // namespace kesto::com::log::target
