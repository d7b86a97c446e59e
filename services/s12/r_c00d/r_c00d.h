/*
 * Declares a routine taking a single unsigned byte and returning arrays of 1, 1 and 16 bytes,
 * along with the proxy for it and the extension that goes through that proxy.
 */
#pragma once
#include "frame/unit.h"

namespace quorvel::services::diag::r_c00d {

// The lone input is a plain std::uint8_t, while all three result fields are fixed-length
// std::array types.
struct RoutineService_PelkGetPssHash
    : kesto::dm::frame::Routine_b<RoutineService_PelkGetPssHash, kesto::dm::frame::Inputs<std::uint8_t>,
                                  kesto::dm::frame::Record<std::array<std::uint8_t, 1>, std::array<std::uint8_t, 1>,
                                                           std::array<std::uint8_t, 16>>> {
  // Qualified string reported as the service id during discovery.
  static constexpr char service_name[] = "quorvel::services::diag::r_c00d::RoutineService_PelkGetPssHash";
};

namespace proxy {
// Reuses the base constructors.
struct RoutineService_PelkGetPssHashProxy final : kesto::dm::frame::Proxy<RoutineService_PelkGetPssHash> {
  using Proxy::Proxy;
};
}  // namespace proxy
// Sealed, empty routine extension.
class RoutineService_PelkGetPssHash_extension final
    : public kesto::dm::frame::Routine_extension<proxy::RoutineService_PelkGetPssHashProxy> {};

}  // namespace quorvel::services::diag::r_c00d
