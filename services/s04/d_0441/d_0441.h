/*
 * Declares the SoftwareCompositionListNr data identifier, whose record is four fixed byte arrays,
 * with a final proxy over it and an extension class built on that proxy.
 */
#pragma once
#include "frame/unit.h"

namespace quorvel::services::diag::d_0441 {

// The arrays hold 8, 8, 8 and 16 bytes in that order, totalling 8+8+8+16 = 40 bytes. All four have
// fixed lengths, so the record size never varies.
struct DataIdentifier_SoftwareCompositionListNr
    : kesto::dm::frame::Data_identifier<
          DataIdentifier_SoftwareCompositionListNr,
          kesto::dm::frame::Record<std::array<std::uint8_t, 8>, std::array<std::uint8_t, 8>,
                                   std::array<std::uint8_t, 8>, std::array<std::uint8_t, 16>>> {
  // Hand-written namespace-qualified struct name.
  static constexpr char service_name[] = "quorvel::services::diag::d_0441::DataIdentifier_SoftwareCompositionListNr";
};

namespace proxy {
// Inherits every Proxy constructor and declares nothing else.
struct DataIdentifier_SoftwareCompositionListNrProxy final
    : kesto::dm::frame::Proxy<DataIdentifier_SoftwareCompositionListNr> {
  using Proxy::Proxy;
};
}  // namespace proxy
class DataIdentifier_SoftwareCompositionListNr_extension final
    : public kesto::dm::frame::Data_identifier_extension<proxy::DataIdentifier_SoftwareCompositionListNrProxy> {};

}  // namespace quorvel::services::diag::d_0441
