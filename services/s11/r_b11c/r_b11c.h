/*
 * Declares a routine that takes no parameters and replies with a single std::uint8_t, plus the
 * proxy for it and the extension that invokes it through that proxy.
 */
#pragma once
#include "frame/unit.h"

namespace quorvel::services::diag::r_b11c {

// Routine_c gets the routine's own type, an empty Inputs list and a one-field Record, so a call
// sends nothing and receives one byte.
struct RoutineService_ResetCounterInvalidSomeipMessagesServiceId
    : kesto::dm::frame::Routine_c<RoutineService_ResetCounterInvalidSomeipMessagesServiceId, kesto::dm::frame::Inputs<>,
                                  kesto::dm::frame::Record<std::uint8_t>> {
  // Qualified name used as the service id by discovery.
  static constexpr char service_name[] =
      "quorvel::services::diag::r_b11c::RoutineService_ResetCounterInvalidSomeipMessagesServiceId";
};

namespace proxy {
// Nothing beyond the inherited constructors.
struct RoutineService_ResetCounterInvalidSomeipMessagesServiceIdProxy final
    : kesto::dm::frame::Proxy<RoutineService_ResetCounterInvalidSomeipMessagesServiceId> {
  using Proxy::Proxy;
};
}  // namespace proxy
// Sealed; all behaviour is Routine_extension's.
class RoutineService_ResetCounterInvalidSomeipMessagesServiceId_extension final
    : public kesto::dm::frame::Routine_extension<
          proxy::RoutineService_ResetCounterInvalidSomeipMessagesServiceIdProxy> {};

}  // namespace quorvel::services::diag::r_b11c
