/*
 * Declares a data identifier whose record is a one-element byte array followed by a byte vector,
 * plus its proxy and extension.
 */
#pragma once
#include "frame/unit.h"

namespace quorvel::services::diag::d_0401 {

// The leading field is std::array<std::uint8_t, 1> rather than a plain std::uint8_t, which is a
// distinct type in the Record list.
struct DataIdentifier_NumberOfECUResets
    : kesto::dm::frame::Data_identifier<
          DataIdentifier_NumberOfECUResets,
          kesto::dm::frame::Record<std::array<std::uint8_t, 1>, std::vector<std::uint8_t>>> {
  static constexpr char service_name[] = "quorvel::services::diag::d_0401::DataIdentifier_NumberOfECUResets";
};

namespace proxy {
struct DataIdentifier_NumberOfECUResetsProxy final : kesto::dm::frame::Proxy<DataIdentifier_NumberOfECUResets> {
  using Proxy::Proxy;
};
}  // namespace proxy
class DataIdentifier_NumberOfECUResets_extension final
    : public kesto::dm::frame::Data_identifier_extension<proxy::DataIdentifier_NumberOfECUResetsProxy> {};

}  // namespace quorvel::services::diag::d_0401
