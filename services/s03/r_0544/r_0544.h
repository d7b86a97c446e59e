/*
 * Declares the VerifyPartialSoftwareChecksum routine as a Routine_c that takes a 16-bit value
 * followed by a byte vector and returns a single byte. It also declares a final proxy over the
 * routine and an extension class built on it.
 */
#pragma once
#include "frame/unit.h"

namespace quorvel::services::diag::r_0544 {

// Inputs are ordered as a uint16_t, with values 0 to 65535, followed by a byte vector of any
// length, including empty. The record is one uint8_t.
struct RoutineService_VerifyPartialSoftwareChecksum
    : kesto::dm::frame::Routine_c<RoutineService_VerifyPartialSoftwareChecksum,
                                  kesto::dm::frame::Inputs<std::uint16_t, std::vector<std::uint8_t>>,
                                  kesto::dm::frame::Record<std::uint8_t>> {
  // Namespace-qualified struct name kept as a literal.
  static constexpr char service_name[] =
      "quorvel::services::diag::r_0544::RoutineService_VerifyPartialSoftwareChecksum";
};

namespace proxy {
// Inherits the Proxy constructors and declares nothing else.
struct RoutineService_VerifyPartialSoftwareChecksumProxy final
    : kesto::dm::frame::Proxy<RoutineService_VerifyPartialSoftwareChecksum> {
  using Proxy::Proxy;
};
}  // namespace proxy
class RoutineService_VerifyPartialSoftwareChecksum_extension final
    : public kesto::dm::frame::Routine_extension<proxy::RoutineService_VerifyPartialSoftwareChecksumProxy> {};

}  // namespace quorvel::services::diag::r_0544
