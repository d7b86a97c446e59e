/*
 * Declares a data identifier whose record is three fixed byte arrays of 16, 2 and 16 bytes, with
 * its proxy and extension.
 */
#pragma once
#include "frame/unit.h"

namespace quorvel::services::diag::d_1110 {

// The arrays total 16 + 2 + 16 = 34 bytes; the two 16-byte fields share a type, so only their
// position tells them apart.
struct DataIdentifier_TransportLayerSecurityExtensionForbidden
    : kesto::dm::frame::Data_identifier<
          DataIdentifier_TransportLayerSecurityExtensionForbidden,
          kesto::dm::frame::Record<std::array<std::uint8_t, 16>, std::array<std::uint8_t, 2>,
                                   std::array<std::uint8_t, 16>>> {
  static constexpr char service_name[] =
      "quorvel::services::diag::d_1110::DataIdentifier_TransportLayerSecurityExtensionForbidden";
};

namespace proxy {
struct DataIdentifier_TransportLayerSecurityExtensionForbiddenProxy final
    : kesto::dm::frame::Proxy<DataIdentifier_TransportLayerSecurityExtensionForbidden> {
  using Proxy::Proxy;
};
}  // namespace proxy
class DataIdentifier_TransportLayerSecurityExtensionForbidden_extension final
    : public kesto::dm::frame::Data_identifier_extension<
          proxy::DataIdentifier_TransportLayerSecurityExtensionForbiddenProxy> {};

}  // namespace quorvel::services::diag::d_1110
