/*
 * Provides the factory for the ASAMODXFileIdentifier data-identifier extension.
 */
#include "services/s02/d_f19e/d_f19e.h"

namespace quorvel::services::diag::d_f19e {
// Allocates a new extension on each call and hands the only pointer to the caller.
kesto::dm::foundation::extension::Extension_data_identifier* make_extension() {
  return new DataIdentifier_ASAMODXFileIdentifier_extension;
}
}  // namespace quorvel::services::diag::d_f19e
