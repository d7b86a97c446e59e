/*
 * Declares a data identifier whose record is a 1-byte array followed by a 17-byte array, plus its
 * proxy and the extension that reads it through that proxy.
 */
#pragma once
#include "frame/unit.h"

namespace quorvel::services::diag::d_2c55 {

// Both record fields are std::array, so their lengths are fixed by the type.
struct DataIdentifier_PelkPelkvin
    : kesto::dm::frame::Data_identifier<
          DataIdentifier_PelkPelkvin,
          kesto::dm::frame::Record<std::array<std::uint8_t, 1>, std::array<std::uint8_t, 17>>> {
  // Qualified string reported as the service id in discovery.
  static constexpr char service_name[] = "quorvel::services::diag::d_2c55::DataIdentifier_PelkPelkvin";
};

namespace proxy {
// Inherits the Proxy constructors.
struct DataIdentifier_PelkPelkvinProxy final : kesto::dm::frame::Proxy<DataIdentifier_PelkPelkvin> {
  using Proxy::Proxy;
};
}  // namespace proxy
// Final and empty extension over the proxy.
class DataIdentifier_PelkPelkvin_extension final
    : public kesto::dm::frame::Data_identifier_extension<proxy::DataIdentifier_PelkPelkvinProxy> {};

}  // namespace quorvel::services::diag::d_2c55
