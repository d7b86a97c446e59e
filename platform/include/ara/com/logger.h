#pragma once
#include "kesto/com/log/generic_logger.h"
#include "platform_api.h"

namespace ara::com {
// The communication binding's process-wide logger.
PLATFORM_API kesto::com::log::Generic_logger& logger();
}  // namespace ara::com
