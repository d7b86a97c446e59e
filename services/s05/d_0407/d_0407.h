/*
 * Declares a data identifier whose record is Repeated<50, std::uint16_t>, with the proxy and
 * extension that wrap it.
 */
#pragma once
#include "frame/unit.h"

namespace quorvel::services::diag::d_0407 {

// Fifty 16-bit entries give 50 × 2 = 100 bytes of field data; each entry holds 0 to 65535, so
// larger counts cannot be stored in it.
struct DataIdentifier_QuorvelLogicalSoftwareBlockCounterOfProgrammingAttempts
    : kesto::dm::frame::Data_identifier<DataIdentifier_QuorvelLogicalSoftwareBlockCounterOfProgrammingAttempts,
                                        kesto::dm::frame::Record<kesto::dm::frame::Repeated<50, std::uint16_t>>> {
  static constexpr char service_name[] =
      "quorvel::services::diag::d_0407::DataIdentifier_QuorvelLogicalSoftwareBlockCounterOfProgrammingAttempts";
};

namespace proxy {
struct DataIdentifier_QuorvelLogicalSoftwareBlockCounterOfProgrammingAttemptsProxy final
    : kesto::dm::frame::Proxy<DataIdentifier_QuorvelLogicalSoftwareBlockCounterOfProgrammingAttempts> {
  using Proxy::Proxy;
};
}  // namespace proxy
// An empty final class: all its behaviour comes from Data_identifier_extension specialized on the
// proxy.
class DataIdentifier_QuorvelLogicalSoftwareBlockCounterOfProgrammingAttempts_extension final
    : public kesto::dm::frame::Data_identifier_extension<
          proxy::DataIdentifier_QuorvelLogicalSoftwareBlockCounterOfProgrammingAttemptsProxy> {};

}  // namespace quorvel::services::diag::d_0407
