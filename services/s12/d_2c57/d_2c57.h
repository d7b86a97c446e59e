/*
 * Declares a data identifier whose record is two unsigned bytes and a byte vector, with the proxy
 * for it and the extension that reads it through that proxy.
 */
#pragma once
#include "frame/unit.h"

namespace quorvel::services::diag::d_2c57 {

// The trailing std::vector has no length fixed in the type, unlike the two leading bytes, so the
// record's size is not constant.
struct DataIdentifier_PelkMissingKeyHistory
    : kesto::dm::frame::Data_identifier<
          DataIdentifier_PelkMissingKeyHistory,
          kesto::dm::frame::Record<std::uint8_t, std::uint8_t, std::vector<std::uint8_t>>> {
  // Qualified string that discovery logs as the service id.
  static constexpr char service_name[] = "quorvel::services::diag::d_2c57::DataIdentifier_PelkMissingKeyHistory";
};

namespace proxy {
// Inherits the base constructors.
struct DataIdentifier_PelkMissingKeyHistoryProxy final : kesto::dm::frame::Proxy<DataIdentifier_PelkMissingKeyHistory> {
  using Proxy::Proxy;
};
}  // namespace proxy
// Final and empty extension.
class DataIdentifier_PelkMissingKeyHistory_extension final
    : public kesto::dm::frame::Data_identifier_extension<proxy::DataIdentifier_PelkMissingKeyHistoryProxy> {};

}  // namespace quorvel::services::diag::d_2c57
