/*
 * Checks the C entry points the library exports: get_did_info and get_rid_info return a fixed
 * table of 16-bit identifiers and write its length through a pointer, and each construct/destroy
 * pair builds or frees one extension object for an identifier. Helpers copy a table into a vector,
 * demangle an object's dynamic type and format an identifier as four lowercase hex digits. The
 * tests check table length, order and uniqueness, and that every call returns the same table. They
 * also check that each factory gives null for any value outside its own family's table, and that a
 * built unit's class is named after its identifier. Loading the library must also publish a
 * generator version.
 */
#include "frame/entry_points.h"

#include <cxxabi.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <typeinfo>
#include <vector>

#include "kesto/com/runtime/generator_version.h"

namespace {

// Copies the table into a vector using the count written by the call; the count starts at 0, so a
// call that never wrote it gives an empty vector.
std::vector<std::uint16_t> dids() {
  std::uint16_t count = 0;
  auto const* const table = get_did_info(&count);
  return {table, table + count};
}

std::vector<std::uint16_t> rids() {
  std::uint16_t count = 0;
  auto const* const table = get_rid_info(&count);
  return {table, table + count};
}

// The demangler returns a buffer from malloc, so it is held with std::free as deleter; when
// demangling fails (non-zero status or null), the mangled name from typeid is returned instead.
std::string demangled_type(kesto::dm::foundation::extension::Extension const& object) {
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(typeid(object).name(), nullptr, nullptr, &status),
                                              std::free);
  return status == 0 && name ? std::string(name.get()) : std::string(typeid(object).name());
}

// Five chars hold four hex digits plus the terminating NUL; 0x17F0 becomes "17f0", the form used
// in the namespace part d_17f0.
std::string lower_hex4(std::uint16_t id) {
  char text[5];
  std::snprintf(text, sizeof text, "%04x", id);
  return text;
}

TEST(Identifier_tables, did_table_has_54_entries_in_the_fixed_order) {
  // The count starts at 0xFFFF, so equality with 54 shows the function actually wrote it.
  std::uint16_t count = 0xFFFF;
  auto const* const table = get_did_info(&count);
  ASSERT_EQ(count, 54);
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table[0], 0x0401);
  EXPECT_EQ(table[1], 0x17F0);
  EXPECT_EQ(table[2], 0x17F2);
  EXPECT_EQ(table[3], 0x0102);
  EXPECT_EQ(table[52], 0xF1B1);
  EXPECT_EQ(table[53], 0xF1B3);
}

TEST(Identifier_tables, rid_table_has_29_entries_in_the_fixed_order) {
  std::uint16_t count = 0xFFFF;
  auto const* const table = get_rid_info(&count);
  ASSERT_EQ(count, 29);
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table[0], 0x0366);
  EXPECT_EQ(table[1], 0x03E7);
  EXPECT_EQ(table[27], 0xC00F);
  EXPECT_EQ(table[28], 0x0648);
}

TEST(Identifier_tables, every_call_returns_the_same_table_and_count) {
  std::uint16_t first_count = 0;
  std::uint16_t second_count = 0;
  // Both calls must give one address and one count, so the table is not rebuilt per call.
  EXPECT_EQ(get_did_info(&first_count), get_did_info(&second_count));
  EXPECT_EQ(first_count, second_count);
  EXPECT_EQ(get_rid_info(&first_count), get_rid_info(&second_count));
  EXPECT_EQ(first_count, second_count);
}

TEST(Identifier_tables, no_identifier_twice_and_none_in_both_families) {
  auto const d = dids();
  auto const r = rids();
  // A set drops repeats, so a set smaller than its vector means some identifier occurs twice; each
  // RID is then looked up among the DIDs.
  std::set<std::uint16_t> const did_set(d.begin(), d.end());
  std::set<std::uint16_t> const rid_set(r.begin(), r.end());
  EXPECT_EQ(did_set.size(), d.size());
  EXPECT_EQ(rid_set.size(), r.size());
  for (auto const id : r) EXPECT_EQ(did_set.count(id), 0u) << std::hex << id;
}

