/*
 * Declares a data identifier whose record is four separate std::uint8_t fields, plus a proxy and
 * an extension that wrap it.
 */
#pragma once
#include "frame/unit.h"

namespace quorvel::services::diag::d_0174 {

// Four one-byte fields give 4 bytes of field data, each ranging 0 to 255; they stay separate
// fields rather than a std::array<std::uint8_t, 4>.
struct DataIdentifier_UnlockStatusOfProtectionOfVehicleDiagnosis
    : kesto::dm::frame::Data_identifier<
          DataIdentifier_UnlockStatusOfProtectionOfVehicleDiagnosis,
          kesto::dm::frame::Record<std::uint8_t, std::uint8_t, std::uint8_t, std::uint8_t>> {
  static constexpr char service_name[] =
      "quorvel::services::diag::d_0174::DataIdentifier_UnlockStatusOfProtectionOfVehicleDiagnosis";
};

namespace proxy {
struct DataIdentifier_UnlockStatusOfProtectionOfVehicleDiagnosisProxy final
    : kesto::dm::frame::Proxy<DataIdentifier_UnlockStatusOfProtectionOfVehicleDiagnosis> {
  using Proxy::Proxy;
};
}  // namespace proxy
class DataIdentifier_UnlockStatusOfProtectionOfVehicleDiagnosis_extension final
    : public kesto::dm::frame::Data_identifier_extension<
          proxy::DataIdentifier_UnlockStatusOfProtectionOfVehicleDiagnosisProxy> {};

}  // namespace quorvel::services::diag::d_0174
