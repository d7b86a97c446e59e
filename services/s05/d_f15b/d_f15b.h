/*
 * Declares a data identifier whose record is Repeated<50, std::array<std::uint8_t, 10>>, together
 * with a proxy and an extension tied to it through template arguments.
 */
#pragma once
#include "frame/unit.h"

namespace quorvel::services::diag::d_f15b {

// Fifty 10-byte entries come to 50 × 10 = 500 bytes; unlike the record in d_0189, there is no
// leading byte.
struct DataIdentifier_FingerprintAndProgrammingDateOfLogicalSoftwareBlocks
    : kesto::dm::frame::Data_identifier<
          DataIdentifier_FingerprintAndProgrammingDateOfLogicalSoftwareBlocks,
          kesto::dm::frame::Record<kesto::dm::frame::Repeated<50, std::array<std::uint8_t, 10>>>> {
  static constexpr char service_name[] =
      "quorvel::services::diag::d_f15b::DataIdentifier_FingerprintAndProgrammingDateOfLogicalSoftwareBlocks";
};

namespace proxy {
struct DataIdentifier_FingerprintAndProgrammingDateOfLogicalSoftwareBlocksProxy final
    : kesto::dm::frame::Proxy<DataIdentifier_FingerprintAndProgrammingDateOfLogicalSoftwareBlocks> {
  using Proxy::Proxy;
};
}  // namespace proxy
class DataIdentifier_FingerprintAndProgrammingDateOfLogicalSoftwareBlocks_extension final
    : public kesto::dm::frame::Data_identifier_extension<
          proxy::DataIdentifier_FingerprintAndProgrammingDateOfLogicalSoftwareBlocksProxy> {};

}  // namespace quorvel::services::diag::d_f15b
