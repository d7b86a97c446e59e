// The SOME/IP error counter data identifiers: one 16-bit counter each, most significant byte
// first on both sides, without a length field.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/unit_table.h"

namespace {

using namespace diag_test;

std::uint16_t const counters[] = {0xB103, 0xB104, 0xB105, 0xB107, 0xB108, 0xB109, 0xB10A};

// Every unit: the counter 300 decoded and rendered, and its own application error caught.
std::vector<Did_case> per_unit_reads() {
  std::vector<Did_case> cases;
  for (std::uint16_t id : counters) {
    cases.push_back(
        {"counter 300", id, 0, {0x01, 0x2C}, 0, {0x01, 0x2C}, R"("2_data":{"1_generated_type":{"1_uint16":300}})"});
    cases.push_back({"application error", id, 2, {0x22}, 0x22, {}, ""});
  }
  return cases;
}

std::vector<Did_case> const reads = table(per_unit_reads());

std::vector<Did_case> const edges = table({
    {"largest counter", 0xB105, 0, {0xFF, 0xFF}, 0, {0xFF, 0xFF}, R"("1_uint16":65535)"},
    {"trailing byte ignored", 0xB104, 0, {0xAB, 0xCD, 0xEF}, 0, {0xAB, 0xCD}, ""},
    {"one byte", 0xB103, 0, {0x01}, 0x10, {}, read_beyond},
    {"empty answer", 0xB10A, 0, {}, 0x10, {}, read_beyond},
    {"application error with surplus bytes", 0xB107, 2, {0x31, 0x99}, 0x31, {}, ""},
    {"application error without bytes", 0xB108, 2, {}, 0x10, {}, read_beyond},
    {"application error code 0", 0xB109, 2, {0x00}, 0x10, {}, ""},
    {"transport error", 0xB103, 0x81, {}, 0x10, {}, R"("5_error_code":129)"},
    {"invalid return code", 0xB104, 0x01, {0x01, 0x2C}, 0x10, {}, "Method_call_response_invalid_code"},
});

class Someip_counters : public Unit_table_test {};

TEST_F(Someip_counters, EveryUnitReadsItsCounter) { run_cases(reads); }
TEST_F(Someip_counters, CounterBounds) { run_cases(edges); }

}  // namespace
