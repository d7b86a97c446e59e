/*
 * Declares a Routine_a routine taking one input byte and recording a byte and a byte vector, with
 * a proxy and an extension.
 */
#pragma once
#include "frame/unit.h"

namespace quorvel::services::diag::r_c008 {

// The input is declared with plain Inputs<std::uint8_t> rather than the Sensitive_inputs used by
// r_c004 and r_c007.
struct RoutineService_RequestDataOfProtectionOfVehicleDiagnosis
    : kesto::dm::frame::Routine_a<RoutineService_RequestDataOfProtectionOfVehicleDiagnosis,
                                  kesto::dm::frame::Inputs<std::uint8_t>,
                                  kesto::dm::frame::Record<std::uint8_t, std::vector<std::uint8_t>>> {
  static constexpr char service_name[] =
      "quorvel::services::diag::r_c008::RoutineService_RequestDataOfProtectionOfVehicleDiagnosis";
};

namespace proxy {
struct RoutineService_RequestDataOfProtectionOfVehicleDiagnosisProxy final
    : kesto::dm::frame::Proxy<RoutineService_RequestDataOfProtectionOfVehicleDiagnosis> {
  using Proxy::Proxy;
};
}  // namespace proxy
// The closing brace sits on its own line, but the class is still empty and final.
class RoutineService_RequestDataOfProtectionOfVehicleDiagnosis_extension final
    : public kesto::dm::frame::Routine_extension<proxy::RoutineService_RequestDataOfProtectionOfVehicleDiagnosisProxy> {
};

}  // namespace quorvel::services::diag::r_c008
