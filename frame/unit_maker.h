#pragma once
// Defines a unit's maker from its row, with build-time checks that the row and the unit agree:
// the discovery name is the namespace followed by the interface class name, the namespace names
// the row's identifier, and the interface has the shape of the row's table. Included only by
// the generated maker of each unit.
#include <cstddef>
#include <cstdint>

#include "frame/unit.h"
#include "frame/unit_makers.h"

namespace kesto::dm::frame::detail {

constexpr bool same_text(char const* a, char const* b) {
  std::size_t i = 0;
  for (; a[i] != '\0' && b[i] != '\0'; ++i) {
    if (a[i] != b[i]) return false;
  }
  return a[i] == b[i];
}

constexpr int hex_digit(char c) { return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1; }

// "d_f190" names data identifier 0xF190, "r_0366" routine 0x0366: a prefix letter, an
// underscore and exactly four lower-case hexadecimal digits.
constexpr bool names_identifier(char const* ns, char prefix, std::uint16_t id) {
  if (ns[0] != prefix || ns[1] != '_') return false;
  unsigned value = 0;
  for (std::size_t i = 2; i < 6; ++i) {
    int const digit = hex_digit(ns[i]);
    if (digit < 0) return false;
    value = value * 16 + static_cast<unsigned>(digit);
  }
  return ns[6] == '\0' && value == id;
}

}  // namespace kesto::dm::frame::detail

#define DIAG_UNIT_CHECKS(id_value, ns, Interface, prefix)                                                              \
  static_assert(                                                                                                       \
      ::kesto::dm::frame::detail::same_text(Interface::service_name, "quorvel::services::diag::" #ns "::" #Interface), \
      "the discovery name must be the namespace followed by the interface class name");                                \
  static_assert(::kesto::dm::frame::detail::names_identifier(#ns, prefix, id_value),                                   \
                "the unit's namespace must name the identifier of its row")

#define DIAG_DEFINE_DID_UNIT(id_value, subsystem, ns, Interface)                    \
  namespace quorvel::services::diag::ns {                                           \
  DIAG_UNIT_CHECKS(id_value, ns, Interface, 'd');                                   \
  static_assert(Interface::shape == ::kesto::dm::frame::Shape::data_identifier,     \
                "a data identifier row needs a data identifier interface");         \
  ::kesto::dm::foundation::extension::Extension_data_identifier* make_extension() { \
    return new Interface##_extension;                                               \
  }                                                                                 \
  }

#define DIAG_DEFINE_RID_UNIT(id_value, subsystem, ns, Interface)                    \
  namespace quorvel::services::diag::ns {                                           \
  DIAG_UNIT_CHECKS(id_value, ns, Interface, 'r');                                   \
  static_assert(Interface::shape != ::kesto::dm::frame::Shape::data_identifier,     \
                "a routine row needs a routine interface");                         \
  ::kesto::dm::foundation::extension::Extension_routine_control* make_extension() { \
    return new Interface##_extension;                                               \
  }                                                                                 \
  }
