/*
 * Declares a data identifier carrying a single one-byte record, with a proxy and an extension that
 * add nothing beyond their bases.
 */
#pragma once
#include "frame/unit.h"

namespace quorvel::services::diag::d_f1df {

struct DataIdentifier_ECUProgrammingInformation
    : kesto::dm::frame::Data_identifier<DataIdentifier_ECUProgrammingInformation,
                                        kesto::dm::frame::Record<std::uint8_t>> {
  static constexpr char service_name[] = "quorvel::services::diag::d_f1df::DataIdentifier_ECUProgrammingInformation";
};

namespace proxy {
// final blocks further derivation, and using Proxy::Proxy inherits the base constructors, so the
// proxy is built exactly as its base is.
struct DataIdentifier_ECUProgrammingInformationProxy final
    : kesto::dm::frame::Proxy<DataIdentifier_ECUProgrammingInformation> {
  using Proxy::Proxy;
};
}  // namespace proxy
class DataIdentifier_ECUProgrammingInformation_extension final
    : public kesto::dm::frame::Data_identifier_extension<proxy::DataIdentifier_ECUProgrammingInformationProxy> {};

}  // namespace quorvel::services::diag::d_f1df
