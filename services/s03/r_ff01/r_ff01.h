/*
 * Declares the CheckProgrammingDependencies routine as a Routine_a with no inputs and a one-byte
 * record. It also declares a final proxy over the routine and an extension class that wraps the
 * proxy.
 */
#pragma once
#include "frame/unit.h"

namespace quorvel::services::diag::r_ff01 {

// Inputs<> is empty, so no input fields are declared. The record is one uint8_t, the same record
// shape as CheckMemory and EraseMemory.
struct RoutineService_CheckProgrammingDependencies
    : kesto::dm::frame::Routine_a<RoutineService_CheckProgrammingDependencies, kesto::dm::frame::Inputs<>,
                                  kesto::dm::frame::Record<std::uint8_t>> {
  // Hand-maintained namespace-qualified struct name.
  static constexpr char service_name[] = "quorvel::services::diag::r_ff01::RoutineService_CheckProgrammingDependencies";
};

namespace proxy {
// Takes over the Proxy constructors and adds nothing.
struct RoutineService_CheckProgrammingDependenciesProxy final
    : kesto::dm::frame::Proxy<RoutineService_CheckProgrammingDependencies> {
  using Proxy::Proxy;
};
}  // namespace proxy
class RoutineService_CheckProgrammingDependencies_extension final
    : public kesto::dm::frame::Routine_extension<proxy::RoutineService_CheckProgrammingDependenciesProxy> {};

}  // namespace quorvel::services::diag::r_ff01
