/*
 * Declares a data identifier over a single std::vector<std::uint8_t> record, plus its proxy and
 * extension.
 */
#pragma once
#include "frame/unit.h"

namespace quorvel::services::diag::d_b003 {

struct DataIdentifier_SecRxFramesEthernetPort
    : kesto::dm::frame::Data_identifier<DataIdentifier_SecRxFramesEthernetPort,
                                        kesto::dm::frame::Record<std::vector<std::uint8_t>>> {
  // Being static constexpr, it is implicitly inline, so no out-of-class definition is needed when
  // it is used by reference.
  static constexpr char service_name[] = "quorvel::services::diag::d_b003::DataIdentifier_SecRxFramesEthernetPort";
};

namespace proxy {
// Takes the base constructors through using Proxy::Proxy.
struct DataIdentifier_SecRxFramesEthernetPortProxy final
    : kesto::dm::frame::Proxy<DataIdentifier_SecRxFramesEthernetPort> {
  using Proxy::Proxy;
};
}  // namespace proxy
class DataIdentifier_SecRxFramesEthernetPort_extension final
    : public kesto::dm::frame::Data_identifier_extension<proxy::DataIdentifier_SecRxFramesEthernetPortProxy> {};

}  // namespace quorvel::services::diag::d_b003
