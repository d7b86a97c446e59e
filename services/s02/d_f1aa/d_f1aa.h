#pragma once
#include "frame/unit.h"

namespace quorvel::services::diag::d_f1aa {

struct DataIdentifier_QuorvelWorkshopSystemName
    : kesto::dm::frame::Data_identifier<DataIdentifier_QuorvelWorkshopSystemName,
                                        kesto::dm::frame::Record<std::array<std::uint8_t, 5>>> {
  static constexpr char service_name[] = "quorvel::services::diag::d_f1aa::DataIdentifier_QuorvelWorkshopSystemName";
};

namespace proxy {
using DataIdentifier_QuorvelWorkshopSystemNameProxy = kesto::dm::frame::Proxy<DataIdentifier_QuorvelWorkshopSystemName>;
}
using DataIdentifier_QuorvelWorkshopSystemName_extension =
    kesto::dm::frame::Data_identifier_extension<proxy::DataIdentifier_QuorvelWorkshopSystemNameProxy>;

}  // namespace quorvel::services::diag::d_f1aa
