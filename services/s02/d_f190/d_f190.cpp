/*
 * Provides the factory for the VehicleIdentificationNumber data-identifier extension.
 */
#include "services/s02/d_f190/d_f190.h"

namespace quorvel::services::diag::d_f190 {
// Heap-allocates a new extension per call, and the returned pointer is the only one to it.
kesto::dm::foundation::extension::Extension_data_identifier* make_extension() {
  return new DataIdentifier_VehicleIdentificationNumber_extension;
}
}  // namespace quorvel::services::diag::d_f190
