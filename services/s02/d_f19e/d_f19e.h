#pragma once
#include "frame/unit.h"

namespace quorvel::services::diag::d_f19e {

struct DataIdentifier_ASAMODXFileIdentifier
    : kesto::dm::frame::Data_identifier<DataIdentifier_ASAMODXFileIdentifier,
                                        kesto::dm::frame::Record<std::vector<std::uint8_t>>> {
  static constexpr char service_name[] = "quorvel::services::diag::d_f19e::DataIdentifier_ASAMODXFileIdentifier";
};

namespace proxy {
using DataIdentifier_ASAMODXFileIdentifierProxy = kesto::dm::frame::Proxy<DataIdentifier_ASAMODXFileIdentifier>;
}
using DataIdentifier_ASAMODXFileIdentifier_extension =
    kesto::dm::frame::Data_identifier_extension<proxy::DataIdentifier_ASAMODXFileIdentifierProxy>;

}  // namespace quorvel::services::diag::d_f19e
