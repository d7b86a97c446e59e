#pragma once
// The log target every incident goes through: a level check, then one JSON line written
// through ara::log. The JSON record is built only when its level is enabled.
#include <string>
#include <utility>

#include "ara/log/logger.h"
#include "logging/incidents.h"
#include "logging/log_value.h"
#include "serialization/json_value.h"

namespace kesto::com::log::target {

namespace detail {
// The compact JSON text of one record {"1_incident": ..., "2_data": ...}; "2_data" is left
// out when `data` is null. Throws when the record cannot be built.
#define KESTO_INCIDENT_TEXT(NS, TYPE) std::string record_text(NS::TYPE const& incident, json::Value const* data);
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
    constexpr ara::log::LogLevel level = Incident::level;
    if (!is_log_enabled(level)) return;
    std::string text;
    try {
      if constexpr (sizeof...(Args) == 0) {
        text = detail::record_text(incident, nullptr);
      } else {
        json::Value record = json::Value::object();
        json::serialization::detail::Serialization_helper helper;
        helper.serialize_additional_args(record, std::forward<Args>(args)...);
        text = detail::record_text(incident, &record.members().front().second);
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
