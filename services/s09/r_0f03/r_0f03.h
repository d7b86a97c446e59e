/*
 * Declares a routine service that takes no inputs and answers with a record of one unsigned byte.
 * It also declares the routine's proxy and the routine extension that calls the routine through
 * that proxy.
 */
#pragma once
#include "frame/unit.h"

namespace quorvel::services::diag::r_0f03 {

// The empty Inputs list means a call carries no parameters; the single uint8_t is the whole result
// record.
struct RoutineService_SecResetCounterFirewallAndEthernetPortStatistics
    : kesto::dm::frame::Routine_c<RoutineService_SecResetCounterFirewallAndEthernetPortStatistics,
                                  kesto::dm::frame::Inputs<>, kesto::dm::frame::Record<std::uint8_t>> {
  // Qualified name that the discovery layer uses as the service id.
  static constexpr char service_name[] =
      "quorvel::services::diag::r_0f03::RoutineService_SecResetCounterFirewallAndEthernetPortStatistics";
};

namespace proxy {
// Reuses every Proxy constructor.
struct RoutineService_SecResetCounterFirewallAndEthernetPortStatisticsProxy final
    : kesto::dm::frame::Proxy<RoutineService_SecResetCounterFirewallAndEthernetPortStatistics> {
  using Proxy::Proxy;
};
}  // namespace proxy
// Final and empty; everything comes from Routine_extension over the proxy.
class RoutineService_SecResetCounterFirewallAndEthernetPortStatistics_extension final
    : public kesto::dm::frame::Routine_extension<
          proxy::RoutineService_SecResetCounterFirewallAndEthernetPortStatisticsProxy> {};

}  // namespace quorvel::services::diag::r_0f03
