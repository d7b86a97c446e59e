/*
 * Declares a data identifier with a one-field record of type std::uint16_t, plus a proxy for it
 * and an extension that works through that proxy.
 */
#pragma once
#include "frame/unit.h"

namespace quorvel::services::diag::d_b105 {

// The identifier passes itself first, CRTP style; the second argument fixes the record to a single
// 16-bit field.
struct DataIdentifier_SomeipCounterInvalidSomeipMessages
    : kesto::dm::frame::Data_identifier<DataIdentifier_SomeipCounterInvalidSomeipMessages,
                                        kesto::dm::frame::Record<std::uint16_t>> {
  // Qualified name that discovery logs as the service id.
  static constexpr char service_name[] =
      "quorvel::services::diag::d_b105::DataIdentifier_SomeipCounterInvalidSomeipMessages";
};

namespace proxy {
// Adds nothing beyond the inherited constructors.
struct DataIdentifier_SomeipCounterInvalidSomeipMessagesProxy final
    : kesto::dm::frame::Proxy<DataIdentifier_SomeipCounterInvalidSomeipMessages> {
  using Proxy::Proxy;
};
}  // namespace proxy
// Final and empty extension over the proxy.
class DataIdentifier_SomeipCounterInvalidSomeipMessages_extension final
    : public kesto::dm::frame::Data_identifier_extension<
          proxy::DataIdentifier_SomeipCounterInvalidSomeipMessagesProxy> {};

}  // namespace quorvel::services::diag::d_b105
