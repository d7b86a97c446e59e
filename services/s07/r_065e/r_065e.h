/*
 * Declares a Routine_c routine with an empty Inputs<> list and a one-byte record, plus its proxy
 * and its Routine_extension.
 */
#pragma once
#include "frame/unit.h"

namespace quorvel::services::diag::r_065e {

// Inputs<> names no fields, so a call carries no input data; the one-byte record is all the
// routine declares.
struct RoutineService_ClearDowngradeProtectionData
    : kesto::dm::frame::Routine_c<RoutineService_ClearDowngradeProtectionData, kesto::dm::frame::Inputs<>,
                                  kesto::dm::frame::Record<std::uint8_t>> {
  static constexpr char service_name[] = "quorvel::services::diag::r_065e::RoutineService_ClearDowngradeProtectionData";
};

namespace proxy {
struct RoutineService_ClearDowngradeProtectionDataProxy final
    : kesto::dm::frame::Proxy<RoutineService_ClearDowngradeProtectionData> {
  using Proxy::Proxy;
};
}  // namespace proxy
class RoutineService_ClearDowngradeProtectionData_extension final
    : public kesto::dm::frame::Routine_extension<proxy::RoutineService_ClearDowngradeProtectionDataProxy> {};

}  // namespace quorvel::services::diag::r_065e
