/*
 * Defines copy_meta out of line; it returns a copy of the reader's meta map.
 */
#include "extension/routine_extension.h"

namespace kesto::dm::extension::detail {

foundation::extension::Meta copy_meta(foundation::extension::Deserialize const& in) { return in.meta(); }

}  // namespace kesto::dm::extension::detail
