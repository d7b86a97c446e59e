/*
 * Declares a data identifier over Repeated<50, std::uint32_t>, with its proxy and an empty
 * extension.
 */
#pragma once
#include "frame/unit.h"

namespace quorvel::services::diag::d_f1ab {

// Fifty 32-bit entries give 50 × 4 = 200 bytes; each entry holds 0 to 4294967295.
struct DataIdentifier_QuorvelLogicalSoftwareBlockVersion
    : kesto::dm::frame::Data_identifier<DataIdentifier_QuorvelLogicalSoftwareBlockVersion,
                                        kesto::dm::frame::Record<kesto::dm::frame::Repeated<50, std::uint32_t>>> {
  static constexpr char service_name[] =
      "quorvel::services::diag::d_f1ab::DataIdentifier_QuorvelLogicalSoftwareBlockVersion";
};

namespace proxy {
struct DataIdentifier_QuorvelLogicalSoftwareBlockVersionProxy final
    : kesto::dm::frame::Proxy<DataIdentifier_QuorvelLogicalSoftwareBlockVersion> {
  using Proxy::Proxy;
};
}  // namespace proxy
// Adds no members, so what it does comes from Data_identifier_extension.
class DataIdentifier_QuorvelLogicalSoftwareBlockVersion_extension final
    : public kesto::dm::frame::Data_identifier_extension<
          proxy::DataIdentifier_QuorvelLogicalSoftwareBlockVersionProxy> {};

}  // namespace quorvel::services::diag::d_f1ab
