#pragma once
#include "frame/unit.h"

namespace quorvel::services::diag::d_f190 {

struct DataIdentifier_VehicleIdentificationNumber
    : kesto::dm::frame::Data_identifier<DataIdentifier_VehicleIdentificationNumber,
                                        kesto::dm::frame::Record<std::array<std::uint8_t, 17>>> {
  static constexpr char service_name[] = "quorvel::services::diag::d_f190::DataIdentifier_VehicleIdentificationNumber";
};

namespace proxy {
using DataIdentifier_VehicleIdentificationNumberProxy =
    kesto::dm::frame::Proxy<DataIdentifier_VehicleIdentificationNumber>;
}
using DataIdentifier_VehicleIdentificationNumber_extension =
    kesto::dm::frame::Data_identifier_extension<proxy::DataIdentifier_VehicleIdentificationNumberProxy>;

}  // namespace quorvel::services::diag::d_f190
