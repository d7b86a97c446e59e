/*
 * Declares a data identifier with two unsigned bytes followed by a byte vector as its record, plus
 * its proxy and the extension over that proxy.
 */
#pragma once
#include "frame/unit.h"

namespace quorvel::services::diag::d_2c60 {

// The first two fields are single bytes; the last field is a std::vector whose length the type
// leaves open.
struct DataIdentifier_PelkKeyList
    : kesto::dm::frame::Data_identifier<
          DataIdentifier_PelkKeyList, kesto::dm::frame::Record<std::uint8_t, std::uint8_t, std::vector<std::uint8_t>>> {
  // Qualified name reported as the service id.
  static constexpr char service_name[] = "quorvel::services::diag::d_2c60::DataIdentifier_PelkKeyList";
};

namespace proxy {
// Reuses the Proxy constructors.
struct DataIdentifier_PelkKeyListProxy final : kesto::dm::frame::Proxy<DataIdentifier_PelkKeyList> {
  using Proxy::Proxy;
};
}  // namespace proxy
// Final, with no members of its own.
class DataIdentifier_PelkKeyList_extension final
    : public kesto::dm::frame::Data_identifier_extension<proxy::DataIdentifier_PelkKeyListProxy> {};

}  // namespace quorvel::services::diag::d_2c60
