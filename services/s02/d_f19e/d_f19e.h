/*
 * Declares the ASAMODXFileIdentifier data identifier, whose record is a variable-length byte
 * vector. It also declares its final proxy and the extension class built on that proxy, which
 * make_extension in the matching source file allocates.
 */
#pragma once
#include "frame/unit.h"

namespace quorvel::services::diag::d_f19e {

// The record is std::vector<std::uint8_t>, so its length is not fixed by the type and may be zero.
// This differs from the fixed std::array records used by most identifiers here.
struct DataIdentifier_ASAMODXFileIdentifier
    : kesto::dm::frame::Data_identifier<DataIdentifier_ASAMODXFileIdentifier,
                                        kesto::dm::frame::Record<std::vector<std::uint8_t>>> {
  // Literal form of the namespace-qualified struct name.
  static constexpr char service_name[] = "quorvel::services::diag::d_f19e::DataIdentifier_ASAMODXFileIdentifier";
};

namespace proxy {
// Inherits the Proxy constructors and declares nothing else.
struct DataIdentifier_ASAMODXFileIdentifierProxy final : kesto::dm::frame::Proxy<DataIdentifier_ASAMODXFileIdentifier> {
  using Proxy::Proxy;
};
}  // namespace proxy
class DataIdentifier_ASAMODXFileIdentifier_extension final
    : public kesto::dm::frame::Data_identifier_extension<proxy::DataIdentifier_ASAMODXFileIdentifierProxy> {};

}  // namespace quorvel::services::diag::d_f19e
