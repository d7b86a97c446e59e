/*
 * Declares a data identifier whose only record field is a byte vector, followed by the proxy and
 * the extension for it.
 */
#pragma once
#include "frame/unit.h"

namespace quorvel::services::diag::d_b004 {

// The type does not fix the vector's length, so any size, including empty, fits the record.
struct DataIdentifier_SecTxBytesEthernetPort
    : kesto::dm::frame::Data_identifier<DataIdentifier_SecTxBytesEthernetPort,
                                        kesto::dm::frame::Record<std::vector<std::uint8_t>>> {
  static constexpr char service_name[] = "quorvel::services::diag::d_b004::DataIdentifier_SecTxBytesEthernetPort";
};

namespace proxy {
struct DataIdentifier_SecTxBytesEthernetPortProxy final
    : kesto::dm::frame::Proxy<DataIdentifier_SecTxBytesEthernetPort> {
  using Proxy::Proxy;
};
}  // namespace proxy
class DataIdentifier_SecTxBytesEthernetPort_extension final
    : public kesto::dm::frame::Data_identifier_extension<proxy::DataIdentifier_SecTxBytesEthernetPortProxy> {};

}  // namespace quorvel::services::diag::d_b004
