/*
 * Declares a data identifier whose record is a single byte vector, with a proxy and an extension,
 * in the same form as d_b001.
 */
#pragma once
#include "frame/unit.h"

namespace quorvel::services::diag::d_b002 {

// Shares its record type with d_b001 through d_b006 yet remains a separate type, being its own
// first base argument.
struct DataIdentifier_SecTxFramesEthernetPort
    : kesto::dm::frame::Data_identifier<DataIdentifier_SecTxFramesEthernetPort,
                                        kesto::dm::frame::Record<std::vector<std::uint8_t>>> {
  static constexpr char service_name[] = "quorvel::services::diag::d_b002::DataIdentifier_SecTxFramesEthernetPort";
};

namespace proxy {
struct DataIdentifier_SecTxFramesEthernetPortProxy final
    : kesto::dm::frame::Proxy<DataIdentifier_SecTxFramesEthernetPort> {
  using Proxy::Proxy;
};
}  // namespace proxy
class DataIdentifier_SecTxFramesEthernetPort_extension final
    : public kesto::dm::frame::Data_identifier_extension<proxy::DataIdentifier_SecTxFramesEthernetPortProxy> {};

}  // namespace quorvel::services::diag::d_b002
