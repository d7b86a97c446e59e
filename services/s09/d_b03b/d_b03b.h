/*
 * Declares one data identifier whose record is a 16-byte array followed by a 2-byte array, its
 * proxy, and the extension that reaches the identifier through that proxy.
 */
#pragma once
#include "frame/unit.h"

namespace quorvel::services::diag::d_b03b {

// Passes its own type as the first template argument, so the base knows the concrete identifier.
struct DataIdentifier_NetworkAddress
    : kesto::dm::frame::Data_identifier<
          DataIdentifier_NetworkAddress,
          kesto::dm::frame::Record<std::array<std::uint8_t, 16>, std::array<std::uint8_t, 2>>> {
  // Qualified string that discovery reports as this identifier's service id.
  static constexpr char service_name[] = "quorvel::services::diag::d_b03b::DataIdentifier_NetworkAddress";
};

namespace proxy {
// Inherits the Proxy constructors and adds nothing.
struct DataIdentifier_NetworkAddressProxy final : kesto::dm::frame::Proxy<DataIdentifier_NetworkAddress> {
  using Proxy::Proxy;
};
}  // namespace proxy
// Sealed and empty; all behaviour comes from the base instantiated with the proxy.
class DataIdentifier_NetworkAddress_extension final
    : public kesto::dm::frame::Data_identifier_extension<proxy::DataIdentifier_NetworkAddressProxy> {};

}  // namespace quorvel::services::diag::d_b03b
