/*
 * Declares a routine service without inputs whose result record is one unsigned byte. It also
 * declares the proxy for the routine and the routine extension that goes through the proxy.
 */
#pragma once
#include "frame/unit.h"

namespace quorvel::services::diag::r_b11b {

// CRTP base: the routine names itself first; Inputs<> leaves the call without parameters; the
// record has one std::uint8_t.
struct RoutineService_ResetCounterInvalidSomeipMessagesMethodId
    : kesto::dm::frame::Routine_c<RoutineService_ResetCounterInvalidSomeipMessagesMethodId, kesto::dm::frame::Inputs<>,
                                  kesto::dm::frame::Record<std::uint8_t>> {
  // Qualified string logged as the service id when discovery runs.
  static constexpr char service_name[] =
      "quorvel::services::diag::r_b11b::RoutineService_ResetCounterInvalidSomeipMessagesMethodId";
};

namespace proxy {
// Exposes the Proxy constructors.
struct RoutineService_ResetCounterInvalidSomeipMessagesMethodIdProxy final
    : kesto::dm::frame::Proxy<RoutineService_ResetCounterInvalidSomeipMessagesMethodId> {
  using Proxy::Proxy;
};
}  // namespace proxy
// Final and empty extension over the proxy.
class RoutineService_ResetCounterInvalidSomeipMessagesMethodId_extension final
    : public kesto::dm::frame::Routine_extension<proxy::RoutineService_ResetCounterInvalidSomeipMessagesMethodIdProxy> {
};

}  // namespace quorvel::services::diag::r_b11b
