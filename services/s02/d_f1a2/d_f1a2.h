/*
 * Declares the ASAMODXFileVersion data identifier, whose record is a fixed 6-byte array, plus a
 * final proxy over it and the extension class that wraps the proxy. The paired make_extension
 * creates the extension.
 */
#pragma once
#include "frame/unit.h"

namespace quorvel::services::diag::d_f1a2 {

// The record is one std::array of 6 bytes, and its length is fixed at compile time.
struct DataIdentifier_ASAMODXFileVersion
    : kesto::dm::frame::Data_identifier<DataIdentifier_ASAMODXFileVersion,
                                        kesto::dm::frame::Record<std::array<std::uint8_t, 6>>> {
  // The string repeats the namespace and struct name and is not tied to them by the compiler.
  static constexpr char service_name[] = "quorvel::services::diag::d_f1a2::DataIdentifier_ASAMODXFileVersion";
};

namespace proxy {
// Inherits the Proxy constructors through the using-declaration.
struct DataIdentifier_ASAMODXFileVersionProxy final : kesto::dm::frame::Proxy<DataIdentifier_ASAMODXFileVersion> {
  using Proxy::Proxy;
};
}  // namespace proxy
class DataIdentifier_ASAMODXFileVersion_extension final
    : public kesto::dm::frame::Data_identifier_extension<proxy::DataIdentifier_ASAMODXFileVersionProxy> {};

}  // namespace quorvel::services::diag::d_f1a2
