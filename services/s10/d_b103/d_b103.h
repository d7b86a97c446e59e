/*
 * Declares a data identifier whose record is a single 16-bit unsigned value, holding 0 to 65535.
 * It also declares the proxy type and the extension that reads the identifier through the proxy.
 */
#pragma once
#include "frame/unit.h"

namespace quorvel::services::diag::d_b103 {

// CRTP base: the identifier passes its own type first and one std::uint16_t as the record.
struct DataIdentifier_SomeipCounterInvalidSomeipSubscriptions
    : kesto::dm::frame::Data_identifier<DataIdentifier_SomeipCounterInvalidSomeipSubscriptions,
                                        kesto::dm::frame::Record<std::uint16_t>> {
  // Qualified name reported as the service id during discovery.
  static constexpr char service_name[] =
      "quorvel::services::diag::d_b103::DataIdentifier_SomeipCounterInvalidSomeipSubscriptions";
};

namespace proxy {
// Inherits the Proxy constructors.
struct DataIdentifier_SomeipCounterInvalidSomeipSubscriptionsProxy final
    : kesto::dm::frame::Proxy<DataIdentifier_SomeipCounterInvalidSomeipSubscriptions> {
  using Proxy::Proxy;
};
}  // namespace proxy
// Final; it adds nothing to Data_identifier_extension.
class DataIdentifier_SomeipCounterInvalidSomeipSubscriptions_extension final
    : public kesto::dm::frame::Data_identifier_extension<
          proxy::DataIdentifier_SomeipCounterInvalidSomeipSubscriptionsProxy> {};

}  // namespace quorvel::services::diag::d_b103
