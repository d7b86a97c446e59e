/*
 * Provides the factory for the ResetOfAllAdaptions routine extension.
 */
#include "services/s01/r_0366/r_0366.h"

namespace quorvel::services::diag::r_0366 {
// Each call heap-allocates a new extension with new and hands it back as an
// Extension_routine_control pointer that only the caller holds.
kesto::dm::foundation::extension::Extension_routine_control* make_extension() {
  return new RoutineService_ResetOfAllAdaptions_extension;
}
}  // namespace quorvel::services::diag::r_0366
