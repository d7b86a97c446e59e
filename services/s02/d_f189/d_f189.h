/*
 * Declares the QuorvelApplicationSoftwareVersionNumber data identifier, whose record is one 32-bit
 * unsigned integer. It also declares a final proxy over the identifier and an extension class on
 * that proxy, which make_extension in the matching source file allocates.
 */
#pragma once
#include "frame/unit.h"

namespace quorvel::services::diag::d_f189 {

// Record<std::uint32_t> holds a single unsigned value from 0 to 4294967295, taking 4 bytes. Unlike
// the array records elsewhere, it is one integer rather than a byte sequence.
struct DataIdentifier_QuorvelApplicationSoftwareVersionNumber
    : kesto::dm::frame::Data_identifier<DataIdentifier_QuorvelApplicationSoftwareVersionNumber,
                                        kesto::dm::frame::Record<std::uint32_t>> {
  // The literal matches the namespace and struct name and has to be changed by hand on rename.
  static constexpr char service_name[] =
      "quorvel::services::diag::d_f189::DataIdentifier_QuorvelApplicationSoftwareVersionNumber";
};

namespace proxy {
// Uses the Proxy constructors as they are through the using-declaration.
struct DataIdentifier_QuorvelApplicationSoftwareVersionNumberProxy final
    : kesto::dm::frame::Proxy<DataIdentifier_QuorvelApplicationSoftwareVersionNumber> {
  using Proxy::Proxy;
};
}  // namespace proxy
class DataIdentifier_QuorvelApplicationSoftwareVersionNumber_extension final
    : public kesto::dm::frame::Data_identifier_extension<
          proxy::DataIdentifier_QuorvelApplicationSoftwareVersionNumberProxy> {};

}  // namespace quorvel::services::diag::d_f189
