/*
 * Declares the SoftwareCompositionListIdentification data identifier, whose record mixes fixed
 * arrays with a trailing variable-length vector. A final proxy wraps the identifier, and the
 * extension class is built on that proxy.
 */
#pragma once
#include "frame/unit.h"

namespace quorvel::services::diag::d_01af {

// The record is a 1-byte array, then a 2-byte array, then a byte vector. That gives 3 fixed bytes
// followed by a tail whose length varies and may be zero. The only variable field comes last.
struct DataIdentifier_SoftwareCompositionListIdentification
    : kesto::dm::frame::Data_identifier<
          DataIdentifier_SoftwareCompositionListIdentification,
          kesto::dm::frame::Record<std::array<std::uint8_t, 1>, std::array<std::uint8_t, 2>,
                                   std::vector<std::uint8_t>>> {
  // Namespace-qualified struct name as a literal that renames do not touch.
  static constexpr char service_name[] =
      "quorvel::services::diag::d_01af::DataIdentifier_SoftwareCompositionListIdentification";
};

namespace proxy {
// Inherits the Proxy constructors through the using-declaration.
struct DataIdentifier_SoftwareCompositionListIdentificationProxy final
    : kesto::dm::frame::Proxy<DataIdentifier_SoftwareCompositionListIdentification> {
  using Proxy::Proxy;
};
}  // namespace proxy
class DataIdentifier_SoftwareCompositionListIdentification_extension final
    : public kesto::dm::frame::Data_identifier_extension<
          proxy::DataIdentifier_SoftwareCompositionListIdentificationProxy> {};

}  // namespace quorvel::services::diag::d_01af
