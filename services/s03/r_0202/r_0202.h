/*
 * Declares the CheckMemory routine as a Routine_a that takes a byte vector as input and returns
 * one byte. A final proxy wraps the routine, and an extension class is built on that proxy.
 */
#pragma once
#include "frame/unit.h"

namespace quorvel::services::diag::r_0202 {

// The input is a std::vector of bytes, so its length varies and may be empty. The record is a
// single uint8_t.
struct RoutineService_CheckMemory
    : kesto::dm::frame::Routine_a<RoutineService_CheckMemory, kesto::dm::frame::Inputs<std::vector<std::uint8_t>>,
                                  kesto::dm::frame::Record<std::uint8_t>> {
  // Literal copy of the namespace and struct name.
  static constexpr char service_name[] = "quorvel::services::diag::r_0202::RoutineService_CheckMemory";
};

namespace proxy {
// Inherits every constructor of Proxy through the using-declaration.
struct RoutineService_CheckMemoryProxy final : kesto::dm::frame::Proxy<RoutineService_CheckMemory> {
  using Proxy::Proxy;
};
}  // namespace proxy
class RoutineService_CheckMemory_extension final
    : public kesto::dm::frame::Routine_extension<proxy::RoutineService_CheckMemoryProxy> {};

}  // namespace quorvel::services::diag::r_0202
