/*
 * Declares the SWCLIdentification data identifier, whose record holds three integer fields. A
 * final proxy wraps the identifier, and the extension class is built on that proxy.
 */
#pragma once
#include "frame/unit.h"

namespace quorvel::services::diag::d_01a6 {

// The record fields are a uint8_t followed by two uint16_t values, giving 1+2+2 = 5 bytes of field
// data. The two 16-bit fields each range from 0 to 65535.
struct DataIdentifier_SWCLIdentification
    : kesto::dm::frame::Data_identifier<DataIdentifier_SWCLIdentification,
                                        kesto::dm::frame::Record<std::uint8_t, std::uint16_t, std::uint16_t>> {
  // Literal spelling of the namespace-qualified struct name.
  static constexpr char service_name[] = "quorvel::services::diag::d_01a6::DataIdentifier_SWCLIdentification";
};

namespace proxy {
// Inherits the Proxy constructors through the using-declaration.
struct DataIdentifier_SWCLIdentificationProxy final : kesto::dm::frame::Proxy<DataIdentifier_SWCLIdentification> {
  using Proxy::Proxy;
};
}  // namespace proxy
class DataIdentifier_SWCLIdentification_extension final
    : public kesto::dm::frame::Data_identifier_extension<proxy::DataIdentifier_SWCLIdentificationProxy> {};

}  // namespace quorvel::services::diag::d_01a6
