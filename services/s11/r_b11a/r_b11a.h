/*
 * Declares a routine taking no inputs and returning one std::uint8_t, with the proxy that wraps it
 * and the extension built on that proxy.
 */
#pragma once
#include "frame/unit.h"

namespace quorvel::services::diag::r_b11a {

// The empty Inputs list means calls carry no parameters, and the result record has exactly one
// byte-sized field.
struct RoutineService_ResetCounterInvalidSomeipMessages
    : kesto::dm::frame::Routine_c<RoutineService_ResetCounterInvalidSomeipMessages, kesto::dm::frame::Inputs<>,
                                  kesto::dm::frame::Record<std::uint8_t>> {
  // Qualified name that discovery reports as the service id.
  static constexpr char service_name[] =
      "quorvel::services::diag::r_b11a::RoutineService_ResetCounterInvalidSomeipMessages";
};

namespace proxy {
// Inherits the base constructors unchanged.
struct RoutineService_ResetCounterInvalidSomeipMessagesProxy final
    : kesto::dm::frame::Proxy<RoutineService_ResetCounterInvalidSomeipMessages> {
  using Proxy::Proxy;
};
}  // namespace proxy
// Final, with no members of its own.
class RoutineService_ResetCounterInvalidSomeipMessages_extension final
    : public kesto::dm::frame::Routine_extension<proxy::RoutineService_ResetCounterInvalidSomeipMessagesProxy> {};

}  // namespace quorvel::services::diag::r_b11a
