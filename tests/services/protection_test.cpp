// The diagnosis protection identifiers: the status data identifier and the start-only routines,
// from the option bytes to the exact SOME/IP request and from the answer to the exact UDS
// bytes. The unlock and reset routines carry the tester's credentials: the request goes out
// byte for byte, while no log record, at any level, holds those bytes.
#include <gtest/gtest.h>

#include <cstdio>

#include "support/unit_table.h"

namespace {

using namespace diag_test;

// Four bare bytes with no length field: a three-byte answer reads beyond, and bytes after the
// fourth are dropped.
std::vector<Did_case> const status_reads = table({
    {"unlock status",
     0x0174,
     0,
     {0x01, 0x00, 0x02, 0xFF},
     0,
     {0x01, 0x00, 0x02, 0xFF},
     generated(R"("1_uint8":1,"2_uint8":0,"3_uint8":2,"4_uint8":255)")},
    {"unlock status, trailing bytes ignored", 0x0174, 0, {1, 2, 3, 4, 5, 6}, 0, {1, 2, 3, 4}, ""},
    {"unlock status of three bytes", 0x0174, 0, {1, 2, 3}, 0x10, {}, read_beyond},
    {"unlock status error",
     0x0174,
     2,
     {0x31, 0x99},
     0x31,
     {},
     R"("1_string":"Exception: DataIdentifier_UnlockStatusOfProtectionOfVehicleDiagnosis::UDSServiceFailed::2")"},
    {"unlock status error with code 0", 0x0174, 2, {0x00}, 0x10, {}, ""},
    {"unlock status error without code", 0x0174, 2, {}, 0x10, {}, read_beyond},
});

// For 0xC004 and 0xC007, every option byte goes out behind its length, including 0 and 300 of
// them, but the sent record shows only "n bytes, not logged". 0xC005 sends an empty request
// whatever the option bytes. 0xC008 and 0xC009 send only the first option byte; with no option
// byte they answer 0x13 and send nothing. Answers are cut to their declared shape: unlock keeps 01
// 02 of 01 02 03. 0xC008 reads one byte and a vector behind a four-byte big-endian length, so 07
// 00 00 00 02 AA BB gives 07 AA BB. 0xC009 puts a 16-bit value before the vector (01 02 logs 258).
// Operations a routine lacks send nothing and answer 0 with no data.
std::vector<Rid_case> const protection_routines = table({
    {"unlock without option bytes",
     0xC004,
     Op::start,
     {},
     0,
     {0x01, 0x02},
     0,
     {0x01, 0x02},
     field(0, {}),
     sent(R"(,"2_vector":"0 bytes, not logged")")},
    {"unlock",
     0xC004,
     Op::start,
     {0xAA, 0xBB},
     0,
     {0x01, 0x02, 0x03},
     0,
     {0x01, 0x02},
     field(2, {0xAA, 0xBB}),
     generated(R"("1_uint8":1,"2_uint8":2)")},
    {"unlock with 300 option bytes",
     0xC004,
     Op::start,
     run(300),
     0,
     {7, 8},
     0,
     {7, 8},
     field(300, run(300)),
     sent(R"(,"2_vector":"300 bytes, not logged")")},
    {"unlock answer of one byte", 0xC004, Op::start, {1}, 0, {0x01}, 0x10, {}, field(1, {1}), read_beyond},
    {"unlock error",
     0xC004,
     Op::start,
     {1},
     2,
     {0x22, 0x99},
     0x22,
     {},
     field(1, {1}),
     R"("1_string":"Exception: RoutineService_UnlockProtectionOfVehicleDiagnosis::UDSServiceFailed::2")"},
    {"unlock error with code 0", 0xC004, Op::start, {1}, 2, {0x00}, 0x10, {}, field(1, {1}), ""},
    {"unlock has no stop", 0xC004, Op::stop, {1}, 0, {}, 0, {}, std::nullopt, ""},
    {"unlock has no results", 0xC004, Op::results, {1}, 0, {1, 2}, 0, {}, std::nullopt, ""},
    {"reset",
     0xC007,
     Op::start,
     {0xDE, 0xAD},
     0,
     {0x05, 0x06},
     0,
     {0x05, 0x06},
     field(2, {0xDE, 0xAD}),
     sent(R"(,"2_vector":"2 bytes, not logged")")},
    {"reset error",
     0xC007,
     Op::start,
     {},
     2,
     {0x33},
     0x33,
     {},
     field(0, {}),
     R"("1_string":"Exception: RoutineService_ResetProtectionOfVehicleDiagnosis::UDSServiceFailed::2")"},
    {"lock reads no option bytes",
     0xC005,
     Op::start,
     {},
     0,
     {0x01, 0x02},
     0,
     {0x01, 0x02},
     Bytes{},
     generated(R"("1_uint8":1,"2_uint8":2)")},
    {"lock ignores option bytes",
     0xC005,
     Op::start,
     {9, 9, 9},
     0,
     {0x01, 0x02, 0x03},
     0,
     {0x01, 0x02},
     Bytes{},
     sent("")},
    {"lock answer empty", 0xC005, Op::start, {}, 0, {}, 0x10, {}, Bytes{}, read_beyond},
    {"lock error", 0xC005, Op::start, {}, 2, {0x22, 0x33}, 0x22, {}, Bytes{}, ""},
    {"lock error without code", 0xC005, Op::start, {}, 2, {}, 0x10, {}, Bytes{}, read_beyond},
    {"lock has no stop", 0xC005, Op::stop, {}, 0, {}, 0, {}, std::nullopt, ""},
    {"data request",
     0xC008,
     Op::start,
     {7, 1, 2, 3, 4},
     0,
     {0x07, 0, 0, 0, 2, 0xAA, 0xBB},
     0,
     {0x07, 0xAA, 0xBB},
     Bytes{7},
     generated(R"("1_uint8":7,"2_vector":[170,187])")},
    {"data request sends its byte",
     0xC008,
     Op::start,
     {5},
     0,
     {0x07, 0, 0, 0, 0},
     0,
     {0x07},
     Bytes{5},
     sent(R"(,"2_uint8":5)")},
    {"data request without bytes", 0xC008, Op::start, {}, 0, {}, 0x13, {}, std::nullopt, ""},
    {"data request answer in the vector length",
     0xC008,
     Op::start,
     {5},
     0,
     {0x07, 0, 0, 0},
     0x10,
     {},
     Bytes{5},
     read_beyond},
    {"data request vector too long",
     0xC008,
     Op::start,
     {5},
     0,
     {0x07, 0, 0, 0, 2, 0xAA},
     0x10,
     {},
     Bytes{5},
     invalid_end},
    {"data request, trailing bytes ignored",
     0xC008,
     Op::start,
     {5},
     0,
     {0x07, 0, 0, 0, 1, 0xAA, 0xEE},
     0,
     {0x07, 0xAA},
     Bytes{5},
     ""},
    {"data request error", 0xC008, Op::start, {5}, 2, {0x22, 0x01}, 0x22, {}, Bytes{5}, ""},
    {"logging data request",
     0xC009,
     Op::start,
     {5, 6, 7},
     0,
     {0x07, 0x01, 0x02, 0, 0, 0, 2, 0xAA, 0xBB},
     0,
     {0x07, 0x01, 0x02, 0xAA, 0xBB},
     Bytes{5},
     generated(R"("1_uint8":7,"2_uint16":258,"3_vector":[170,187])")},
    {"logging data request, empty vector",
     0xC009,
     Op::start,
     {5},
     0,
     {0x01, 0x02, 0x03, 0, 0, 0, 0},
     0,
     {0x01, 0x02, 0x03},
     Bytes{5},
     sent(R"(,"2_uint8":5)")},
    {"logging data request without bytes", 0xC009, Op::start, {}, 0, {}, 0x13, {}, std::nullopt, ""},
    {"logging data answer of six bytes",
     0xC009,
     Op::start,
     {5},
     0,
     {0x07, 0x01, 0x02, 0, 0, 0},
     0x10,
     {},
     Bytes{5},
     read_beyond},
    {"logging data vector length FF FF FF FF",
     0xC009,
     Op::start,
     {5},
     0,
     {7, 1, 2, 0xFF, 0xFF, 0xFF, 0xFF, 1},
     0x10,
     {},
     Bytes{5},
     invalid_end},
    {"logging data error",
     0xC009,
     Op::start,
     {5},
     2,
     {0x31},
     0x31,
     {},
     Bytes{5},
     R"("1_string":"Exception: RoutineService_RequestLoggingDataOfProtectionOfVehicleDiagnosis::UDSServiceFailed::2")"},
    {"logging data has no results", 0xC009, Op::results, {5}, 0, {}, 0, {}, std::nullopt, ""},
});

// Adds no members; the credential test below uses its world, capture and helpers.
class Protection : public Unit_table_test {};

TEST_F(Protection, StatusReads) { run_cases(status_reads); }
// Every row checks both the exact request sent and the UDS bytes returned.
TEST_F(Protection, Routines) { run_cases(protection_routines); }

// Every way a run of the credential bytes could show in a record: as JSON numbers, as hex with
// or without spaces, or raw.
std::vector<std::string> renderings(Bytes const& bytes, std::size_t run_length) {
  // One window of run_length consecutive bytes per start position: 12 bytes with a run of 3 give
  // 10 windows and 50 strings.
  std::vector<std::string> out;
  for (std::size_t first = 0; first + run_length <= bytes.size(); ++first) {
    std::string decimal, spaced, upper, lower, raw;
    for (std::size_t i = first; i < first + run_length; ++i) {
      // Eight chars hold the longest piece, ",255" and its terminator, so no snprintf call
      // truncates.
      char text[8];
      // Decimal form matches a JSON array, so bytes 0x0A, 0xFF give "10,255".
      std::snprintf(text, sizeof text, "%s%u", i == first ? "" : ",", unsigned{bytes[i]});
      decimal += text;
      // The same window gives "0A FF" here, then "0AFF", "0aff" and the raw bytes below.
      std::snprintf(text, sizeof text, "%s%02X", i == first ? "" : " ", unsigned{bytes[i]});
      spaced += text;
      std::snprintf(text, sizeof text, "%02X", unsigned{bytes[i]});
      upper += text;
      std::snprintf(text, sizeof text, "%02x", unsigned{bytes[i]});
      lower += text;
      raw += static_cast<char>(bytes[i]);
    }
    out.insert(out.end(), {decimal, spaced, upper, lower, raw});
  }
  return out;
}

// This needs a live extension rather than a table, because it inspects every captured record text.
TEST_F(Protection, CredentialsReachTheServiceButNoRecord) {
  Bytes const secret{0xC3, 0x5A, 0x17, 0xE9, 0x88, 0x21, 0x6F, 0xD4, 0x3B, 0x90, 0x4E, 0xA7};
  for (std::uint16_t const id : {std::uint16_t{0xC004}, std::uint16_t{0xC007}}) {
    SCOPED_TRACE(unit_row(true, id).service_name());
    // Reset per identifier, so calls and records from the first pass cannot satisfy or fail the
    // second.
    world.reset();
    capture.sink().clear();
    world.offer(unit_row(true, id).service_name(), "1")->on("Start", standin::Reply{0, {0x01, 0x02}});
    auto* extension = construct_extension_rid(id);
    ASSERT_NE(extension, nullptr);
    // The service must be found, and settle() lets that finish, before start can reach it.
    extension->start_find_service("1");
    settle();
    Bytes request = secret;
    Bytes response;
    // Bounds the blocking start call to ten seconds; 0 is the expected result.
    EXPECT_EQ(within(std::chrono::seconds(10),
                     [&] {
                       return extension->start(request, {{"tester", "1"}}, response);
                     }),
              0);
    EXPECT_EQ(hex(response), "01 02");
    // Teardown runs in reverse of setup: cancel, settle, stop finding, then destroy.
    extension->cancel({});
    settle();
    extension->stop_find_service();
    destroy_extension_rid(extension);

    ASSERT_FALSE(world.calls().empty());
    EXPECT_EQ(world.calls().front().method, "Start");
    // The meta map comes first: its size 0x0F is 15, from 4 + 6 bytes for "tester" plus 4 + 1
    // bytes for "1". The twelve credential bytes follow behind their length, unchanged.
    EXPECT_EQ(hex(world.calls().front().request),
              hex(join({Bytes{0, 0, 0, 0x0F, 0, 0, 0, 6}, Bytes{'t', 'e', 's', 't', 'e', 'r'}, Bytes{0, 0, 0, 1, '1'},
                        field(12, secret)})));
    // The request record names only the byte count, while the answer 01 02 still appears once as
    // logged fields.
    EXPECT_EQ(count_of(R"("2_vector":"12 bytes, not logged")"), 1u);
    EXPECT_EQ(count_of(R"("1_uint8":1,"2_uint8":2)"), 1u) << "the answer is still logged";
    auto const texts = capture.sink().texts();
    // Too few records would let the search below pass without testing anything.
    ASSERT_GE(texts.size(), 5u) << "the Verbose capture saw too few records";
    // Any three consecutive credential bytes, in any of the five renderings, fail the test when
    // found in any record.
    for (auto const& needle : renderings(secret, 3)) {
      for (auto const& text : texts) EXPECT_EQ(text.find(needle), std::string::npos) << needle << " in " << text;
    }
  }
}

}  // namespace
