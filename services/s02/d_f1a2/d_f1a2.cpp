/*
 * Provides the factory for the ASAMODXFileVersion data-identifier extension.
 */
#include "services/s02/d_f1a2/d_f1a2.h"

namespace quorvel::services::diag::d_f1a2 {
// Returns a newly heap-allocated extension through its base pointer on every call.
kesto::dm::foundation::extension::Extension_data_identifier* make_extension() {
  return new DataIdentifier_ASAMODXFileVersion_extension;
}
}  // namespace quorvel::services::diag::d_f1a2
