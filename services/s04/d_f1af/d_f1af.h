/*
 * Declares the AUTOSARStandardApplicationSoftwareIdentification data identifier, whose record is a
 * single variable-length byte vector. A final proxy wraps the identifier, and an extension class
 * is built on that proxy. The same identifier, proxy and extension pattern is repeated for every
 * data identifier and routine in these services.
 */
#pragma once
#include "frame/unit.h"

namespace quorvel::services::diag::d_f1af {

// The record is std::vector<std::uint8_t>, so its length is not fixed by the type and an empty
// value is representable, as with ASAMODXFileIdentifier.
struct DataIdentifier_AUTOSARStandardApplicationSoftwareIdentification
    : kesto::dm::frame::Data_identifier<DataIdentifier_AUTOSARStandardApplicationSoftwareIdentification,
                                        kesto::dm::frame::Record<std::vector<std::uint8_t>>> {
  // The literal reproduces the namespace and struct name and must be kept in step with them by
  // hand.
  static constexpr char service_name[] =
      "quorvel::services::diag::d_f1af::DataIdentifier_AUTOSARStandardApplicationSoftwareIdentification";
};

namespace proxy {
// Inherits the Proxy constructors unchanged.
struct DataIdentifier_AUTOSARStandardApplicationSoftwareIdentificationProxy final
    : kesto::dm::frame::Proxy<DataIdentifier_AUTOSARStandardApplicationSoftwareIdentification> {
  using Proxy::Proxy;
};
}  // namespace proxy
// Final extension class built on the proxy, adding no members to Data_identifier_extension.
class DataIdentifier_AUTOSARStandardApplicationSoftwareIdentification_extension final
    : public kesto::dm::frame::Data_identifier_extension<
          proxy::DataIdentifier_AUTOSARStandardApplicationSoftwareIdentificationProxy> {};

}  // namespace quorvel::services::diag::d_f1af
