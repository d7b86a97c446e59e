/*
 * Provides the factory for the QuorvelApplicationSoftwareVersionNumber data-identifier extension.
 */
#include "services/s02/d_f189/d_f189.h"

namespace quorvel::services::diag::d_f189 {
// Creates a new extension on every call and returns it through the Extension_data_identifier base
// pointer.
kesto::dm::foundation::extension::Extension_data_identifier* make_extension() {
  return new DataIdentifier_QuorvelApplicationSoftwareVersionNumber_extension;
}
}  // namespace quorvel::services::diag::d_f189
