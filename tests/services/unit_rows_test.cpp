// Every unit row is reachable through its factory, creates an object of the unit's own class
// (the class's interface at the object's own address), lies in the fixed identifier table of its
// family, and is covered by a subsystem's table test.
#include "support/unit_rows.h"

#include <cxxabi.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <typeinfo>

#include "frame/entry_points.h"
#include "frame/registry.h"
#include "support/unit_table.h"

namespace {

using namespace diag_test;
using kesto::dm::foundation::extension::Extension_data_identifier;
using kesto::dm::foundation::extension::Extension_routine_control;

// For these polymorphic interfaces, typeid names the most derived class. The demangled buffer
// comes from malloc, hence std::free. If demangling fails, the raw typeid name is returned, which
// cannot match extension_class().
template <class T>
std::string class_of(T const& object) {
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(typeid(object).name(), nullptr, nullptr, &status),
                                              std::free);
  return status == 0 ? std::string(name.get()) : std::string(typeid(object).name());
}

TEST(Unit_rows, FactoriesCreateEachUnitsOwnClass) {
  ASSERT_FALSE(unit_rows().empty());
  for (auto const& row : unit_rows()) {
    SCOPED_TRACE(row.ns);
    if (!row.routine) {
      // The factory is called twice, so the test can check the objects are distinct and that
      // destroying the first leaves the second usable.
      Extension_data_identifier* first = construct_extension_did(row.id);
      Extension_data_identifier* second = construct_extension_did(row.id);
      ASSERT_NE(first, nullptr);
      EXPECT_EQ(class_of(*first), row.extension_class());
      // dynamic_cast to void* gives the most derived object's address, so equality means the
      // interface pointer needs no adjustment.
      EXPECT_EQ(dynamic_cast<void*>(first), static_cast<void*>(first));
      EXPECT_NE(first, second);
      // A data identifier's id must not also yield an object from the routine factory.
      EXPECT_EQ(construct_extension_rid(row.id), nullptr);
      Bytes data{1, 2};
      EXPECT_EQ(first->write({}, data), 0);  // no data identifier is writable
      EXPECT_EQ(data, (Bytes{1, 2}));
      destroy_extension_did(first);
      Bytes response;
      EXPECT_EQ(second->read({}, response), 0x10);  // the other object is unaffected
      destroy_extension_did(second);
    } else {
      Extension_routine_control* object = construct_extension_rid(row.id);
      ASSERT_NE(object, nullptr);
      EXPECT_EQ(class_of(*object), row.extension_class());
      EXPECT_EQ(dynamic_cast<void*>(object), static_cast<void*>(object));
      EXPECT_EQ(construct_extension_did(row.id), nullptr);
      destroy_extension_rid(object);
    }
  }
}

// The id must occur exactly once in its family's fixed table. Rows of the same family with the
// same id, the row itself included, must count exactly 1. A data identifier and a routine may
// share an id, but two rows of one family may not.
TEST(Unit_rows, EachRowIsInItsFamilysTableOnce) {
  namespace frame = kesto::dm::frame;
  for (auto const& row : unit_rows()) {
    SCOPED_TRACE(row.ns);
    std::uint16_t const* begin = row.routine ? frame::rid_table : frame::did_table;
    std::uint16_t const* end = begin + (row.routine ? frame::rid_count : frame::did_count);
    EXPECT_EQ(std::count(begin, end, row.id), 1);
    EXPECT_EQ(std::count_if(unit_rows().begin(), unit_rows().end(),
                            [&](Unit_row const& other) { return other.routine == row.routine && other.id == row.id; }),
              1);
  }
}

// covered_units() is keyed by family and id, so a count of 1 means some subsystem table has rows
// for this unit.
TEST(Unit_rows, EachUnitIsCoveredByASubsystemTable) {
  for (auto const& row : unit_rows()) {
    EXPECT_EQ(covered_units().count({row.routine, row.id}), 1u)
        << row.ns << " has no rows in its subsystem's table test";
  }
}

}  // namespace
