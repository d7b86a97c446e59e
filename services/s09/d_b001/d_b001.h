/*
 * Declares a data identifier whose whole record is one std::vector<std::uint8_t>, plus its proxy
 * and extension.
 */
#pragma once
#include "frame/unit.h"

namespace quorvel::services::diag::d_b001 {

// With no fixed field, the type sets no record length at all, and zero bytes is a valid vector
// size.
struct DataIdentifier_SecDroppedFramesEthernetPort
    : kesto::dm::frame::Data_identifier<DataIdentifier_SecDroppedFramesEthernetPort,
                                        kesto::dm::frame::Record<std::vector<std::uint8_t>>> {
  static constexpr char service_name[] = "quorvel::services::diag::d_b001::DataIdentifier_SecDroppedFramesEthernetPort";
};

namespace proxy {
struct DataIdentifier_SecDroppedFramesEthernetPortProxy final
    : kesto::dm::frame::Proxy<DataIdentifier_SecDroppedFramesEthernetPort> {
  using Proxy::Proxy;
};
}  // namespace proxy
// An empty final class over the proxy.
class DataIdentifier_SecDroppedFramesEthernetPort_extension final
    : public kesto::dm::frame::Data_identifier_extension<proxy::DataIdentifier_SecDroppedFramesEthernetPortProxy> {};

}  // namespace quorvel::services::diag::d_b001
