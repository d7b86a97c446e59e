// The ECU status data identifiers: single-byte answers and the answers of a one-byte array
// followed by a byte vector, from the exact SOME/IP payload to the exact UDS bytes, with the
// record-length rules and the application error.
#include <gtest/gtest.h>

#include "support/unit_table.h"

namespace {

using namespace diag_test;

// Each row holds a name, the identifier, the service's return code, its answer payload, the
// expected negative response code (0 for a positive answer), the expected UDS data and an expected
// log fragment. With return code 2, the first answer byte becomes the negative response and the
// rest is dropped, so {0x22, 0x99} gives 0x22. A code byte of 0, a missing code byte, or any other
// return code such as 0x81 or 0x03 all end in 0x10, the UDS general reject. Only a missing byte
// also logs the read-beyond record.
std::vector<Did_case> const single_bytes = table({
    {"production mode", 0x019C, 0, {0x2A}, 0, {0x2A}, generated(R"("1_uint8":42)")},
    {"driving cycle flag, trailing bytes ignored",
     0x0261,
     0,
     {0x2A, 0x00, 0x13},
     0,
     {0x2A},
     generated(R"("1_uint8":42)")},
    {"budget exceedance", 0x17F2, 0, {0xFF}, 0, {0xFF}, generated(R"("1_uint8":255)")},
    {"active session", 0xF186, 0, {0x03}, 0, {0x03}, generated(R"("1_uint8":3)")},
    {"empty answer", 0xF186, 0, {}, 0x10, {}, read_beyond},
    {"application error",
     0x019C,
     2,
     {0x22, 0x99},
     0x22,
     {},
     R"("1_string":"Exception: DataIdentifier_StatusProductionmode::UDSServiceFailed::2")"},
    {"application error with code 0", 0x0261, 2, {0x00}, 0x10, {}, ""},
    {"application error without code", 0x17F2, 2, {}, 0x10, {}, read_beyond},
    {"transport failure", 0xF186, 0x81, {0x01}, 0x10, {}, ""},
    {"invalid return code", 0x019C, 0x03, {0x01}, 0x10, {}, ""},
});

// Each field(n, bytes) puts the length n before its bytes. The array is one byte wide: a length of
// 2 skips the extra byte, a length of 0 is below the record length, and a length past the payload
// reads beyond. The vector takes exactly its length, so a vector longer than the payload gives the
// invalid-end record instead. Bytes after the vector are dropped, so field(1,{0x2A}) then
// field(1,{0x07}) then EE EE gives 2A 07.
std::vector<Did_case> const arrays_with_vectors = table({
    {"reset count",
     0x0401,
     0,
     join({field(1, {0x2A}), field(3, {1, 2, 3})}),
     0,
     {0x2A, 1, 2, 3},
     generated(R"("1_array":[42],"2_vector":[1,2,3])")},
    {"array surplus skipped, empty vector",
     0x0401,
     0,
     join({field(2, {0x2A, 0xFF}), field(0, {})}),
     0,
     {0x2A},
     generated(R"("1_array":[42],"2_vector":[])")},
    {"emmc statistics, trailing bytes ignored",
     0x17F0,
     0,
     join({field(1, {0x2A}), field(1, {0x07}), Bytes{0xEE, 0xEE}}),
     0,
     {0x2A, 0x07},
     generated(R"("1_array":[42],"2_vector":[7])")},
    {"array length 0", 0x17F0, 0, join({field(0, {0x2A}), field(0, {})}), 0x10, {}, record_length_smaller},
    {"array surplus missing", 0x17F0, 0, field(3, {0x2A, 0xFF}), 0x10, {}, read_beyond},
    {"array length FF FF FF FF", 0x0401, 0, join({field(0xFFFFFFFF, {0x2A}), field(0, {})}), 0x10, {}, read_beyond},
    {"payload ends in the array length", 0x0401, 0, {0, 0, 0}, 0x10, {}, read_beyond},
    {"payload ends before the vector length", 0x17F0, 0, join({field(1, {0x2A}), Bytes{0, 0}}), 0x10, {}, read_beyond},
    {"vector longer than the payload", 0x0401, 0, join({field(1, {0x2A}), field(3, {1, 2})}), 0x10, {}, invalid_end},
    {"vector length FF FF FF FF", 0x17F0, 0, join({field(1, {0x2A}), field(0xFFFFFFFF, {1})}), 0x10, {}, invalid_end},
    {"application error",
     0x17F0,
     2,
     {0x31},
     0x31,
     {},
     R"("1_string":"Exception: DataIdentifier_EMMCStatisticsAdaptive::UDSServiceFailed::2")"},
    {"application error of the reset count",
     0x0401,
     2,
     {0x22},
     0x22,
     {},
     R"("1_string":"Exception: DataIdentifier_NumberOfECUResets::UDSServiceFailed::2")"},
});

// Adds no members, so both tests use the fixture's run_cases unchanged.
class Ecu_status : public Unit_table_test {};

// Single-byte answers keep only their first byte; an empty answer reads beyond.
TEST_F(Ecu_status, SingleByteReads) { run_cases(single_bytes); }
// Same fixture; these rows parse one array and one vector.
TEST_F(Ecu_status, ArrayAndVectorReads) { run_cases(arrays_with_vectors); }

}  // namespace
