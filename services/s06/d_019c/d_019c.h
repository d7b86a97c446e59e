/*
 * Declares a data identifier with a one-byte record, a proxy over it and an extension built on the
 * proxy.
 */
#pragma once
#include "frame/unit.h"

namespace quorvel::services::diag::d_019c {

// A std::uint8_t field holds 0 to 255, so any status value must fit one byte.
struct DataIdentifier_StatusProductionmode
    : kesto::dm::frame::Data_identifier<DataIdentifier_StatusProductionmode, kesto::dm::frame::Record<std::uint8_t>> {
  static constexpr char service_name[] = "quorvel::services::diag::d_019c::DataIdentifier_StatusProductionmode";
};

namespace proxy {
struct DataIdentifier_StatusProductionmodeProxy final : kesto::dm::frame::Proxy<DataIdentifier_StatusProductionmode> {
  using Proxy::Proxy;
};
}  // namespace proxy
class DataIdentifier_StatusProductionmode_extension final
    : public kesto::dm::frame::Data_identifier_extension<proxy::DataIdentifier_StatusProductionmodeProxy> {};

}  // namespace quorvel::services::diag::d_019c
