/*
 * Declares a Routine_a routine that takes one byte and records a byte, a 16-bit value and a byte
 * vector, along with its proxy and extension.
 */
#pragma once
#include "frame/unit.h"

namespace quorvel::services::diag::r_c009 {

// The std::uint16_t field holds 0 to 65535; the fixed fields total 1 + 2 = 3 bytes before the
// vector.
struct RoutineService_RequestLoggingDataOfProtectionOfVehicleDiagnosis
    : kesto::dm::frame::Routine_a<RoutineService_RequestLoggingDataOfProtectionOfVehicleDiagnosis,
                                  kesto::dm::frame::Inputs<std::uint8_t>,
                                  kesto::dm::frame::Record<std::uint8_t, std::uint16_t, std::vector<std::uint8_t>>> {
  static constexpr char service_name[] =
      "quorvel::services::diag::r_c009::RoutineService_RequestLoggingDataOfProtectionOfVehicleDiagnosis";
};

namespace proxy {
struct RoutineService_RequestLoggingDataOfProtectionOfVehicleDiagnosisProxy final
    : kesto::dm::frame::Proxy<RoutineService_RequestLoggingDataOfProtectionOfVehicleDiagnosis> {
  using Proxy::Proxy;
};
}  // namespace proxy
// Empty and final, so all its behaviour comes from Routine_extension.
class RoutineService_RequestLoggingDataOfProtectionOfVehicleDiagnosis_extension final
    : public kesto::dm::frame::Routine_extension<
          proxy::RoutineService_RequestLoggingDataOfProtectionOfVehicleDiagnosisProxy> {};

}  // namespace quorvel::services::diag::r_c009
