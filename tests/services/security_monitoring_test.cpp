// The Ethernet and TLS security monitoring units: the byte-string statistics, the network
// address and TLS records of fixed-size byte arrays, and the firewall and port statistics
// reset routine, from the service's answer to exact UDS bytes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/reset_routine_rows.h"
#include "support/unit_table.h"

namespace {

using namespace diag_test;

// The data identifiers whose record is one byte vector passed through unchanged.
std::uint16_t const byte_string_units[] = {0xB001, 0xB002, 0xB003, 0xB004, 0xB005, 0xB006};

// Every unit: one answer decoded and rendered, and its own application error caught.
std::vector<Did_case> per_unit_reads() {
  // Each six-byte-string unit gets two rows. The columns are the service's return code (0 for an
  // answer, 2 for an application error), the answer payload, the expected result code, the
  // expected UDS bytes and a fragment of the expected record. The length field in front of the
  // bytes is dropped from the UDS bytes.
  std::vector<Did_case> cases;
  for (std::uint16_t id : byte_string_units) {
    cases.push_back({"statistics",
                     id,
                     0,
                     field(3, {0x00, 0x12, 0xFF}),
                     0,
                     {0x00, 0x12, 0xFF},
                     R"("2_data":{"1_generated_type":{"1_vector":[0,18,255]}})"});
    // With return code 2, the first answer byte becomes the result code, here 0x22, and no UDS
    // bytes are produced.
    cases.push_back({"application error", id, 2, {0x22}, 0x22, {}, ""});
  }
  // The JSON strings below spell these out: run(16, 0x01) counts up from 1 to 16, and run(16,
  // 0xF0) counts from 240 to 255.
  Bytes const a16 = run(16, 0x01), b2{0x03, 0x04}, c16 = run(16, 0xF0);
  std::string const a16_json = "[1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16]";
  std::string const c16_json = "[240,241,242,243,244,245,246,247,248,249,250,251,252,253,254,255]";
  // These two units share one record of a 16-byte, a 2-byte and a 16-byte array, each with its own
  // length field. The UDS bytes are the 34 array bytes joined.
  for (std::uint16_t id : {0x1110, 0xB03F}) {
    cases.push_back({"three arrays", id, 0, join({field(16, a16), field(2, b2), field(16, c16)}), 0,
                     join({a16, b2, c16}),
                     R"("2_data":{"1_generated_type":{"1_array":)" + a16_json + R"(,"2_array":[3,4],"3_array":)" +
                         c16_json + "}}"});
    // Bytes after the code byte leave the result alone: {0x31, 0x7F} still yields 0x31.
    cases.push_back({"application error", id, 2, {0x31, 0x7F}, 0x31, {}, ""});
  }
  // 0xB03B has only the first two arrays, so it yields 18 UDS bytes, and 0x12 0x34 render as 18
  // and 52.
  cases.push_back({"network address", 0xB03B, 0, join({field(16, a16), field(2, {0x12, 0x34})}), 0,
                   join({a16, {0x12, 0x34}}),
                   R"("2_data":{"1_generated_type":{"1_array":)" + a16_json + R"(,"2_array":[18,52]}})"});
  cases.push_back({"application error", 0xB03B, 2, {0x22, 0xAA, 0xBB}, 0x22, {}, ""});
  return cases;
}

// These values differ from the locals of per_unit_reads: here a16 is run(16) and b2 is C0 C1.
Bytes const a16 = run(16), b2{0xC0, 0xC1}, c16 = run(16, 0x60);

std::vector<Did_case> const reads = table(per_unit_reads());

// A vector passes at any declared length the answer covers, 0 and 5000 included, and bytes after
// it are dropped. A length past the end, even 0xFFFFFFFF, fails with invalid_end. A length field
// of three bytes, {0, 0, 1}, fails with read_beyond.
std::vector<Did_case> const byte_string_edges = table({
    {"empty statistics", 0xB005, 0, field(0, {}), 0, {}, R"("1_vector":[])"},
    {"trailing bytes ignored", 0xB004, 0, {0, 0, 0, 2, 0x0A, 0x0B, 0x0C}, 0, {0x0A, 0x0B}, ""},
    {"length one beyond the bytes", 0xB006, 0, {0, 0, 0, 3, 0x0A, 0x0B}, 0x10, {}, invalid_end},
    {"length field with all bits set", 0xB001, 0, field(0xFFFFFFFF, run(8)), 0x10, {}, invalid_end},
    {"length field cut short", 0xB002, 0, {0, 0, 1}, 0x10, {}, read_beyond},
    {"empty answer", 0xB003, 0, {}, 0x10, {}, read_beyond},
    {"several thousand bytes", 0xB004, 0, field(5000, run(5000)), 0, run(5000), ""},
    {"application error with surplus bytes", 0xB006, 2, {0x31, 0x7F, 0x7F}, 0x31, {}, ""},
    {"application error without bytes", 0xB005, 2, {}, 0x10, {}, read_beyond},
    {"application error code 0", 0xB001, 2, {0x00}, 0x10, {}, ""},
    {"service gone", 0xB002, 0xFF, {}, 0x10, {}, R"("5_error_code":255)"},
    {"invalid return code", 0xB003, 0x01, {}, 0x10, {}, "Method_call_response_invalid_code"},
});

// A declared length below an array's size fails with record_length_smaller before any bytes are
// read, as field(5, run(5)) shows although its bytes are present. A larger length skips the
// surplus, so 20 skips the four 9s. Running out of bytes, even under a length of 0xFFFFFFFF, gives
// read_beyond.
std::vector<Did_case> const array_edges = table({
    {"surplus of the first array skipped", 0x1110, 0,
     join({field(20, join({a16, {9, 9, 9, 9}})), field(2, b2), field(16, c16)}), 0, join({a16, b2, c16}), ""},
    {"surplus of the first array missing", 0x1110, 0, join({field(20, a16), {0, 0}}), 0x10, {}, read_beyond},
    {"first length 0",
     0x1110,
     0,
     join({field(0, {}), field(16, a16), field(2, b2), field(16, c16)}),
     0x10,
     {},
     record_length_smaller},
    {"second length 1",
     0x1110,
     0,
     join({field(16, a16), field(1, b2), field(16, c16)}),
     0x10,
     {},
     record_length_smaller},
    {"length checked before the bytes", 0x1110, 0, field(5, run(5)), 0x10, {}, record_length_smaller},
    {"bytes after the third array ignored", 0x1110, 0, join({field(16, a16), field(2, b2), field(16, c16), {1, 2}}), 0,
     join({a16, b2, c16}), ""},
    {"empty answer", 0x1110, 0, {}, 0x10, {}, read_beyond},
    {"application error without bytes", 0x1110, 2, {}, 0x10, {}, read_beyond},
    {"address length 15", 0xB03B, 0, join({field(15, a16), field(2, b2)}), 0x10, {}, record_length_smaller},
    {"address ends after the first array", 0xB03B, 0, field(16, a16), 0x10, {}, read_beyond},
    {"address all zero", 0xB03B, 0, join({field(16, Bytes(16)), field(2, Bytes(2))}), 0, Bytes(18), ""},
    {"address length with all bits set",
     0xB03B,
     0,
     join({field(0xFFFFFFFF, a16), field(2, b2)}),
     0x10,
     {},
     read_beyond},
    {"certificate record without its third array",
     0xB03F,
     0,
     join({field(16, a16), field(2, b2)}),
     0x10,
     {},
     read_beyond},
    {"certificate record, second length 0",
     0xB03F,
     0,
     join({field(16, a16), field(0, {}), field(16, c16)}),
     0x10,
     {},
     record_length_smaller},
});

// These are the shared reset rows for routine 0x0F03, whose RequestResults answers byte 0x05.
std::vector<Rid_case> const reset = table(reset_routine_rows(0x0F03, 0x05));
std::vector<Rid_case> const reset_edges = table(reset_routine_edge_rows(0x0F03));

class Security_monitoring : public Unit_table_test {};

TEST_F(Security_monitoring, EveryUnitReadsItsRecord) { run_cases(reads); }
TEST_F(Security_monitoring, ByteStringBounds) { run_cases(byte_string_edges); }
TEST_F(Security_monitoring, ArrayRecordBounds) { run_cases(array_edges); }
TEST_F(Security_monitoring, ResetRoutineOperations) { run_cases(reset); }
TEST_F(Security_monitoring, ResetRoutineEdges) { run_cases(reset_edges); }

}  // namespace
