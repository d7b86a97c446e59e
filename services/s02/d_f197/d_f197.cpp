/*
 * Provides the factory for the QuorvelSystemNameOrEngineType data-identifier extension.
 */
#include "services/s02/d_f197/d_f197.h"

namespace quorvel::services::diag::d_f197 {
// Every call allocates a new extension and returns it as an Extension_data_identifier pointer
// owned by the caller.
kesto::dm::foundation::extension::Extension_data_identifier* make_extension() {
  return new DataIdentifier_QuorvelSystemNameOrEngineType_extension;
}
}  // namespace quorvel::services::diag::d_f197
