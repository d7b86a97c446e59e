/*
 * Declares the SystemSupplierECUSoftwareVersionNumber data identifier, whose record is a fixed
 * 48-byte array, along with its final proxy and the extension class built on that proxy.
 * make_extension in the matching source file allocates the extension.
 */
#pragma once
#include "frame/unit.h"

namespace quorvel::services::diag::d_f195 {

// The record is a single 48-byte std::array, the largest single fixed array among these
// identifiers. Its size is set at compile time.
struct DataIdentifier_SystemSupplierECUSoftwareVersionNumber
    : kesto::dm::frame::Data_identifier<DataIdentifier_SystemSupplierECUSoftwareVersionNumber,
                                        kesto::dm::frame::Record<std::array<std::uint8_t, 48>>> {
  // The string copies the namespace and struct name, and any rename must update it too.
  static constexpr char service_name[] =
      "quorvel::services::diag::d_f195::DataIdentifier_SystemSupplierECUSoftwareVersionNumber";
};

namespace proxy {
// Inherits the Proxy constructors through the using-declaration.
struct DataIdentifier_SystemSupplierECUSoftwareVersionNumberProxy final
    : kesto::dm::frame::Proxy<DataIdentifier_SystemSupplierECUSoftwareVersionNumber> {
  using Proxy::Proxy;
};
}  // namespace proxy
class DataIdentifier_SystemSupplierECUSoftwareVersionNumber_extension final
    : public kesto::dm::frame::Data_identifier_extension<
          proxy::DataIdentifier_SystemSupplierECUSoftwareVersionNumberProxy> {};

}  // namespace quorvel::services::diag::d_f195
