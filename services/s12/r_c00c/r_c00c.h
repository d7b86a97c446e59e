/*
 * Declares a routine whose inputs are a 1-byte and a 16-byte array and whose result is arrays of
 * 1, 1 and 16 bytes. It also declares the routine's proxy and the extension that calls it through
 * that proxy.
 */
#pragma once
#include "frame/unit.h"

namespace quorvel::services::diag::r_c00c {

// Every field on both sides is a fixed-size std::array, so inputs and results have set lengths: 1
// plus 16 bytes in, and 1, 1 and 16 bytes out.
struct RoutineService_PelkGetIdentityHash
    : kesto::dm::frame::Routine_b<RoutineService_PelkGetIdentityHash,
                                  kesto::dm::frame::Inputs<std::array<std::uint8_t, 1>, std::array<std::uint8_t, 16>>,
                                  kesto::dm::frame::Record<std::array<std::uint8_t, 1>, std::array<std::uint8_t, 1>,
                                                           std::array<std::uint8_t, 16>>> {
  // Qualified name used as the service id by discovery.
  static constexpr char service_name[] = "quorvel::services::diag::r_c00c::RoutineService_PelkGetIdentityHash";
};

namespace proxy {
// Inherits the Proxy constructors.
struct RoutineService_PelkGetIdentityHashProxy final : kesto::dm::frame::Proxy<RoutineService_PelkGetIdentityHash> {
  using Proxy::Proxy;
};
}  // namespace proxy
// Final; nothing beyond Routine_extension.
class RoutineService_PelkGetIdentityHash_extension final
    : public kesto::dm::frame::Routine_extension<proxy::RoutineService_PelkGetIdentityHashProxy> {};

}  // namespace quorvel::services::diag::r_c00c
