#pragma once
// The identifiers this library serves, in the order the host sees them, and the makers of
// the units that exist so far.
#include <cstdint>

#include "foundation/extension.h"

namespace kesto::dm::frame {

inline constexpr std::uint16_t did_count = 54;
inline constexpr std::uint16_t rid_count = 29;
extern std::uint16_t const did_table[did_count];
extern std::uint16_t const rid_table[rid_count];

using Did_maker = foundation::extension::Extension_data_identifier* (*)();
using Rid_maker = foundation::extension::Extension_routine_control* (*)();

// The maker of an identifier's unit, or null when the library does not serve it (yet).
Did_maker did_maker(std::uint16_t id) noexcept;
Rid_maker rid_maker(std::uint16_t id) noexcept;

}  // namespace kesto::dm::frame
