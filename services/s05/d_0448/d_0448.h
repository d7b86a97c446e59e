/*
 * Declares a data identifier whose record is one byte followed by a std::vector<std::uint8_t>,
 * with its proxy and extension.
 */
#pragma once
#include "frame/unit.h"

namespace quorvel::services::diag::d_0448 {

// Unlike a fixed array, the vector field sets no length in the type, so its size, including zero,
// is known only at run time.
struct DataIdentifier_ProgrammingPreconditions
    : kesto::dm::frame::Data_identifier<DataIdentifier_ProgrammingPreconditions,
                                        kesto::dm::frame::Record<std::uint8_t, std::vector<std::uint8_t>>> {
  static constexpr char service_name[] = "quorvel::services::diag::d_0448::DataIdentifier_ProgrammingPreconditions";
};

namespace proxy {
struct DataIdentifier_ProgrammingPreconditionsProxy final
    : kesto::dm::frame::Proxy<DataIdentifier_ProgrammingPreconditions> {
  using Proxy::Proxy;
};
}  // namespace proxy
class DataIdentifier_ProgrammingPreconditions_extension final
    : public kesto::dm::frame::Data_identifier_extension<proxy::DataIdentifier_ProgrammingPreconditionsProxy> {};

}  // namespace quorvel::services::diag::d_0448
