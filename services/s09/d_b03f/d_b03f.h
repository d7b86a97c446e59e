/*
 * Declares a data identifier whose record holds three fixed byte arrays of 16, 2 and 16 bytes in
 * that order, plus its proxy type and an extension class built on it. The extension works through
 * the proxy, and the proxy wraps the identifier.
 */
#pragma once
#include "frame/unit.h"

namespace quorvel::services::diag::d_b03f {

// Names itself first, in the curiously recurring pattern, and fixes the record layout in the
// second argument.
struct DataIdentifier_TransportLayerSecurityCertificateVerificationFailed
    : kesto::dm::frame::Data_identifier<
          DataIdentifier_TransportLayerSecurityCertificateVerificationFailed,
          kesto::dm::frame::Record<std::array<std::uint8_t, 16>, std::array<std::uint8_t, 2>,
                                   std::array<std::uint8_t, 16>>> {
  // Qualified name that discovery logs as the service id.
  static constexpr char service_name[] =
      "quorvel::services::diag::d_b03f::DataIdentifier_TransportLayerSecurityCertificateVerificationFailed";
};

namespace proxy {
// Takes over the base constructors unchanged.
struct DataIdentifier_TransportLayerSecurityCertificateVerificationFailedProxy final
    : kesto::dm::frame::Proxy<DataIdentifier_TransportLayerSecurityCertificateVerificationFailed> {
  using Proxy::Proxy;
};
}  // namespace proxy
// Final and empty, so its behaviour is that of Data_identifier_extension for this proxy.
class DataIdentifier_TransportLayerSecurityCertificateVerificationFailed_extension final
    : public kesto::dm::frame::Data_identifier_extension<
          proxy::DataIdentifier_TransportLayerSecurityCertificateVerificationFailedProxy> {};

}  // namespace quorvel::services::diag::d_b03f
