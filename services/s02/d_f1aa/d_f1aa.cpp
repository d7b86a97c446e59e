/*
 * Provides the factory for the QuorvelWorkshopSystemName data-identifier extension.
 */
#include "services/s02/d_f1aa/d_f1aa.h"

namespace quorvel::services::diag::d_f1aa {
// Creates a fresh extension per call and returns the only pointer to it as an
// Extension_data_identifier pointer.
kesto::dm::foundation::extension::Extension_data_identifier* make_extension() {
  return new DataIdentifier_QuorvelWorkshopSystemName_extension;
}
}  // namespace quorvel::services::diag::d_f1aa
