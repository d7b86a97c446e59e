/*
 * Declares a data identifier with a single 29-byte array record, along with its proxy and an empty
 * extension parameterized on that proxy.
 */
#pragma once
#include "frame/unit.h"

namespace quorvel::services::diag::d_f1b3 {

struct DataIdentifier_QuorvelDataSetName
    : kesto::dm::frame::Data_identifier<DataIdentifier_QuorvelDataSetName,
                                        kesto::dm::frame::Record<std::array<std::uint8_t, 29>>> {
  // As a static constexpr member it is implicitly inline, so every unit that includes this header
  // shares one definition.
  static constexpr char service_name[] = "quorvel::services::diag::d_f1b3::DataIdentifier_QuorvelDataSetName";
};

namespace proxy {
struct DataIdentifier_QuorvelDataSetNameProxy final : kesto::dm::frame::Proxy<DataIdentifier_QuorvelDataSetName> {
  using Proxy::Proxy;
};
}  // namespace proxy
class DataIdentifier_QuorvelDataSetName_extension final
    : public kesto::dm::frame::Data_identifier_extension<proxy::DataIdentifier_QuorvelDataSetNameProxy> {};

}  // namespace quorvel::services::diag::d_f1b3
