/*
 * Declares the EraseMemory routine as a Routine_a that takes two single-byte inputs and returns a
 * single byte. A final proxy wraps the routine, and an extension class is built on that proxy.
 */
#pragma once
#include "frame/unit.h"

namespace quorvel::services::diag::r_ff00 {

// The two uint8_t inputs are separate fields in the listed order, each ranging from 0 to 255. The
// record is one uint8_t.
struct RoutineService_EraseMemory
    : kesto::dm::frame::Routine_a<RoutineService_EraseMemory, kesto::dm::frame::Inputs<std::uint8_t, std::uint8_t>,
                                  kesto::dm::frame::Record<std::uint8_t>> {
  // The literal matches the namespace and struct name.
  static constexpr char service_name[] = "quorvel::services::diag::r_ff00::RoutineService_EraseMemory";
};

namespace proxy {
// Inherits the Proxy constructors through the using-declaration.
struct RoutineService_EraseMemoryProxy final : kesto::dm::frame::Proxy<RoutineService_EraseMemory> {
  using Proxy::Proxy;
};
}  // namespace proxy
class RoutineService_EraseMemory_extension final
    : public kesto::dm::frame::Routine_extension<proxy::RoutineService_EraseMemoryProxy> {};

}  // namespace quorvel::services::diag::r_ff00
