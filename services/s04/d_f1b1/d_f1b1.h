/*
 * Declares a data identifier whose record holds one fixed 14-byte array, a proxy over that
 * identifier, and an extension built on the proxy, linked only by template arguments.
 */
#pragma once
#include "frame/unit.h"

namespace quorvel::services::diag::d_f1b1 {

// The type passes itself as the first template argument to Data_identifier, so the base sees the
// derived type at compile time.
struct DataIdentifier_QuorvelApplicationDataSetIdentification
    : kesto::dm::frame::Data_identifier<DataIdentifier_QuorvelApplicationDataSetIdentification,
                                        kesto::dm::frame::Record<std::array<std::uint8_t, 14>>> {
  static constexpr char service_name[] =
      "quorvel::services::diag::d_f1b1::DataIdentifier_QuorvelApplicationDataSetIdentification";
};

namespace proxy {
struct DataIdentifier_QuorvelApplicationDataSetIdentificationProxy final
    : kesto::dm::frame::Proxy<DataIdentifier_QuorvelApplicationDataSetIdentification> {
  using Proxy::Proxy;
};
}  // namespace proxy
class DataIdentifier_QuorvelApplicationDataSetIdentification_extension final
    : public kesto::dm::frame::Data_identifier_extension<
          proxy::DataIdentifier_QuorvelApplicationDataSetIdentificationProxy> {};

}  // namespace quorvel::services::diag::d_f1b1
