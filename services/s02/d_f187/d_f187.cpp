/*
 * Provides the factory for the QuorvelSparePartNumber data-identifier extension.
 */
#include "services/s02/d_f187/d_f187.h"

namespace quorvel::services::diag::d_f187 {
// Each call returns a newly allocated extension as a base pointer, and the caller is the only
// holder.
kesto::dm::foundation::extension::Extension_data_identifier* make_extension() {
  return new DataIdentifier_QuorvelSparePartNumber_extension;
}
}  // namespace quorvel::services::diag::d_f187
