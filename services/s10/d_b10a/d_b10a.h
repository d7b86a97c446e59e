/*
 * Declares a data identifier carrying a single std::uint16_t, the proxy for it, and the extension
 * bound to that proxy.
 */
#pragma once
#include "frame/unit.h"

namespace quorvel::services::diag::d_b10a {

// The self type goes first, in the curiously recurring pattern; the record allows 0 to 65535 and
// has only this one field.
struct DataIdentifier_SomeipCounterInvalidSomeipMessagesProtocolVersion
    : kesto::dm::frame::Data_identifier<DataIdentifier_SomeipCounterInvalidSomeipMessagesProtocolVersion,
                                        kesto::dm::frame::Record<std::uint16_t>> {
  // Qualified name that discovery logs as the service id.
  static constexpr char service_name[] =
      "quorvel::services::diag::d_b10a::DataIdentifier_SomeipCounterInvalidSomeipMessagesProtocolVersion";
};

namespace proxy {
// Reuses the Proxy constructors.
struct DataIdentifier_SomeipCounterInvalidSomeipMessagesProtocolVersionProxy final
    : kesto::dm::frame::Proxy<DataIdentifier_SomeipCounterInvalidSomeipMessagesProtocolVersion> {
  using Proxy::Proxy;
};
}  // namespace proxy
// Final and empty extension; every member comes from the base.
class DataIdentifier_SomeipCounterInvalidSomeipMessagesProtocolVersion_extension final
    : public kesto::dm::frame::Data_identifier_extension<
          proxy::DataIdentifier_SomeipCounterInvalidSomeipMessagesProtocolVersionProxy> {};

}  // namespace quorvel::services::diag::d_b10a
