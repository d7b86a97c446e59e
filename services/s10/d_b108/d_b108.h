/*
 * Declares a data identifier with a single std::uint16_t record field. It also declares its proxy
 * and the extension that reads it through that proxy.
 */
#pragma once
#include "frame/unit.h"

namespace quorvel::services::diag::d_b108 {

// Passes its own type first, CRTP style, so the base can refer to this identifier; the record
// holds one 16-bit unsigned field.
struct DataIdentifier_SomeipCounterInvalidSomeipMessagesServiceId
    : kesto::dm::frame::Data_identifier<DataIdentifier_SomeipCounterInvalidSomeipMessagesServiceId,
                                        kesto::dm::frame::Record<std::uint16_t>> {
  // Qualified name used as the service id in discovery logs.
  static constexpr char service_name[] =
      "quorvel::services::diag::d_b108::DataIdentifier_SomeipCounterInvalidSomeipMessagesServiceId";
};

namespace proxy {
// Constructors are inherited, nothing else added.
struct DataIdentifier_SomeipCounterInvalidSomeipMessagesServiceIdProxy final
    : kesto::dm::frame::Proxy<DataIdentifier_SomeipCounterInvalidSomeipMessagesServiceId> {
  using Proxy::Proxy;
};
}  // namespace proxy
// Sealed, empty extension over the proxy.
class DataIdentifier_SomeipCounterInvalidSomeipMessagesServiceId_extension final
    : public kesto::dm::frame::Data_identifier_extension<
          proxy::DataIdentifier_SomeipCounterInvalidSomeipMessagesServiceIdProxy> {};

}  // namespace quorvel::services::diag::d_b108
