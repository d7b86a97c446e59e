/*
 * Declares a routine that takes one unsigned byte. Its result record is a Repeated field
 * parameterised with 7 and std::uint8_t, then a 16-bit value and two single bytes. It also
 * declares the routine's proxy and the extension over it.
 */
#pragma once
#include "frame/unit.h"

namespace quorvel::services::diag::r_c00f {

// Routine_b receives the routine's own type first; the result's field order follows the Record
// arguments exactly.
struct RoutineService_PelkGetState
    : kesto::dm::frame::Routine_b<RoutineService_PelkGetState, kesto::dm::frame::Inputs<std::uint8_t>,
                                  kesto::dm::frame::Record<kesto::dm::frame::Repeated<7, std::uint8_t>, std::uint16_t,
                                                           std::uint8_t, std::uint8_t>> {
  // Qualified name that discovery logs as the service id.
  static constexpr char service_name[] = "quorvel::services::diag::r_c00f::RoutineService_PelkGetState";
};

namespace proxy {
// Inherits the Proxy constructors.
struct RoutineService_PelkGetStateProxy final : kesto::dm::frame::Proxy<RoutineService_PelkGetState> {
  using Proxy::Proxy;
};
}  // namespace proxy
// Final and empty; Routine_extension provides all behaviour.
class RoutineService_PelkGetState_extension final
    : public kesto::dm::frame::Routine_extension<proxy::RoutineService_PelkGetStateProxy> {};

}  // namespace quorvel::services::diag::r_c00f
