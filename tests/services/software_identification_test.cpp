// The software and data-set identification data identifiers: exact SOME/IP payloads to exact
// UDS bytes, the record-length rules of their arrays and vectors, and their application errors.
#include <gtest/gtest.h>

#include "support/unit_table.h"

namespace {

using namespace diag_test;

// The payload of 0x0441 with the given length fields in front of its four arrays.
Bytes composition_list_nr(std::uint32_t l1, std::uint32_t l2, std::uint32_t l3, std::uint32_t l4) {
  // The first, third and fourth fields always carry 8, 8 and 16 bytes whatever length they
  // declare. The second carries max(l2, 8) bytes, so a surplus declared there is present to skip.
  // (8, 10, 8, 16) puts 10 bytes in the second field, two of them skipped, while (8, 8, 8, 20)
  // leaves the fourth field four bytes short.
  return join({field(l1, run(8, 0x01)), field(l2, run(l2 > 8 ? l2 : 8, 0x11)), field(l3, run(8, 0x21)),
               field(l4, run(16, 0x31))});
}
// Every successful 0x0441 row expects these 40 bytes: the four arrays back to back, with their
// length fields and any surplus removed.
Bytes const composition_list_nr_bytes = join({run(8, 0x01), run(8, 0x11), run(8, 0x21), run(16, 0x31)});

// The payload of 0x01AF with members 11, 22 33 and the given vector bytes.
Bytes composition_list_id(Bytes const& member1, Bytes const& vector) {
  // The first and last length fields equal their byte counts. A member1 longer than one byte
  // therefore declares a surplus that the 1-byte array skips, and an empty vector gives length 0.
  return join({field(std::uint32_t(member1.size()), member1), field(2, {0x22, 0x33}),
               field(std::uint32_t(vector.size()), vector)});
}

// Integers are read most significant byte first, so 0x12 0x34 renders as 4660, and bytes past a
// fixed record are dropped. Arrays reject a smaller length and skip a larger one, failing with
// read_beyond when the surplus is absent. A vector whose length passes the answer gives
// invalid_end instead. 0xF1B4's keys sort as strings: "10_uint8" precedes "1_uint8" because '0'
// sorts before '_'. Return code 2 passes on the first byte. A missing byte, code 0 or return code
// 3 gives 0x10.
std::vector<Did_case> const reads = table({
    // 0x01A6 and 0x01A7: plain integers, no length fields.
    {"swcl identification",
     0x01A6,
     0,
     {0x07, 0x12, 0x34, 0xAB, 0xCD},
     0,
     {0x07, 0x12, 0x34, 0xAB, 0xCD},
     R"("1_generated_type":{"1_uint8":7,"2_uint16":4660,"3_uint16":43981})"},
    {"swcl identification trailing bytes", 0x01A6, 0, run(7), 0, run(5), ""},
    {"swcl identification short", 0x01A6, 0, run(4), 0x10, {}, read_beyond},
    {"software vendor",
     0x01A7,
     0,
     {0x05, 0x12, 0x34, 0xEE},
     0,
     {0x05, 0x12, 0x34},
     R"("1_generated_type":{"1_uint8":5,"2_uint16":4660})"},
    {"software vendor short", 0x01A7, 0, {0x05, 0x12}, 0x10, {}, read_beyond},

    // 0x01AF: arrays of 1 and 2 bytes, then a vector, each behind its own length field.
    {"composition list identification",
     0x01AF,
     0,
     composition_list_id({0x11}, {0x44, 0x55, 0x66}),
     0,
     {0x11, 0x22, 0x33, 0x44, 0x55, 0x66},
     R"("1_generated_type":{"1_array":[17],"2_array":[34,51],"3_vector":[68,85,102]})"},
    {"composition list identification empty vector",
     0x01AF,
     0,
     composition_list_id({0x11}, {}),
     0,
     {0x11, 0x22, 0x33},
     R"("3_vector":[])"},
    {"composition list identification first length 0",
     0x01AF,
     0,
     join({field(0, {}), run(20)}),
     0x10,
     {},
     record_length_smaller},
    {"composition list identification second length below",
     0x01AF,
     0,
     join({field(1, {0x11}), field(1, {0x22, 0x33}), field(0, {})}),
     0x10,
     {},
     record_length_smaller},
    {"composition list identification surplus skipped",
     0x01AF,
     0,
     composition_list_id({0x11, 0xAA, 0xBB}, {0x44, 0x55, 0x66}),
     0,
     {0x11, 0x22, 0x33, 0x44, 0x55, 0x66},
     ""},
    {"composition list identification surplus missing", 0x01AF, 0, field(3, {0x11}), 0x10, {}, read_beyond},
    {"composition list identification vector beyond",
     0x01AF,
     0,
     join({field(1, {0x11}), field(2, {0x22, 0x33}), field(5, {1, 2, 3})}),
     0x10,
     {},
     invalid_end},
    {"composition list identification cut in a length field",
     0x01AF,
     0,
     {0, 0, 0, 1, 0x11, 0, 0},
     0x10,
     {},
     read_beyond},

    // 0x0441: arrays of 8, 8, 8 and 16 bytes.
    {"composition list number", 0x0441, 0, composition_list_nr(8, 8, 8, 16), 0, composition_list_nr_bytes,
     R"("1_array":[1,2,3,4,5,6,7,8],"2_array")"},
    {"composition list number first length below",
     0x0441,
     0,
     composition_list_nr(7, 8, 8, 16),
     0x10,
     {},
     record_length_smaller},
    {"composition list number fourth length below",
     0x0441,
     0,
     composition_list_nr(8, 8, 8, 15),
     0x10,
     {},
     record_length_smaller},
    {"composition list number surplus skipped", 0x0441, 0, composition_list_nr(8, 10, 8, 16), 0,
     composition_list_nr_bytes, ""},
    {"composition list number surplus missing", 0x0441, 0, composition_list_nr(8, 8, 8, 20), 0x10, {}, read_beyond},
    {"composition list number trailing bytes", 0x0441, 0, join({composition_list_nr(8, 8, 8, 16), run(3)}), 0,
     composition_list_nr_bytes, ""},

    // 0xF1AF: one byte vector.
    {"application software identification",
     0xF1AF,
     0,
     field(3, {0x41, 0x42, 0x43, 0x44}),
     0,
     {0x41, 0x42, 0x43},
     R"("1_generated_type":{"1_vector":[65,66,67]})"},
    {"application software identification empty", 0xF1AF, 0, field(0, {}), 0, {}, R"("1_vector":[])"},
    {"application software identification beyond", 0xF1AF, 0, field(5, {0x41, 0x42}), 0x10, {}, invalid_end},
    {"application software identification length all ones",
     0xF1AF,
     0,
     field(0xFFFFFFFF, run(4)),
     0x10,
     {},
     invalid_end},
    {"application software identification cut length", 0xF1AF, 0, {0, 0, 1}, 0x10, {}, read_beyond},

    // 0xF1B1 and 0xF1B3: one fixed array of 14 and 29 bytes.
    {"data-set identification", 0xF1B1, 0, field(14, run(14)), 0, run(14),
     R"("1_generated_type":{"1_array":[48,49,50,51,52,53,54,55,56,57,58,59,60,61]})"},
    {"data-set identification length below", 0xF1B1, 0, field(13, run(14)), 0x10, {}, record_length_smaller},
    {"data-set identification surplus skipped", 0xF1B1, 0, field(20, run(20)), 0, run(14), ""},
    {"data-set identification surplus missing", 0xF1B1, 0, field(20, run(14)), 0x10, {}, read_beyond},
    {"data-set identification short array", 0xF1B1, 0, field(14, run(10)), 0x10, {}, read_beyond},
    {"data-set name with 00 and FF", 0xF1B3, 0, join({field(29, join({{0x00, 0xFF}, run(27)})), run(4)}), 0,
     join({{0x00, 0xFF}, run(27)}), ""},
    {"data-set name surplus skipped", 0xF1B3, 0, field(40, run(40)), 0, run(29), ""},
    {"data-set name length below", 0xF1B3, 0, field(28, run(29)), 0x10, {}, record_length_smaller},
    {"data-set name short array", 0xF1B3, 0, field(29, run(20)), 0x10, {}, read_beyond},

    // 0xF1B4: 26 separate bytes, logged under 26 keys in the JSON object's key order.
    {"technical specifications version", 0xF1B4, 0, run(26, 0x00), 0, run(26, 0x00),
     R"("1_generated_type":{"10_uint8":9,"11_uint8":10,"12_uint8":11,"13_uint8":12,"14_uint8":13,"15_uint8":14,)"
     R"("16_uint8":15,"17_uint8":16,"18_uint8":17,"19_uint8":18,"1_uint8":0,"20_uint8":19,"21_uint8":20,)"
     R"("22_uint8":21,"23_uint8":22,"24_uint8":23,"25_uint8":24,"26_uint8":25,"2_uint8":1,"3_uint8":2,)"
     R"("4_uint8":3,"5_uint8":4,"6_uint8":5,"7_uint8":6,"8_uint8":7,"9_uint8":8})"},
    {"technical specifications version short", 0xF1B4, 0, run(25), 0x10, {}, read_beyond},
    {"technical specifications version trailing bytes", 0xF1B4, 0, run(30), 0, run(26), ""},

    // 0xF1D5 and 0xF1DF: plain integers, one of them 32 bits wide.
    {"project data",
     0xF1D5,
     0,
     {0x01, 0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xEE},
     0,
     {0x01, 0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC},
     R"("1_generated_type":{"1_uint8":1,"2_uint32":305419896,"3_uint8":154,"4_uint8":188})"},
    {"project data largest values", 0xF1D5, 0, Bytes(7, 0xFF), 0, Bytes(7, 0xFF), R"("2_uint32":4294967295)"},
    {"project data short", 0xF1D5, 0, run(6), 0x10, {}, read_beyond},
    {"programming information", 0xF1DF, 0, {0x5A, 0x01, 0x02}, 0, {0x5A}, R"("1_generated_type":{"1_uint8":90})"},
    {"programming information empty", 0xF1DF, 0, {}, 0x10, {}, read_beyond},

    // Application errors: one code byte each.
    {"data-set name application error", 0xF1B3, 2, {0x33}, 0x33, {}, ""},
    {"data-set identification application error",
     0xF1B1,
     2,
     {0x22, 0x33},
     0x22,
     {},
     "Exception: DataIdentifier_QuorvelApplicationDataSetIdentification::UDSServiceFailed::2"},
    {"composition list identification application error without code", 0x01AF, 2, {}, 0x10, {}, read_beyond},
    {"project data application error with code 0", 0xF1D5, 2, {0x00}, 0x10, {}, ""},
    {"programming information other code", 0xF1DF, 3, {0x22}, 0x10, {}, ""},
});

// The fixture adds nothing to Unit_table_test and only names the suite for this table.
class Software_identification : public Unit_table_test {};

TEST_F(Software_identification, AnswersBecomeExactUdsBytes) { run_cases(reads); }

}  // namespace
