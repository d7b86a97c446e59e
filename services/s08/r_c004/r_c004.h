/*
 * Declares a Routine_a routine that takes a byte vector through Sensitive_inputs and records two
 * bytes, then a proxy and a Routine_extension for it.
 */
#pragma once
#include "frame/unit.h"

namespace quorvel::services::diag::r_c004 {

// The option bytes are the tester's credentials: the request record logs their size only.
struct RoutineService_UnlockProtectionOfVehicleDiagnosis
    : kesto::dm::frame::Routine_a<RoutineService_UnlockProtectionOfVehicleDiagnosis,
                                  kesto::dm::frame::Sensitive_inputs<std::vector<std::uint8_t>>,
                                  kesto::dm::frame::Record<std::uint8_t, std::uint8_t>> {
  // Matches the namespace and struct name exactly and must be edited along with them on a rename.
  static constexpr char service_name[] =
      "quorvel::services::diag::r_c004::RoutineService_UnlockProtectionOfVehicleDiagnosis";
};

namespace proxy {
struct RoutineService_UnlockProtectionOfVehicleDiagnosisProxy final
    : kesto::dm::frame::Proxy<RoutineService_UnlockProtectionOfVehicleDiagnosis> {
  using Proxy::Proxy;
};
}  // namespace proxy
// Built on the proxy, not on the routine struct directly.
class RoutineService_UnlockProtectionOfVehicleDiagnosis_extension final
    : public kesto::dm::frame::Routine_extension<proxy::RoutineService_UnlockProtectionOfVehicleDiagnosisProxy> {};

}  // namespace quorvel::services::diag::r_c004
