/*
 * Declares a one-byte data identifier, its proxy and its extension, following the same three-type
 * pattern as the other identifiers.
 */
#pragma once
#include "frame/unit.h"

namespace quorvel::services::diag::d_0261 {

struct DataIdentifier_OBDDrivingCycleSetOnce
    : kesto::dm::frame::Data_identifier<DataIdentifier_OBDDrivingCycleSetOnce, kesto::dm::frame::Record<std::uint8_t>> {
  static constexpr char service_name[] = "quorvel::services::diag::d_0261::DataIdentifier_OBDDrivingCycleSetOnce";
};

namespace proxy {
// Inherits the base constructors through using Proxy::Proxy and declares none of its own.
struct DataIdentifier_OBDDrivingCycleSetOnceProxy final
    : kesto::dm::frame::Proxy<DataIdentifier_OBDDrivingCycleSetOnce> {
  using Proxy::Proxy;
};
}  // namespace proxy
class DataIdentifier_OBDDrivingCycleSetOnce_extension final
    : public kesto::dm::frame::Data_identifier_extension<proxy::DataIdentifier_OBDDrivingCycleSetOnceProxy> {};

}  // namespace quorvel::services::diag::d_0261
