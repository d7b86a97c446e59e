/*
 * Declares a routine whose inputs are one unsigned byte followed by a byte vector and whose result
 * is two unsigned bytes. It also declares the proxy that wraps the routine and the extension built
 * on that proxy.
 */
#pragma once
#include "frame/unit.h"

namespace quorvel::services::diag::r_c00a {

// Only the input side has a variable-length field, the trailing std::vector; the result record is
// fixed at two std::uint8_t fields.
struct RoutineService_PelkHandleDownloadcontainer
    : kesto::dm::frame::Routine_b<RoutineService_PelkHandleDownloadcontainer,
                                  kesto::dm::frame::Inputs<std::uint8_t, std::vector<std::uint8_t>>,
                                  kesto::dm::frame::Record<std::uint8_t, std::uint8_t>> {
  // Qualified name that discovery reports as the service id.
  static constexpr char service_name[] = "quorvel::services::diag::r_c00a::RoutineService_PelkHandleDownloadcontainer";
};

namespace proxy {
// Takes over the Proxy constructors unchanged.
struct RoutineService_PelkHandleDownloadcontainerProxy final
    : kesto::dm::frame::Proxy<RoutineService_PelkHandleDownloadcontainer> {
  using Proxy::Proxy;
};
}  // namespace proxy
// Sealed; its behaviour is Routine_extension's over the proxy.
class RoutineService_PelkHandleDownloadcontainer_extension final
    : public kesto::dm::frame::Routine_extension<proxy::RoutineService_PelkHandleDownloadcontainerProxy> {};

}  // namespace quorvel::services::diag::r_c00a
