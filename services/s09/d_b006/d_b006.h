/*
 * Declares a data identifier whose record is one std::vector<std::uint8_t>, plus a proxy and an
 * extension tied to it by template arguments.
 */
#pragma once
#include "frame/unit.h"

namespace quorvel::services::diag::d_b006 {

struct DataIdentifier_SecFilteredPacketsAboveLayer3
    : kesto::dm::frame::Data_identifier<DataIdentifier_SecFilteredPacketsAboveLayer3,
                                        kesto::dm::frame::Record<std::vector<std::uint8_t>>> {
  // Repeats the namespace and struct name in full, so a rename of either must be mirrored here.
  static constexpr char service_name[] =
      "quorvel::services::diag::d_b006::DataIdentifier_SecFilteredPacketsAboveLayer3";
};

namespace proxy {
struct DataIdentifier_SecFilteredPacketsAboveLayer3Proxy final
    : kesto::dm::frame::Proxy<DataIdentifier_SecFilteredPacketsAboveLayer3> {
  using Proxy::Proxy;
};
}  // namespace proxy
class DataIdentifier_SecFilteredPacketsAboveLayer3_extension final
    : public kesto::dm::frame::Data_identifier_extension<proxy::DataIdentifier_SecFilteredPacketsAboveLayer3Proxy> {};

}  // namespace quorvel::services::diag::d_b006
