/*
 * Declares the VehicleIdentificationNumber data identifier, whose record is a fixed 17-byte array,
 * plus a final proxy over it and the extension class that wraps the proxy. make_extension in the
 * paired source file creates that extension.
 */
#pragma once
#include "frame/unit.h"

namespace quorvel::services::diag::d_f190 {

// The record is std::array<std::uint8_t, 17>, so a value always carries exactly 17 bytes.
struct DataIdentifier_VehicleIdentificationNumber
    : kesto::dm::frame::Data_identifier<DataIdentifier_VehicleIdentificationNumber,
                                        kesto::dm::frame::Record<std::array<std::uint8_t, 17>>> {
  // Namespace-qualified name of the struct as a literal.
  static constexpr char service_name[] = "quorvel::services::diag::d_f190::DataIdentifier_VehicleIdentificationNumber";
};

namespace proxy {
// Inherits the Proxy constructors and declares no members of its own.
struct DataIdentifier_VehicleIdentificationNumberProxy final
    : kesto::dm::frame::Proxy<DataIdentifier_VehicleIdentificationNumber> {
  using Proxy::Proxy;
};
}  // namespace proxy
class DataIdentifier_VehicleIdentificationNumber_extension final
    : public kesto::dm::frame::Data_identifier_extension<proxy::DataIdentifier_VehicleIdentificationNumberProxy> {};

}  // namespace quorvel::services::diag::d_f190
