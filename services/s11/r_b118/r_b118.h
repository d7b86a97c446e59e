/*
 * Declares a routine service with no inputs and a one-byte unsigned result, along with its proxy
 * and the routine extension that reaches it through the proxy.
 */
#pragma once
#include "frame/unit.h"

namespace quorvel::services::diag::r_b118 {

// Inputs<> is empty, so a call passes no parameters; the answer is a Record holding one
// std::uint8_t.
struct RoutineService_ResetCounterInvalidSomeipSdSubscriptions
    : kesto::dm::frame::Routine_c<RoutineService_ResetCounterInvalidSomeipSdSubscriptions, kesto::dm::frame::Inputs<>,
                                  kesto::dm::frame::Record<std::uint8_t>> {
  // Qualified name reported as the service id during discovery.
  static constexpr char service_name[] =
      "quorvel::services::diag::r_b118::RoutineService_ResetCounterInvalidSomeipSdSubscriptions";
};

namespace proxy {
// Inherits the Proxy constructors.
struct RoutineService_ResetCounterInvalidSomeipSdSubscriptionsProxy final
    : kesto::dm::frame::Proxy<RoutineService_ResetCounterInvalidSomeipSdSubscriptions> {
  using Proxy::Proxy;
};
}  // namespace proxy
// Sealed and without members of its own.
class RoutineService_ResetCounterInvalidSomeipSdSubscriptions_extension final
    : public kesto::dm::frame::Routine_extension<proxy::RoutineService_ResetCounterInvalidSomeipSdSubscriptionsProxy> {
};

}  // namespace quorvel::services::diag::r_b118
