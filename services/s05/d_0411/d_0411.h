/*
 * Declares a data identifier whose record is a one-byte array and Repeated<50,
 * std::array<std::uint8_t, 18>>, with its proxy and extension.
 */
#pragma once
#include "frame/unit.h"

namespace quorvel::services::diag::d_0411 {

// Fifty 18-byte entries come to 50 × 18 = 900 bytes, or 901 with the leading byte.
struct DataIdentifier_DataBlockDescription
    : kesto::dm::frame::Data_identifier<
          DataIdentifier_DataBlockDescription,
          kesto::dm::frame::Record<std::array<std::uint8_t, 1>,
                                   kesto::dm::frame::Repeated<50, std::array<std::uint8_t, 18>>>> {
  // Kept identical to the qualified type name.
  static constexpr char service_name[] = "quorvel::services::diag::d_0411::DataIdentifier_DataBlockDescription";
};

namespace proxy {
struct DataIdentifier_DataBlockDescriptionProxy final : kesto::dm::frame::Proxy<DataIdentifier_DataBlockDescription> {
  using Proxy::Proxy;
};
}  // namespace proxy
class DataIdentifier_DataBlockDescription_extension final
    : public kesto::dm::frame::Data_identifier_extension<proxy::DataIdentifier_DataBlockDescriptionProxy> {};

}  // namespace quorvel::services::diag::d_0411
