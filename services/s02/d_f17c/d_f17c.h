/*
 * Declares the QuorvelGARDILIdentificationString data identifier, whose record is made of four
 * fixed-size byte arrays. A final proxy wraps the identifier, and the extension class is built on
 * that proxy. make_extension in the paired source file instantiates the extension.
 */
#pragma once
#include "frame/unit.h"

namespace quorvel::services::diag::d_f17c {

// The record lists arrays of 7, 8, 4 and 4 bytes in that order, which gives 7+8+4+4 = 23 bytes of
// field data. Every field has a fixed length, so no part of this record can vary in size.
struct DataIdentifier_QuorvelGARDILIdentificationString
    : kesto::dm::frame::Data_identifier<
          DataIdentifier_QuorvelGARDILIdentificationString,
          kesto::dm::frame::Record<std::array<std::uint8_t, 7>, std::array<std::uint8_t, 8>,
                                   std::array<std::uint8_t, 4>, std::array<std::uint8_t, 4>>> {
  // The literal repeats the namespace and struct name, and renames do not update it.
  static constexpr char service_name[] =
      "quorvel::services::diag::d_f17c::DataIdentifier_QuorvelGARDILIdentificationString";
};

namespace proxy {
// Takes over the Proxy constructors through the using-declaration.
struct DataIdentifier_QuorvelGARDILIdentificationStringProxy final
    : kesto::dm::frame::Proxy<DataIdentifier_QuorvelGARDILIdentificationString> {
  using Proxy::Proxy;
};
}  // namespace proxy
class DataIdentifier_QuorvelGARDILIdentificationString_extension final
    : public kesto::dm::frame::Data_identifier_extension<proxy::DataIdentifier_QuorvelGARDILIdentificationStringProxy> {
};

}  // namespace quorvel::services::diag::d_f17c
