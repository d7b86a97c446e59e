/*
 * Declares the incident types for method calls, service discovery and proxy construction. Each is
 * a plain struct holding identifiers, codes or a time, with a compile-time level that Dlt::trace
 * reads before any record is built. KESTO_FOR_EACH_INCIDENT lists all twelve types, and other code
 * expands it to declare one operation per type. A new incident type therefore needs adding to that
 * list, or no record_text is declared for it.
 */
#pragma once
// Incident records: plain values describing one notable event of the binding, each written
// as one compact JSON line at the level fixed for its type.
#include <cstdint>

#include "ara/log/logger.h"
#include "fenra/com/runtime/ids.h"
#include "logging/service_info.h"

namespace kesto::com::cpp_binding::log::incidents {

using Level = ara::log::LogLevel;

struct Method_call_request_tx {
  static constexpr Level level = Level::kDebug;
  Service_info service_info;
  std::uint16_t method_id;
};

struct Method_call_request_cancelled {
  static constexpr Level level = Level::kInfo;
  Service_info service_info;
  std::uint16_t method_id;
};

struct Method_call_response_rx {
  static constexpr Level level = Level::kDebug;
  Service_info service_info;
  std::uint16_t method_id;
  std::uint8_t error_code;
};

// This struct and the next two carry the same fields at kError, so only the type tells the
// incidents apart in a record.
struct Method_call_request_err {
  static constexpr Level level = Level::kError;
  Service_info service_info;
  std::uint16_t method_id;
  std::uint8_t error_code;
};

struct Method_call_response_invalid_code {
  static constexpr Level level = Level::kError;
  Service_info service_info;
  std::uint16_t method_id;
  std::uint8_t error_code;
};

struct Method_call_deserializer_exception {
  static constexpr Level level = Level::kError;
  Service_info service_info;
  std::uint16_t method_id;
  std::uint8_t error_code;
};

struct Find_service_result {
  static constexpr Level level = Level::kInfo;
  fenra::com::runtime::Service_id service_id;
  fenra::com::runtime::Instance_id instance_id;
};

// The only incident at kFatal, so it stays enabled under any lower log-level threshold.
struct Find_service_handler_exception {
  static constexpr Level level = Level::kFatal;
  fenra::com::runtime::Service_id service_id;
  fenra::com::runtime::Instance_id instance_id;
};

struct Find_service_handler_performance {
  static constexpr Level level = Level::kWarn;
  fenra::com::runtime::Service_id service_id;
  fenra::com::runtime::Instance_id instance_id;
  std::uint64_t time;
};

struct Service_proxy_constructed {
  static constexpr Level level = Level::kInfo;
  Service_info service_info;
  std::uint8_t flag1;
  std::uint8_t flag2;
};

}  // namespace kesto::com::cpp_binding::log::incidents

namespace ara::com::log::incidents {

using Level = ::ara::log::LogLevel;

// Identifies the service by Service_id_literal rather than Service_id. It sits in the ara
// namespace, which is why the list below names that namespace with a leading ::.
struct Find_service_start {
  static constexpr Level level = Level::kInfo;
  fenra::com::runtime::Service_id_literal service_id;
  fenra::com::runtime::Instance_id instance_id;
};

struct Find_service_stop {
  static constexpr Level level = Level::kInfo;
  fenra::com::runtime::Service_id_literal service_id;
};

}  // namespace ara::com::log::incidents

// Every incident type, as X(namespace, type) with the namespace as seen from kesto::com: one
// list for every place that needs an operation per incident.
#define KESTO_FOR_EACH_INCIDENT(X)                                   \
  X(cpp_binding::log::incidents, Method_call_request_tx)             \
  X(cpp_binding::log::incidents, Method_call_request_cancelled)      \
  X(cpp_binding::log::incidents, Method_call_response_rx)            \
  X(cpp_binding::log::incidents, Method_call_request_err)            \
  X(cpp_binding::log::incidents, Method_call_response_invalid_code)  \
  X(cpp_binding::log::incidents, Method_call_deserializer_exception) \
  X(cpp_binding::log::incidents, Find_service_result)                \
  X(cpp_binding::log::incidents, Find_service_handler_exception)     \
  X(cpp_binding::log::incidents, Find_service_handler_performance)   \
  X(cpp_binding::log::incidents, Service_proxy_constructed)          \
  X(::ara::com::log::incidents, Find_service_start)                  \
  X(::ara::com::log::incidents, Find_service_stop)
