/*
 * Declares a data identifier with a four-field record of 1, 4, 1 and 1 bytes, whose field widths
 * sum to 7 bytes, together with its proxy and extension.
 */
#pragma once
#include "frame/unit.h"

namespace quorvel::services::diag::d_f1d5 {

// Reordering the Record arguments yields a different record type.
struct DataIdentifier_FDSProjectData
    : kesto::dm::frame::Data_identifier<
          DataIdentifier_FDSProjectData,
          kesto::dm::frame::Record<std::uint8_t, std::uint32_t, std::uint8_t, std::uint8_t>> {
  static constexpr char service_name[] = "quorvel::services::diag::d_f1d5::DataIdentifier_FDSProjectData";
};

namespace proxy {
struct DataIdentifier_FDSProjectDataProxy final : kesto::dm::frame::Proxy<DataIdentifier_FDSProjectData> {
  using Proxy::Proxy;
};
}  // namespace proxy
class DataIdentifier_FDSProjectData_extension final
    : public kesto::dm::frame::Data_identifier_extension<proxy::DataIdentifier_FDSProjectDataProxy> {};

}  // namespace quorvel::services::diag::d_f1d5
