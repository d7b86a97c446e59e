/*
 * Declares a data identifier whose record is a one-byte array followed by Repeated<50,
 * std::array<std::uint8_t, 8>>, plus its proxy and extension.
 */
#pragma once
#include "frame/unit.h"

namespace quorvel::services::diag::d_0189 {

// With 50 entries the repeated part spans 50 × 8 = 400 bytes, and with the leading byte 401 bytes
// of field data.
struct DataIdentifier_QuorvelLogicalBlockDowngradeProtectionVersions
    : kesto::dm::frame::Data_identifier<
          DataIdentifier_QuorvelLogicalBlockDowngradeProtectionVersions,
          kesto::dm::frame::Record<std::array<std::uint8_t, 1>,
                                   kesto::dm::frame::Repeated<50, std::array<std::uint8_t, 8>>>> {
  static constexpr char service_name[] =
      "quorvel::services::diag::d_0189::DataIdentifier_QuorvelLogicalBlockDowngradeProtectionVersions";
};

namespace proxy {
struct DataIdentifier_QuorvelLogicalBlockDowngradeProtectionVersionsProxy final
    : kesto::dm::frame::Proxy<DataIdentifier_QuorvelLogicalBlockDowngradeProtectionVersions> {
  using Proxy::Proxy;
};
}  // namespace proxy
class DataIdentifier_QuorvelLogicalBlockDowngradeProtectionVersions_extension final
    : public kesto::dm::frame::Data_identifier_extension<
          proxy::DataIdentifier_QuorvelLogicalBlockDowngradeProtectionVersionsProxy> {};

}  // namespace quorvel::services::diag::d_0189
