/*
 * Declares a parameterless routine that answers with a single unsigned byte. It also declares the
 * routine's proxy and the extension over that proxy.
 */
#pragma once
#include "frame/unit.h"

namespace quorvel::services::diag::r_b119 {

// Routine_c receives its own type first, then an empty input list and a record of one
// std::uint8_t.
struct RoutineService_ResetCounterInvalidSomeipSdMessages
    : kesto::dm::frame::Routine_c<RoutineService_ResetCounterInvalidSomeipSdMessages, kesto::dm::frame::Inputs<>,
                                  kesto::dm::frame::Record<std::uint8_t>> {
  // Qualified string used as the service id in discovery records.
  static constexpr char service_name[] =
      "quorvel::services::diag::r_b119::RoutineService_ResetCounterInvalidSomeipSdMessages";
};

namespace proxy {
// Constructors come from the Proxy base.
struct RoutineService_ResetCounterInvalidSomeipSdMessagesProxy final
    : kesto::dm::frame::Proxy<RoutineService_ResetCounterInvalidSomeipSdMessages> {
  using Proxy::Proxy;
};
}  // namespace proxy
// Final and empty; Routine_extension supplies everything.
class RoutineService_ResetCounterInvalidSomeipSdMessages_extension final
    : public kesto::dm::frame::Routine_extension<proxy::RoutineService_ResetCounterInvalidSomeipSdMessagesProxy> {};

}  // namespace quorvel::services::diag::r_b119
