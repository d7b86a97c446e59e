/*
 * Provides the factory for the QuorvelGARDILIdentificationString data-identifier extension.
 */
#include "services/s02/d_f17c/d_f17c.h"

namespace quorvel::services::diag::d_f17c {
// Allocates a fresh extension with new on each call. The returned base pointer is the only
// reference to it.
kesto::dm::foundation::extension::Extension_data_identifier* make_extension() {
  return new DataIdentifier_QuorvelGARDILIdentificationString_extension;
}
}  // namespace quorvel::services::diag::d_f17c
