#pragma once
// The six functions the diagnostic manager looks up in this library.
#include <cstdint>

#include "foundation/extension.h"

extern "C" {
std::uint16_t const* get_did_info(std::uint16_t* count);
std::uint16_t const* get_rid_info(std::uint16_t* count);
kesto::dm::foundation::extension::Extension_data_identifier* construct_extension_did(std::uint16_t id);
kesto::dm::foundation::extension::Extension_routine_control* construct_extension_rid(std::uint16_t id);
void destroy_extension_did(kesto::dm::foundation::extension::Extension_data_identifier* extension);
void destroy_extension_rid(kesto::dm::foundation::extension::Extension_routine_control* extension);
}

namespace kesto::dm::frame {
// The text stored in kesto::com::runtime::generator_version when the library is loaded.
extern char const generator_version_text[];
}  // namespace kesto::dm::frame
