/*
 * Declares a routine built on Routine_c that takes a three-byte array as input and records one
 * byte, with a proxy and an extension for it.
 */
#pragma once
#include "frame/unit.h"

namespace quorvel::services::diag::r_03e7 {

// Inputs and Record are separate template arguments, so the input shape and the recorded shape can
// change independently.
struct RoutineService_ResetToFactorySetting
    : kesto::dm::frame::Routine_c<RoutineService_ResetToFactorySetting,
                                  kesto::dm::frame::Inputs<std::array<std::uint8_t, 3>>,
                                  kesto::dm::frame::Record<std::uint8_t>> {
  static constexpr char service_name[] = "quorvel::services::diag::r_03e7::RoutineService_ResetToFactorySetting";
};

namespace proxy {
struct RoutineService_ResetToFactorySettingProxy final : kesto::dm::frame::Proxy<RoutineService_ResetToFactorySetting> {
  using Proxy::Proxy;
};
}  // namespace proxy
class RoutineService_ResetToFactorySetting_extension final
    : public kesto::dm::frame::Routine_extension<proxy::RoutineService_ResetToFactorySettingProxy> {};

}  // namespace quorvel::services::diag::r_03e7
