/*
 * Declares a data identifier with the same record shape as d_0401, a one-byte array then a byte
 * vector, with its own proxy and extension.
 */
#pragma once
#include "frame/unit.h"

namespace quorvel::services::diag::d_17f0 {

// The types stay distinct because each struct is its own CRTP argument; only the record type is
// shared.
struct DataIdentifier_EMMCStatisticsAdaptive
    : kesto::dm::frame::Data_identifier<
          DataIdentifier_EMMCStatisticsAdaptive,
          kesto::dm::frame::Record<std::array<std::uint8_t, 1>, std::vector<std::uint8_t>>> {
  static constexpr char service_name[] = "quorvel::services::diag::d_17f0::DataIdentifier_EMMCStatisticsAdaptive";
};

namespace proxy {
struct DataIdentifier_EMMCStatisticsAdaptiveProxy final
    : kesto::dm::frame::Proxy<DataIdentifier_EMMCStatisticsAdaptive> {
  using Proxy::Proxy;
};
}  // namespace proxy
class DataIdentifier_EMMCStatisticsAdaptive_extension final
    : public kesto::dm::frame::Data_identifier_extension<proxy::DataIdentifier_EMMCStatisticsAdaptiveProxy> {};

}  // namespace quorvel::services::diag::d_17f0
