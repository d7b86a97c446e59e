/*
 * Declares a data identifier carrying one std::uint16_t as its record, together with its proxy and
 * the extension bound to that proxy.
 */
#pragma once
#include "frame/unit.h"

namespace quorvel::services::diag::d_b104 {

// The record type allows values from 0 to 65535; a count beyond that cannot be represented in this
// field.
struct DataIdentifier_SomeipCounterInvalidSomeipSdMessages
    : kesto::dm::frame::Data_identifier<DataIdentifier_SomeipCounterInvalidSomeipSdMessages,
                                        kesto::dm::frame::Record<std::uint16_t>> {
  // Fully qualified string, used as the service id in discovery records.
  static constexpr char service_name[] =
      "quorvel::services::diag::d_b104::DataIdentifier_SomeipCounterInvalidSomeipSdMessages";
};

namespace proxy {
// Inherits all Proxy constructors unchanged.
struct DataIdentifier_SomeipCounterInvalidSomeipSdMessagesProxy final
    : kesto::dm::frame::Proxy<DataIdentifier_SomeipCounterInvalidSomeipSdMessages> {
  using Proxy::Proxy;
};
}  // namespace proxy
// Sealed, with no members of its own.
class DataIdentifier_SomeipCounterInvalidSomeipSdMessages_extension final
    : public kesto::dm::frame::Data_identifier_extension<
          proxy::DataIdentifier_SomeipCounterInvalidSomeipSdMessagesProxy> {};

}  // namespace quorvel::services::diag::d_b104
