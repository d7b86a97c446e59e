/*
 * Declares a data identifier whose record is Repeated<26, std::uint8_t> rather than a std::array,
 * plus the matching proxy and extension.
 */
#pragma once
#include "frame/unit.h"

namespace quorvel::services::diag::d_f1b4 {

struct DataIdentifier_TechnicalSpecificationsVersion
    : kesto::dm::frame::Data_identifier<DataIdentifier_TechnicalSpecificationsVersion,
                                        kesto::dm::frame::Record<kesto::dm::frame::Repeated<26, std::uint8_t>>> {
  // Spells out the enclosing namespace and type name verbatim, so renaming either leaves this
  // string stale unless it is edited too.
  static constexpr char service_name[] =
      "quorvel::services::diag::d_f1b4::DataIdentifier_TechnicalSpecificationsVersion";
};

namespace proxy {
struct DataIdentifier_TechnicalSpecificationsVersionProxy final
    : kesto::dm::frame::Proxy<DataIdentifier_TechnicalSpecificationsVersion> {
  using Proxy::Proxy;
};
}  // namespace proxy
class DataIdentifier_TechnicalSpecificationsVersion_extension final
    : public kesto::dm::frame::Data_identifier_extension<proxy::DataIdentifier_TechnicalSpecificationsVersionProxy> {};

}  // namespace quorvel::services::diag::d_f1b4
