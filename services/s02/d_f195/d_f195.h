#pragma once
#include "frame/unit.h"

namespace quorvel::services::diag::d_f195 {

struct DataIdentifier_SystemSupplierECUSoftwareVersionNumber
    : kesto::dm::frame::Data_identifier<DataIdentifier_SystemSupplierECUSoftwareVersionNumber,
                                        kesto::dm::frame::Record<std::array<std::uint8_t, 48>>> {
  static constexpr char service_name[] =
      "quorvel::services::diag::d_f195::DataIdentifier_SystemSupplierECUSoftwareVersionNumber";
};

namespace proxy {
using DataIdentifier_SystemSupplierECUSoftwareVersionNumberProxy =
    kesto::dm::frame::Proxy<DataIdentifier_SystemSupplierECUSoftwareVersionNumber>;
}
using DataIdentifier_SystemSupplierECUSoftwareVersionNumber_extension =
    kesto::dm::frame::Data_identifier_extension<proxy::DataIdentifier_SystemSupplierECUSoftwareVersionNumberProxy>;

}  // namespace quorvel::services::diag::d_f195
