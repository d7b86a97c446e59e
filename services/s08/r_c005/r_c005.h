/*
 * Declares a Routine_a routine that takes no inputs and records two bytes, with its proxy and
 * extension.
 */
#pragma once
#include "frame/unit.h"

namespace quorvel::services::diag::r_c005 {

// Uses plain Inputs<> here, unlike the Sensitive_inputs of r_c004 and r_c007; with no input
// fields, the request carries no option bytes at all.
struct RoutineService_LockProtectionOfVehicleDiagnosis
    : kesto::dm::frame::Routine_a<RoutineService_LockProtectionOfVehicleDiagnosis, kesto::dm::frame::Inputs<>,
                                  kesto::dm::frame::Record<std::uint8_t, std::uint8_t>> {
  static constexpr char service_name[] =
      "quorvel::services::diag::r_c005::RoutineService_LockProtectionOfVehicleDiagnosis";
};

namespace proxy {
struct RoutineService_LockProtectionOfVehicleDiagnosisProxy final
    : kesto::dm::frame::Proxy<RoutineService_LockProtectionOfVehicleDiagnosis> {
  using Proxy::Proxy;
};
}  // namespace proxy
class RoutineService_LockProtectionOfVehicleDiagnosis_extension final
    : public kesto::dm::frame::Routine_extension<proxy::RoutineService_LockProtectionOfVehicleDiagnosisProxy> {};

}  // namespace quorvel::services::diag::r_c005
