/*
 * Declares a data identifier holding one byte, along with the proxy and extension that wrap it.
 */
#pragma once
#include "frame/unit.h"

namespace quorvel::services::diag::d_17f2 {

struct DataIdentifier_EMMCBudgetExceedance
    : kesto::dm::frame::Data_identifier<DataIdentifier_EMMCBudgetExceedance, kesto::dm::frame::Record<std::uint8_t>> {
  // A static constexpr array is implicitly inline, so the header can be included from several
  // translation units.
  static constexpr char service_name[] = "quorvel::services::diag::d_17f2::DataIdentifier_EMMCBudgetExceedance";
};

namespace proxy {
struct DataIdentifier_EMMCBudgetExceedanceProxy final : kesto::dm::frame::Proxy<DataIdentifier_EMMCBudgetExceedance> {
  using Proxy::Proxy;
};
}  // namespace proxy
class DataIdentifier_EMMCBudgetExceedance_extension final
    : public kesto::dm::frame::Data_identifier_extension<proxy::DataIdentifier_EMMCBudgetExceedanceProxy> {};

}  // namespace quorvel::services::diag::d_17f2
