/*
 * Provides the factory for the SystemSupplierECUSoftwareVersionNumber data-identifier extension.
 */
#include "services/s02/d_f195/d_f195.h"

namespace quorvel::services::diag::d_f195 {
// Returns a freshly allocated extension through its base pointer, and the caller holds the only
// reference.
kesto::dm::foundation::extension::Extension_data_identifier* make_extension() {
  return new DataIdentifier_SystemSupplierECUSoftwareVersionNumber_extension;
}
}  // namespace quorvel::services::diag::d_f195
