/*
 * Declares the QuorvelSystemNameOrEngineType data identifier, whose record is a 13-byte array,
 * with a final proxy over it and an extension class on that proxy. The paired make_extension
 * instantiates the extension.
 */
#pragma once
#include "frame/unit.h"

namespace quorvel::services::diag::d_f197 {

// The record is one std::array of 13 bytes, so a value of any other length cannot be stored in it.
struct DataIdentifier_QuorvelSystemNameOrEngineType
    : kesto::dm::frame::Data_identifier<DataIdentifier_QuorvelSystemNameOrEngineType,
                                        kesto::dm::frame::Record<std::array<std::uint8_t, 13>>> {
  // Hand-written copy of the namespace-qualified struct name.
  static constexpr char service_name[] =
      "quorvel::services::diag::d_f197::DataIdentifier_QuorvelSystemNameOrEngineType";
};

namespace proxy {
// Takes the Proxy constructors as they are and adds nothing.
struct DataIdentifier_QuorvelSystemNameOrEngineTypeProxy final
    : kesto::dm::frame::Proxy<DataIdentifier_QuorvelSystemNameOrEngineType> {
  using Proxy::Proxy;
};
}  // namespace proxy
class DataIdentifier_QuorvelSystemNameOrEngineType_extension final
    : public kesto::dm::frame::Data_identifier_extension<proxy::DataIdentifier_QuorvelSystemNameOrEngineTypeProxy> {};

}  // namespace quorvel::services::diag::d_f197
