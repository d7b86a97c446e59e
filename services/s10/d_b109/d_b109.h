/*
 * Declares a data identifier whose record is one 16-bit unsigned number, the proxy that wraps the
 * identifier, and the extension that works through that proxy.
 */
#pragma once
#include "frame/unit.h"

namespace quorvel::services::diag::d_b109 {

// The base receives the identifier's own type and a record of a single std::uint16_t, so readings
// range from 0 to 65535.
struct DataIdentifier_SomeipCounterInvalidSomeipMessagesInterfaceVersion
    : kesto::dm::frame::Data_identifier<DataIdentifier_SomeipCounterInvalidSomeipMessagesInterfaceVersion,
                                        kesto::dm::frame::Record<std::uint16_t>> {
  // Qualified string that discovery reports as the service id.
  static constexpr char service_name[] =
      "quorvel::services::diag::d_b109::DataIdentifier_SomeipCounterInvalidSomeipMessagesInterfaceVersion";
};

namespace proxy {
// Inherits the base Proxy constructors without change.
struct DataIdentifier_SomeipCounterInvalidSomeipMessagesInterfaceVersionProxy final
    : kesto::dm::frame::Proxy<DataIdentifier_SomeipCounterInvalidSomeipMessagesInterfaceVersion> {
  using Proxy::Proxy;
};
}  // namespace proxy
// Final and empty; its behaviour is Data_identifier_extension's for this proxy.
class DataIdentifier_SomeipCounterInvalidSomeipMessagesInterfaceVersion_extension final
    : public kesto::dm::frame::Data_identifier_extension<
          proxy::DataIdentifier_SomeipCounterInvalidSomeipMessagesInterfaceVersionProxy> {};

}  // namespace quorvel::services::diag::d_b109
