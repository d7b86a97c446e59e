#pragma once
#include "frame/unit.h"

namespace quorvel::services::diag::d_0102 {

struct DataIdentifier_BasicSettingsStatus
    : kesto::dm::frame::Data_identifier<DataIdentifier_BasicSettingsStatus, kesto::dm::frame::Record<std::uint8_t>> {
  static constexpr char service_name[] = "quorvel::services::diag::d_0102::DataIdentifier_BasicSettingsStatus";
};

namespace proxy {
using DataIdentifier_BasicSettingsStatusProxy = kesto::dm::frame::Proxy<DataIdentifier_BasicSettingsStatus>;
}
using DataIdentifier_BasicSettingsStatus_extension =
    kesto::dm::frame::Data_identifier_extension<proxy::DataIdentifier_BasicSettingsStatusProxy>;

}  // namespace quorvel::services::diag::d_0102
