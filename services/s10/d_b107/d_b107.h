/*
 * Declares a data identifier whose record is one unsigned 16-bit value, along with the proxy type
 * and the data identifier extension that uses the proxy.
 */
#pragma once
#include "frame/unit.h"

namespace quorvel::services::diag::d_b107 {

// Self-referencing base: its own type comes first, then a record of a single std::uint16_t, range
// 0 to 65535.
struct DataIdentifier_SomeipCounterInvalidSomeipMessagesMethodId
    : kesto::dm::frame::Data_identifier<DataIdentifier_SomeipCounterInvalidSomeipMessagesMethodId,
                                        kesto::dm::frame::Record<std::uint16_t>> {
  // Qualified string reported as the service id when discovery runs.
  static constexpr char service_name[] =
      "quorvel::services::diag::d_b107::DataIdentifier_SomeipCounterInvalidSomeipMessagesMethodId";
};

namespace proxy {
// Exposes the Proxy constructors through the using-declaration.
struct DataIdentifier_SomeipCounterInvalidSomeipMessagesMethodIdProxy final
    : kesto::dm::frame::Proxy<DataIdentifier_SomeipCounterInvalidSomeipMessagesMethodId> {
  using Proxy::Proxy;
};
}  // namespace proxy
// Final; all behaviour lives in Data_identifier_extension.
class DataIdentifier_SomeipCounterInvalidSomeipMessagesMethodId_extension final
    : public kesto::dm::frame::Data_identifier_extension<
          proxy::DataIdentifier_SomeipCounterInvalidSomeipMessagesMethodIdProxy> {};

}  // namespace quorvel::services::diag::d_b107
