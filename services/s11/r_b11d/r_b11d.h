/*
 * Declares a routine service with an empty input list and a result record of one unsigned byte,
 * together with its proxy and the routine extension that calls it through the proxy.
 */
#pragma once
#include "frame/unit.h"

namespace quorvel::services::diag::r_b11d {

// Passes its own type first, in the curiously recurring pattern; Inputs<> means no call
// parameters, and Record<std::uint8_t> is the entire reply.
struct RoutineService_ResetCounterInvalidSomeipMessagesInterfaceVersion
    : kesto::dm::frame::Routine_c<RoutineService_ResetCounterInvalidSomeipMessagesInterfaceVersion,
                                  kesto::dm::frame::Inputs<>, kesto::dm::frame::Record<std::uint8_t>> {
  // Qualified string that discovery reports as the service id.
  static constexpr char service_name[] =
      "quorvel::services::diag::r_b11d::RoutineService_ResetCounterInvalidSomeipMessagesInterfaceVersion";
};

namespace proxy {
// Inherits the Proxy constructors unchanged.
struct RoutineService_ResetCounterInvalidSomeipMessagesInterfaceVersionProxy final
    : kesto::dm::frame::Proxy<RoutineService_ResetCounterInvalidSomeipMessagesInterfaceVersion> {
  using Proxy::Proxy;
};
}  // namespace proxy
// Final, empty extension built on the proxy.
class RoutineService_ResetCounterInvalidSomeipMessagesInterfaceVersion_extension final
    : public kesto::dm::frame::Routine_extension<
          proxy::RoutineService_ResetCounterInvalidSomeipMessagesInterfaceVersionProxy> {};

}  // namespace quorvel::services::diag::r_b11d
