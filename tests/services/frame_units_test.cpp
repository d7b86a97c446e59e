// The first units of both families: data identifier 0x0102 and the shape-C routine 0x0366,
// from the service's answer to exact UDS bytes and from the option bytes to the exact request.
#include <gtest/gtest.h>

#include "support/unit_table.h"

namespace {

using namespace diag_test;

// Only the first answer byte reaches UDS, and 0xA5 is logged as 165 in the fully nested form. An
// application error's code byte passes through, but a code byte of 0 becomes 0x10.
std::vector<Did_case> const reads = table({
    {"basic settings status", 0x0102, 0, {0xA5}, 0, {0xA5}, R"("2_data":{"1_generated_type":{"1_uint8":165}})"},
    {"trailing bytes ignored", 0x0102, 0, {0x01, 0xEE, 0xEE}, 0, {0x01}, ""},
    {"empty answer", 0x0102, 0, {}, 0x10, {}, read_beyond},
    {"application error", 0x0102, 2, {0x22}, 0x22, {}, ""},
    {"application error with code 0", 0x0102, 2, {0x00}, 0x10, {}, ""},
});

// Routine rows add the operation and option bytes, and after the UDS data they give the expected
// SOME/IP request; std::nullopt means nothing is sent. Start needs three option bytes: two give
// 0x13 with no request, and five send only the first three. For the same error code bytes 31 32
// 33, results answers 0x31, start 0x32 and stop 0x33.
std::vector<Rid_case> const routines = table({
    {"start with three option bytes",
     0x0366,
     Op::start,
     {1, 2, 3},
     0,
     {},
     0,
     {},
     field(3, {1, 2, 3}),
     R"("2_array":[1,2,3])"},
    {"start ignores surplus option bytes", 0x0366, Op::start, {1, 2, 3, 4, 5}, 0, {}, 0, {}, field(3, {1, 2, 3}), ""},
    {"start one option byte short", 0x0366, Op::start, {1, 2}, 0, {}, 0x13, {}, std::nullopt, ""},
    {"stop sends the meta map alone", 0x0366, Op::stop, {9}, 0, {}, 0, {}, Bytes{}, ""},
    {"results",
     0x0366,
     Op::results,
     {},
     0,
     {0x07},
     0,
     {0x07},
     Bytes{},
     R"("2_data":{"1_generated_type":{"1_uint8":7}})"},
    {"results application error", 0x0366, Op::results, {}, 2, {0x31, 0x32, 0x33}, 0x31, {}, Bytes{}, ""},
    {"start application error", 0x0366, Op::start, {1, 2, 3}, 2, {0x31, 0x32, 0x33}, 0x32, {}, field(3, {1, 2, 3}), ""},
    {"stop application error", 0x0366, Op::stop, {}, 2, {0x31, 0x32, 0x33}, 0x33, {}, Bytes{}, ""},
});

// Adds no members, so reads and routines use the fixture as it is.
class Frame_units : public Unit_table_test {};

TEST_F(Frame_units, Reads) { run_cases(reads); }
// Start, stop and results of 0x0366 each run as separate rows.
TEST_F(Frame_units, RoutineOperations) { run_cases(routines); }

}  // namespace
