/*
 * Declares a data identifier whose record is one unsigned byte followed by an unsigned 16-bit
 * value, along with its proxy type and the extension bound to it.
 */
#pragma once
#include "frame/unit.h"

namespace quorvel::services::diag::d_2c56 {

// Field order is fixed by the Record arguments: first the std::uint8_t (0 to 255), then the
// std::uint16_t (0 to 65535).
struct DataIdentifier_PelkTrainingCounter
    : kesto::dm::frame::Data_identifier<DataIdentifier_PelkTrainingCounter,
                                        kesto::dm::frame::Record<std::uint8_t, std::uint16_t>> {
  // Qualified name used as the service id by discovery.
  static constexpr char service_name[] = "quorvel::services::diag::d_2c56::DataIdentifier_PelkTrainingCounter";
};

namespace proxy {
// Constructors come from the Proxy base.
struct DataIdentifier_PelkTrainingCounterProxy final : kesto::dm::frame::Proxy<DataIdentifier_PelkTrainingCounter> {
  using Proxy::Proxy;
};
}  // namespace proxy
// Sealed; Data_identifier_extension supplies everything.
class DataIdentifier_PelkTrainingCounter_extension final
    : public kesto::dm::frame::Data_identifier_extension<proxy::DataIdentifier_PelkTrainingCounterProxy> {};

}  // namespace quorvel::services::diag::d_2c56
