/*
 * Declares the QuorvelSparePartNumber data identifier, whose record is one 11-byte array, together
 * with its final proxy and the extension class built on that proxy. The paired source file's
 * make_extension allocates the extension.
 */
#pragma once
#include "frame/unit.h"

namespace quorvel::services::diag::d_f187 {

// The record is one std::array of 11 bytes. Its length is fixed by the type, so no shorter or
// longer value fits.
struct DataIdentifier_QuorvelSparePartNumber
    : kesto::dm::frame::Data_identifier<DataIdentifier_QuorvelSparePartNumber,
                                        kesto::dm::frame::Record<std::array<std::uint8_t, 11>>> {
  // Namespace-qualified struct name as a hand-maintained literal.
  static constexpr char service_name[] = "quorvel::services::diag::d_f187::DataIdentifier_QuorvelSparePartNumber";
};

namespace proxy {
// Inherits the Proxy constructors and adds nothing of its own.
struct DataIdentifier_QuorvelSparePartNumberProxy final
    : kesto::dm::frame::Proxy<DataIdentifier_QuorvelSparePartNumber> {
  using Proxy::Proxy;
};
}  // namespace proxy
class DataIdentifier_QuorvelSparePartNumber_extension final
    : public kesto::dm::frame::Data_identifier_extension<proxy::DataIdentifier_QuorvelSparePartNumberProxy> {};

}  // namespace quorvel::services::diag::d_f187
