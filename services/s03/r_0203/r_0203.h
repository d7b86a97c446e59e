/*
 * Declares the CheckProgrammingPreconditions routine as a Routine_a with no inputs and a
 * variable-length byte record. A final proxy wraps the routine, and the extension class is built
 * on that proxy.
 */
#pragma once
#include "frame/unit.h"

namespace quorvel::services::diag::r_0203 {

// Inputs<> lists no types, so the routine declares no input fields. The record is a byte vector
// whose length is not fixed by the type and may be zero.
struct RoutineService_CheckProgrammingPreconditions
    : kesto::dm::frame::Routine_a<RoutineService_CheckProgrammingPreconditions, kesto::dm::frame::Inputs<>,
                                  kesto::dm::frame::Record<std::vector<std::uint8_t>>> {
  // The string spells the namespace-qualified struct name and must be edited by hand on rename.
  static constexpr char service_name[] =
      "quorvel::services::diag::r_0203::RoutineService_CheckProgrammingPreconditions";
};

namespace proxy {
// Inherits the Proxy constructors unchanged.
struct RoutineService_CheckProgrammingPreconditionsProxy final
    : kesto::dm::frame::Proxy<RoutineService_CheckProgrammingPreconditions> {
  using Proxy::Proxy;
};
}  // namespace proxy
class RoutineService_CheckProgrammingPreconditions_extension final
    : public kesto::dm::frame::Routine_extension<proxy::RoutineService_CheckProgrammingPreconditionsProxy> {};

}  // namespace quorvel::services::diag::r_0203
