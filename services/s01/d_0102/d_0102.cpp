/*
 * Provides the factory for the BasicSettingsStatus data-identifier extension.
 */
#include "services/s01/d_0102/d_0102.h"

namespace quorvel::services::diag::d_0102 {
// Each call allocates a new extension with new and returns it through its base-class pointer, so
// the caller receives the only pointer to it.
kesto::dm::foundation::extension::Extension_data_identifier* make_extension() {
  return new DataIdentifier_BasicSettingsStatus_extension;
}
}  // namespace quorvel::services::diag::d_0102
