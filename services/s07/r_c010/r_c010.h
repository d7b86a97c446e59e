/*
 * Declares a Routine_c routine whose inputs are two bytes and a byte vector and whose record is
 * three bytes and a byte vector, with its proxy and extension.
 */
#pragma once
#include "frame/unit.h"

namespace quorvel::services::diag::r_c010 {

// In both lists the vector comes last, after the fixed-width fields.
struct RoutineService_StartUpdate
    : kesto::dm::frame::Routine_c<
          RoutineService_StartUpdate, kesto::dm::frame::Inputs<std::uint8_t, std::uint8_t, std::vector<std::uint8_t>>,
          kesto::dm::frame::Record<std::uint8_t, std::uint8_t, std::uint8_t, std::vector<std::uint8_t>>> {
  static constexpr char service_name[] = "quorvel::services::diag::r_c010::RoutineService_StartUpdate";
};

namespace proxy {
struct RoutineService_StartUpdateProxy final : kesto::dm::frame::Proxy<RoutineService_StartUpdate> {
  using Proxy::Proxy;
};
}  // namespace proxy
class RoutineService_StartUpdate_extension final
    : public kesto::dm::frame::Routine_extension<proxy::RoutineService_StartUpdateProxy> {};

}  // namespace quorvel::services::diag::r_c010
