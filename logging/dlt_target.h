#pragma once
// The incident entry points of the log target: Dlt::trace and Dlt::write build an incident's
// JSON record, only when its level is enabled, and hand its text to the target.
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "ara/log/logger.h"
#include "logging/incidents.h"
#include "logging/log_target.h"
#include "logging/log_value.h"
#include "serialization/json_value.h"

namespace kesto::com::log::target {

namespace detail {
// The compact JSON text of one record {"1_incident": ..., "2_data": ...}; "2_data" is left
// out when `data` is null. Throws when the record cannot be built. The second form renders
// `count` arguments as "2_data"; `members` holds the members of their generated records.
#define KESTO_INCIDENT_TEXT(NS, TYPE)                                                                                  \
  std::string record_text(NS::TYPE const& incident, json::Value const* data);                                         \
  std::string record_text(NS::TYPE const& incident, json::serialization::detail::Arg const* data, std::size_t count, \
                          json::serialization::detail::Arg const* members);
KESTO_FOR_EACH_INCIDENT(KESTO_INCIDENT_TEXT)
#undef KESTO_INCIDENT_TEXT
}  // namespace detail

// inline like members defined in their class, so each incident site is inlined the same way.
template <class Incident, class... Args>
inline void Dlt::trace(Incident const& incident, Args&&... args) {
  if (!is_log_enabled(Incident::level)) return;
  write(incident, std::forward<Args>(args)...);
}

template <class Incident, class... Args>
inline void Dlt::write(Incident const& incident, Args&&... args) {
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

}  // namespace kesto::com::log::target
