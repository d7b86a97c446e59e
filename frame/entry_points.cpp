/*
 * Exposes the library's C entry points. The host reads the data and routine identifier tables with
 * their counts, builds one unit per identifier through the registry's makers, and frees each unit
 * with the matching destroy function. Loading the library also stores the generator version text
 * in the runtime.
 */
#include "frame/entry_points.h"

#include "frame/registry.h"
#include "kesto/com/runtime/generator_version.h"

// Marks the entry points as exported, so they stay visible even when the build hides symbols by
// default.
#define DIAG_EXPORT __attribute__((visibility("default")))

namespace kesto::dm::frame {

// Names the code generator, its version and the build configuration (29 characters).
char const generator_version_text[] = "quorvel-diaggen 1.0.0 release";
// sizeof counts the terminating null, so 29 characters give 30.
static_assert(sizeof(generator_version_text) == 30, "the generator version text has 29 characters");

namespace {
// The library's only load-time initializer: publish the generator version to the runtime.
struct Publish_generator_version {
  Publish_generator_version() noexcept { kesto::com::runtime::generator_version = generator_version_text; }
} const publish_generator_version;
}  // namespace

}  // namespace kesto::dm::frame

using kesto::dm::foundation::extension::Extension_data_identifier;
using kesto::dm::foundation::extension::Extension_routine_control;

extern "C" {

DIAG_EXPORT std::uint16_t const* get_did_info(std::uint16_t* count) {
  *count = kesto::dm::frame::did_count;
  return kesto::dm::frame::did_table;
}

DIAG_EXPORT std::uint16_t const* get_rid_info(std::uint16_t* count) {
  *count = kesto::dm::frame::rid_count;
  return kesto::dm::frame::rid_table;
}

DIAG_EXPORT Extension_data_identifier* construct_extension_did(std::uint16_t id) {
  auto const make = kesto::dm::frame::did_maker(id);
  // An identifier without a maker yields null instead of a unit.
  return make ? make() : nullptr;
}

DIAG_EXPORT Extension_routine_control* construct_extension_rid(std::uint16_t id) {
  auto const make = kesto::dm::frame::rid_maker(id);
  return make ? make() : nullptr;
}

// Extension's destructor is virtual, so deleting through this base pointer runs the unit's own
// destructor.
DIAG_EXPORT void destroy_extension_did(Extension_data_identifier* extension) { delete extension; }

DIAG_EXPORT void destroy_extension_rid(Extension_routine_control* extension) { delete extension; }

}  // extern "C"
