/*
 * Declares a data identifier over Repeated<50, std::uint16_t>, the same record type d_0407 uses,
 * plus a proxy and an extension.
 */
#pragma once
#include "frame/unit.h"

namespace quorvel::services::diag::d_040f {

// Sharing a record type with another identifier does not make the two types related, since each
// passes itself as the first base argument.
struct DataIdentifier_QuorvelLogicalSoftwareBlockLockValue
    : kesto::dm::frame::Data_identifier<DataIdentifier_QuorvelLogicalSoftwareBlockLockValue,
                                        kesto::dm::frame::Record<kesto::dm::frame::Repeated<50, std::uint16_t>>> {
  static constexpr char service_name[] =
      "quorvel::services::diag::d_040f::DataIdentifier_QuorvelLogicalSoftwareBlockLockValue";
};

namespace proxy {
struct DataIdentifier_QuorvelLogicalSoftwareBlockLockValueProxy final
    : kesto::dm::frame::Proxy<DataIdentifier_QuorvelLogicalSoftwareBlockLockValue> {
  using Proxy::Proxy;
};
}  // namespace proxy
class DataIdentifier_QuorvelLogicalSoftwareBlockLockValue_extension final
    : public kesto::dm::frame::Data_identifier_extension<
          proxy::DataIdentifier_QuorvelLogicalSoftwareBlockLockValueProxy> {};

}  // namespace quorvel::services::diag::d_040f
