/*
 * Declares a byte-vector data identifier with its proxy and extension, following the three-type
 * pattern of d_b001 to d_b006.
 */
#pragma once
#include "frame/unit.h"

namespace quorvel::services::diag::d_b005 {

struct DataIdentifier_SecRxBytesEthernetPort
    : kesto::dm::frame::Data_identifier<DataIdentifier_SecRxBytesEthernetPort,
                                        kesto::dm::frame::Record<std::vector<std::uint8_t>>> {
  static constexpr char service_name[] = "quorvel::services::diag::d_b005::DataIdentifier_SecRxBytesEthernetPort";
};

namespace proxy {
// Declared final, it gains its constructors from the base through using Proxy::Proxy and adds
// none.
struct DataIdentifier_SecRxBytesEthernetPortProxy final
    : kesto::dm::frame::Proxy<DataIdentifier_SecRxBytesEthernetPort> {
  using Proxy::Proxy;
};
}  // namespace proxy
class DataIdentifier_SecRxBytesEthernetPort_extension final
    : public kesto::dm::frame::Data_identifier_extension<proxy::DataIdentifier_SecRxBytesEthernetPortProxy> {};

}  // namespace quorvel::services::diag::d_b005
