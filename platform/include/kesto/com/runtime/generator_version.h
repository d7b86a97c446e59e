#pragma once
#include "platform_api.h"

namespace kesto::com::runtime {
// Written once by a generated library at load time; read by the runtime's diagnostics.
PLATFORM_API extern char const* generator_version;
}  // namespace kesto::com::runtime
