#pragma once
// The incident entry point of the log target: Dlt::trace builds an incident's JSON record, only
// when its level is enabled, and hands its text to the target.
#include <string>
#include <utility>

#include "ara/log/logger.h"
#include "logging/incidents.h"
#include "logging/log_target.h"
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

// inline like a member defined in its class, so each incident site is inlined the same way.
template <class Incident, class... Args>
inline void Dlt::trace(Incident const& incident, Args&&... args) {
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

}  // namespace kesto::com::log::target
