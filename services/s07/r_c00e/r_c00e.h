/*
 * Declares a Routine_c routine that takes one input byte and records two bytes and a byte vector,
 * with its proxy and extension.
 */
#pragma once
#include "frame/unit.h"

namespace quorvel::services::diag::r_c00e {

// The vector is the last record field, so only its length is left open in the type.
struct RoutineService_CheckUpdate
    : kesto::dm::frame::Routine_c<RoutineService_CheckUpdate, kesto::dm::frame::Inputs<std::uint8_t>,
                                  kesto::dm::frame::Record<std::uint8_t, std::uint8_t, std::vector<std::uint8_t>>> {
  static constexpr char service_name[] = "quorvel::services::diag::r_c00e::RoutineService_CheckUpdate";
};

namespace proxy {
struct RoutineService_CheckUpdateProxy final : kesto::dm::frame::Proxy<RoutineService_CheckUpdate> {
  using Proxy::Proxy;
};
}  // namespace proxy
class RoutineService_CheckUpdate_extension final
    : public kesto::dm::frame::Routine_extension<proxy::RoutineService_CheckUpdateProxy> {};

}  // namespace quorvel::services::diag::r_c00e
