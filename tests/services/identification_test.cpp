// The vehicle and ECU identification data identifiers: exact SOME/IP payloads to exact UDS
// bytes, with the record-length rules of arrays and vectors, through the shipped factories.
#include <gtest/gtest.h>

#include "support/unit_table.h"

namespace {

using namespace diag_test;

// Short names for the two shared log records that the rows below use.
std::string const& smaller = record_length_smaller;
std::string const& beyond = read_beyond;

// Seventeen bytes that include 00, 7F and FF, so the array must carry each byte unchanged; they
// are logged as 0, 127 and 255.
Bytes const vin = {0x57, 0x30, 0x4C, 0x00, 0x7F, 0xFF, 0x31, 0x32, 0x33,
                   0x34, 0x35, 0x36, 0x37, 0x38, 0x39, 0x41, 0x42};

// run(n) gives n bytes. A fixed array with a length below its size logs record_length_smaller. A
// length above its size skips the extra bytes when they are there, so field(20, run(20)) yields
// run(17), and reads beyond when they are missing. 0xF189 is a bare four-byte integer, so 01 02 03
// 04 logs 16909060 (0x01020304). 0xF19E is a vector that takes its length exactly and gives
// invalid_end when the length runs past the payload. In the 0xF17C record, one short member (3 of
// 4) fails the whole read.
std::vector<Did_case> const cases = table({
    {"vin with 00 7F FF", 0xF190, 0, field(17, vin), 0, vin,
     R"("1_generated_type":{"1_array":[87,48,76,0,127,255,49,50,51,52,53,54,55,56,57,65,66]})"},
    {"vin length below", 0xF190, 0, field(16, run(17)), 0x10, {}, smaller},
    {"vin length above, surplus skipped", 0xF190, 0, field(20, run(20)), 0, run(17), ""},
    {"vin length above, surplus missing", 0xF190, 0, field(20, run(17)), 0x10, {}, beyond},
    {"array payload of 3 bytes", 0xF1A2, 0, {0, 0, 0}, 0x10, {}, beyond},
    {"spare part number, trailing bytes ignored", 0xF187, 0, join({field(11, run(11)), run(5, 0xE0)}), 0, run(11), ""},
    {"software version number",
     0xF189,
     0,
     {1, 2, 3, 4},
     0,
     {1, 2, 3, 4},
     R"("1_generated_type":{"1_uint32":16909060})"},
    {"software version number too short", 0xF189, 0, {1, 2, 3}, 0x10, {}, beyond},
    {"supplier software version", 0xF195, 0, field(48, run(48, 0xC0)), 0, run(48, 0xC0), ""},
    {"system name", 0xF197, 0, field(13, run(13)), 0, run(13), ""},
    {"odx file identifier",
     0xF19E,
     0,
     field(3, {0xFF, 0x00, 0x41}),
     0,
     {0xFF, 0x00, 0x41},
     R"("1_generated_type":{"1_vector":[255,0,65]})"},
    {"odx file identifier empty", 0xF19E, 0, field(0, {}), 0, {}, ""},
    {"odx file identifier longer than payload", 0xF19E, 0, field(10, run(9)), 0x10, {}, invalid_end},
    {"odx file identifier length all ones", 0xF19E, 0, field(0xFFFFFFFF, run(4)), 0x10, {}, invalid_end},
    {"odx file version", 0xF1A2, 0, field(6, run(6)), 0, run(6), ""},
    {"workshop system name", 0xF1AA, 0, field(5, run(5)), 0, run(5), ""},
    {"gardil string", 0xF17C, 0,
     join({field(7, run(7, 0x10)), field(8, run(8, 0x20)), field(4, run(4, 0x30)), field(4, run(4, 0x40))}), 0,
     join({run(7, 0x10), run(8, 0x20), run(4, 0x30), run(4, 0x40)}),
     R"("1_generated_type":{"1_array":[16,17,18,19,20,21,22],"2_array":[32,33,34,35,36,37,38,39],"3_array":[48,49,50,51],"4_array":[64,65,66,67]})"},
    {"gardil string, third member short",
     0xF17C,
     0,
     join({field(7, run(7)), field(8, run(8)), field(3, run(4)), field(4, run(4))}),
     0x10,
     {},
     smaller},
    {"application error", 0xF190, 2, {0x22}, 0x22, {}, ""},
    {"application error without code", 0xF190, 2, {}, 0x10, {}, beyond},
});

// Adds no members; every row runs through the fixture's shared run_cases.
class Identification : public Unit_table_test {};

// A single table covers arrays, vectors and the bare integer.
TEST_F(Identification, AnswersBecomeExactUdsBytes) { run_cases(cases); }

}  // namespace
