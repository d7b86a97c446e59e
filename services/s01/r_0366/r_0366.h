/*
 * Declares the ResetOfAllAdaptions routine as a Routine_c that takes a three-byte input and
 * returns a one-byte record. It also declares a final proxy over that routine and an extension
 * class on the proxy. make_extension in the matching source file creates that extension.
 */
#pragma once
#include "frame/unit.h"

namespace quorvel::services::diag::r_0366 {

// Inputs holds a std::array of exactly 3 bytes, so an input value always has three elements. The
// record is a single uint8_t.
struct RoutineService_ResetOfAllAdaptions
    : kesto::dm::frame::Routine_c<RoutineService_ResetOfAllAdaptions,
                                  kesto::dm::frame::Inputs<std::array<std::uint8_t, 3>>,
                                  kesto::dm::frame::Record<std::uint8_t>> {
  // Namespace-qualified name kept as a literal that must be edited by hand if the struct moves.
  static constexpr char service_name[] = "quorvel::services::diag::r_0366::RoutineService_ResetOfAllAdaptions";
};

namespace proxy {
// Inherits the Proxy constructors unchanged and adds no members.
struct RoutineService_ResetOfAllAdaptionsProxy final : kesto::dm::frame::Proxy<RoutineService_ResetOfAllAdaptions> {
  using Proxy::Proxy;
};
}  // namespace proxy
class RoutineService_ResetOfAllAdaptions_extension final
    : public kesto::dm::frame::Routine_extension<proxy::RoutineService_ResetOfAllAdaptionsProxy> {};

}  // namespace quorvel::services::diag::r_0366
