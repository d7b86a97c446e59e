/*
 * Declares a data identifier for BasicSettingsStatus whose record is a single uint8_t, a final
 * proxy over that identifier, and an extension class built on that proxy. The identifier type
 * feeds the proxy and the proxy feeds the extension, which make_extension in the matching source
 * file allocates.
 */
#pragma once
#include "frame/unit.h"

namespace quorvel::services::diag::d_0102 {

// Passes itself as the first template argument, so the base template knows the derived type.
// Record<std::uint8_t> declares one unsigned byte, with values 0 to 255.
struct DataIdentifier_BasicSettingsStatus
    : kesto::dm::frame::Data_identifier<DataIdentifier_BasicSettingsStatus, kesto::dm::frame::Record<std::uint8_t>> {
  // Literal spelling of the namespace-qualified struct name; renaming the struct or namespace does
  // not change this string.
  static constexpr char service_name[] = "quorvel::services::diag::d_0102::DataIdentifier_BasicSettingsStatus";
};

namespace proxy {
// The using-declaration inherits every constructor of the Proxy base, and final prevents further
// derivation.
struct DataIdentifier_BasicSettingsStatusProxy final : kesto::dm::frame::Proxy<DataIdentifier_BasicSettingsStatus> {
  using Proxy::Proxy;
};
}  // namespace proxy
class DataIdentifier_BasicSettingsStatus_extension final
    : public kesto::dm::frame::Data_identifier_extension<proxy::DataIdentifier_BasicSettingsStatusProxy> {};

}  // namespace quorvel::services::diag::d_0102
