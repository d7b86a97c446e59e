/*
 * Declares a Routine_a routine with the same input and record types as r_c004, a sensitive byte
 * vector in and two bytes out, plus its proxy and extension.
 */
#pragma once
#include "frame/unit.h"

namespace quorvel::services::diag::r_c007 {

// The option bytes are the tester's credentials: the request record logs their size only.
struct RoutineService_ResetProtectionOfVehicleDiagnosis
    : kesto::dm::frame::Routine_a<RoutineService_ResetProtectionOfVehicleDiagnosis,
                                  kesto::dm::frame::Sensitive_inputs<std::vector<std::uint8_t>>,
                                  kesto::dm::frame::Record<std::uint8_t, std::uint8_t>> {
  // Only this string, the namespace and the type name tell this routine from r_c004; their base
  // template arguments match apart from the type itself.
  static constexpr char service_name[] =
      "quorvel::services::diag::r_c007::RoutineService_ResetProtectionOfVehicleDiagnosis";
};

namespace proxy {
struct RoutineService_ResetProtectionOfVehicleDiagnosisProxy final
    : kesto::dm::frame::Proxy<RoutineService_ResetProtectionOfVehicleDiagnosis> {
  using Proxy::Proxy;
};
}  // namespace proxy
class RoutineService_ResetProtectionOfVehicleDiagnosis_extension final
    : public kesto::dm::frame::Routine_extension<proxy::RoutineService_ResetProtectionOfVehicleDiagnosisProxy> {};

}  // namespace quorvel::services::diag::r_c007
