/*
 * Declares the QuorvelWorkshopSystemName data identifier, whose record is a 5-byte array, together
 * with a final proxy and the extension class built on that proxy. make_extension in the matching
 * source file allocates the extension.
 */
#pragma once
#include "frame/unit.h"

namespace quorvel::services::diag::d_f1aa {

// The record is a single std::array of 5 bytes, so every value holds exactly five elements.
struct DataIdentifier_QuorvelWorkshopSystemName
    : kesto::dm::frame::Data_identifier<DataIdentifier_QuorvelWorkshopSystemName,
                                        kesto::dm::frame::Record<std::array<std::uint8_t, 5>>> {
  // Namespace-qualified struct name, written out by hand.
  static constexpr char service_name[] = "quorvel::services::diag::d_f1aa::DataIdentifier_QuorvelWorkshopSystemName";
};

namespace proxy {
// Inherits the Proxy constructors and adds no members.
struct DataIdentifier_QuorvelWorkshopSystemNameProxy final
    : kesto::dm::frame::Proxy<DataIdentifier_QuorvelWorkshopSystemName> {
  using Proxy::Proxy;
};
}  // namespace proxy
class DataIdentifier_QuorvelWorkshopSystemName_extension final
    : public kesto::dm::frame::Data_identifier_extension<proxy::DataIdentifier_QuorvelWorkshopSystemNameProxy> {};

}  // namespace quorvel::services::diag::d_f1aa