TEST(Factories, identifiers_outside_the_family_give_null) {
  // 0x0366 is a RID table entry and 0x0102 a DID table entry, so each is asked of the wrong
  // factory.
  EXPECT_EQ(construct_extension_did(0x0366), nullptr);
  EXPECT_EQ(construct_extension_rid(0x0102), nullptr);
  EXPECT_EQ(construct_extension_did(0x0000), nullptr);
  EXPECT_EQ(construct_extension_did(0xFFFF), nullptr);
  EXPECT_EQ(construct_extension_rid(0x0000), nullptr);
  EXPECT_EQ(construct_extension_rid(0xFFFF), nullptr);
  for (auto const id : rids()) EXPECT_EQ(construct_extension_did(id), nullptr) << std::hex << id;
  for (auto const id : dids()) EXPECT_EQ(construct_extension_rid(id), nullptr) << std::hex << id;
}

TEST(Factories, accept_only_table_values) {
  auto const d = dids();
  auto const r = rids();
  std::set<std::uint16_t> const did_set(d.begin(), d.end());
  std::set<std::uint16_t> const rid_set(r.begin(), r.end());
  // The counter is 32-bit so that id <= 0xFFFF can become false; a 16-bit counter would wrap to 0
  // and never end.
  for (std::uint32_t id = 0; id <= 0xFFFF; ++id) {
    auto const value = static_cast<std::uint16_t>(id);
    if (did_set.count(value) == 0) {
      auto* const extension = construct_extension_did(value);
      EXPECT_EQ(extension, nullptr) << std::hex << id;
      // The null result is passed to destroy as well, so every rejected value also exercises
      // destroying null.
      destroy_extension_did(extension);
    }
    if (rid_set.count(value) == 0) {
      auto* const extension = construct_extension_rid(value);
      EXPECT_EQ(extension, nullptr) << std::hex << id;
      destroy_extension_rid(extension);
    }
  }
}

// Every unit that exists is created for its own identifier (its type names the identifier's
// service interface), and each call gives an independent object.
TEST(Factories, built_units_are_of_their_identifiers_class_and_independent) {
  for (auto const id : dids()) {
    auto* const first = construct_extension_did(id);
    // A table identifier whose unit is not built gives null and is skipped; once the first call
    // succeeds, the second must too.
    if (first == nullptr) continue;  // unit not built yet
    auto* const second = construct_extension_did(id);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    std::string const type = demangled_type(*first);
    // The dynamic type must lie in namespace d_ followed by the identifier's lowercase hex digits,
    // with a class whose name starts DataIdentifier_.
    EXPECT_NE(type.find("quorvel::services::diag::d_" + lower_hex4(id) + "::DataIdentifier_"), std::string::npos) << type;
    destroy_extension_did(first);
    std::vector<std::uint8_t> response;
    // Destroying the first object must leave the second usable; its write answers 0.
    EXPECT_EQ(second->write({}, response), 0);  // the other object still works
    destroy_extension_did(second);
  }
  for (auto const id : rids()) {
    auto* const first = construct_extension_rid(id);
    if (first == nullptr) continue;
    auto* const second = construct_extension_rid(id);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    std::string const type = demangled_type(*first);
    EXPECT_NE(type.find("quorvel::services::diag::r_" + lower_hex4(id) + "::RoutineService_"), std::string::npos) << type;
    destroy_extension_rid(first);
    // A freshly built routine object has nothing to cancel, so cancel gives false.
    EXPECT_FALSE(second->cancel({}));  // no proxy yet: nothing to cancel
    destroy_extension_rid(second);
  }
}

TEST(Factories, destroy_ignores_null) {
  destroy_extension_did(nullptr);
  destroy_extension_rid(nullptr);
}

TEST(Load, generator_version_is_published_when_the_library_is_loaded) {
  // Loading sets the runtime's generator_version pointer to the library's own
  // generator_version_text before any test runs; the text is 29 characters long.
  ASSERT_NE(kesto::com::runtime::generator_version, nullptr);
  EXPECT_EQ(kesto::com::runtime::generator_version, kesto::dm::frame::generator_version_text);
  EXPECT_EQ(std::strlen(kesto::com::runtime::generator_version), 29u);
}

}  // namespace
