/*
 * Declares a routine that takes a 1-byte array and a 16-byte array and replies with two unsigned
 * bytes, together with its proxy and the routine extension that uses the proxy.
 */
#pragma once
#include "frame/unit.h"

namespace quorvel::services::diag::r_c00b {

// Both inputs are std::array, so their lengths are fixed by the type at 1 and 16 bytes; the reply
// record holds two single-byte fields.
struct RoutineService_PelkCheckVerificationHash
    : kesto::dm::frame::Routine_b<RoutineService_PelkCheckVerificationHash,
                                  kesto::dm::frame::Inputs<std::array<std::uint8_t, 1>, std::array<std::uint8_t, 16>>,
                                  kesto::dm::frame::Record<std::uint8_t, std::uint8_t>> {
  // Qualified string logged as the service id.
  static constexpr char service_name[] = "quorvel::services::diag::r_c00b::RoutineService_PelkCheckVerificationHash";
};

namespace proxy {
// Constructors inherited from Proxy.
struct RoutineService_PelkCheckVerificationHashProxy final
    : kesto::dm::frame::Proxy<RoutineService_PelkCheckVerificationHash> {
  using Proxy::Proxy;
};
}  // namespace proxy
// Final and empty extension over the proxy.
class RoutineService_PelkCheckVerificationHash_extension final
    : public kesto::dm::frame::Routine_extension<proxy::RoutineService_PelkCheckVerificationHashProxy> {};

}  // namespace quorvel::services::diag::r_c00b
