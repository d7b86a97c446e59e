/*
 * Declares a routine that takes one byte and a byte vector, and answers with two bytes and a byte
 * vector. It also declares the routine's proxy and the extension that calls it through the proxy.
 */
#pragma once
#include "frame/unit.h"

namespace quorvel::services::diag::r_0648 {

// Routine_b, not Routine_c, is the base here; both the input list and the result record end with
// variable-length vectors.
struct RoutineService_PelkDebug
    : kesto::dm::frame::Routine_b<RoutineService_PelkDebug,
                                  kesto::dm::frame::Inputs<std::uint8_t, std::vector<std::uint8_t>>,
                                  kesto::dm::frame::Record<std::uint8_t, std::uint8_t, std::vector<std::uint8_t>>> {
  // Qualified string used as the service id.
  static constexpr char service_name[] = "quorvel::services::diag::r_0648::RoutineService_PelkDebug";
};

namespace proxy {
// Inherits the Proxy constructors.
struct RoutineService_PelkDebugProxy final : kesto::dm::frame::Proxy<RoutineService_PelkDebug> {
  using Proxy::Proxy;
};
}  // namespace proxy
// Final and empty routine extension.
class RoutineService_PelkDebug_extension final
    : public kesto::dm::frame::Routine_extension<proxy::RoutineService_PelkDebugProxy> {};

}  // namespace quorvel::services::diag::r_0648
