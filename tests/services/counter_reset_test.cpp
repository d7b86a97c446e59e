// The SOME/IP error counter reset routines: start, stop and request results send the meta map
// alone, whatever the option bytes hold, and each operation takes its own code byte of an
// application error.
#include <gtest/gtest.h>

#include <vector>

#include "support/reset_routine_rows.h"
#include "support/unit_table.h"

namespace {

using namespace diag_test;

std::uint16_t const resets[] = {0xB118, 0xB119, 0xB11A, 0xB11B, 0xB11C, 0xB11D, 0xB11E};

std::vector<Rid_case> per_unit_operations() {
  std::vector<Rid_case> cases;
  std::uint8_t result = 0x5A;
  for (std::uint16_t id : resets) {
    auto rows = reset_routine_rows(id, result++);
    cases.insert(cases.end(), rows.begin(), rows.end());
  }
  return cases;
}

std::vector<Rid_case> const operations = table(per_unit_operations());
std::vector<Rid_case> const edges = table(reset_routine_edge_rows(0xB11D));

class Counter_reset : public Unit_table_test {};

TEST_F(Counter_reset, EveryUnitOperates) { run_cases(operations); }
TEST_F(Counter_reset, Edges) { run_cases(edges); }

}  // namespace
