/*
 * Declares the SoftwareVendor data identifier, whose record is a byte followed by a 16-bit value,
 * plus its final proxy and the extension class built on that proxy.
 */
#pragma once
#include "frame/unit.h"

namespace quorvel::services::diag::d_01a7 {

// The record lists a uint8_t and then a uint16_t, giving 1+2 = 3 bytes of field data, in that
// order.
struct DataIdentifier_SoftwareVendor
    : kesto::dm::frame::Data_identifier<DataIdentifier_SoftwareVendor,
                                        kesto::dm::frame::Record<std::uint8_t, std::uint16_t>> {
  // The string repeats the namespace and struct name and is not checked against them.
  static constexpr char service_name[] = "quorvel::services::diag::d_01a7::DataIdentifier_SoftwareVendor";
};

namespace proxy {
// Inherits the Proxy constructors and adds no members.
struct DataIdentifier_SoftwareVendorProxy final : kesto::dm::frame::Proxy<DataIdentifier_SoftwareVendor> {
  using Proxy::Proxy;
};
}  // namespace proxy
class DataIdentifier_SoftwareVendor_extension final
    : public kesto::dm::frame::Data_identifier_extension<proxy::DataIdentifier_SoftwareVendorProxy> {};

}  // namespace quorvel::services::diag::d_01a7
