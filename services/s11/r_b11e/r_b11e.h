/*
 * Declares a routine with no inputs and a single-byte unsigned result, the proxy that wraps it,
 * and the routine extension that reaches it through that proxy.
 */
#pragma once
#include "frame/unit.h"

namespace quorvel::services::diag::r_b11e {

// The base receives the routine's own type, an empty Inputs list, so nothing is sent, and a Record
// holding one std::uint8_t.
struct RoutineService_ResetCounterInvalidSomeipMessagesProtocolVersion
    : kesto::dm::frame::Routine_c<RoutineService_ResetCounterInvalidSomeipMessagesProtocolVersion,
                                  kesto::dm::frame::Inputs<>, kesto::dm::frame::Record<std::uint8_t>> {
  // Qualified name logged as the service id during discovery.
  static constexpr char service_name[] =
      "quorvel::services::diag::r_b11e::RoutineService_ResetCounterInvalidSomeipMessagesProtocolVersion";
};

namespace proxy {
// Reuses the base Proxy constructors.
struct RoutineService_ResetCounterInvalidSomeipMessagesProtocolVersionProxy final
    : kesto::dm::frame::Proxy<RoutineService_ResetCounterInvalidSomeipMessagesProtocolVersion> {
  using Proxy::Proxy;
};
}  // namespace proxy
// Final and without members; Routine_extension provides its behaviour.
class RoutineService_ResetCounterInvalidSomeipMessagesProtocolVersion_extension final
    : public kesto::dm::frame::Routine_extension<
          proxy::RoutineService_ResetCounterInvalidSomeipMessagesProtocolVersionProxy> {};

}  // namespace quorvel::services::diag::r_b11e
