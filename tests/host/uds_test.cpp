/*
 * Tests the byte helpers for diagnostic messages. parse_hex and to_hex convert between text and
 * Bytes, and decode_request either returns a request's fields or a negative response code.
 * positive_response and negative_response build answers, and shown_text makes any text printable
 * inside messages; parse_hex uses it when quoting the group it rejects.
 */
#include "host/uds.h"

#include <gtest/gtest.h>

namespace diag_host {
namespace {

struct Hex_case {
  char const* text;
  bool ok;
  Bytes bytes;
  char const* error_part;  // part of the error text when not ok
};

TEST(Parse_hex, accepts_hex_groups_and_rejects_everything_else) {
  // Whitespace, including tab, CR and LF, separates groups and is ignored at the ends, and digits
  // may be in either case. Positions in errors count from 1, as in 'G' at position 3 of "22G190",
  // and a non-ASCII byte is named by its hex value. The odd-digit error quotes only the group at
  // fault, such as '9' in "22 F1 9".
  Hex_case const cases[] = {
      {"22F190", true, {0x22, 0xF1, 0x90}, ""},
      {"22 F1 90", true, {0x22, 0xF1, 0x90}, ""},
      {"  22f1 90\t\r\n", true, {0x22, 0xF1, 0x90}, ""},
      {"aBcD", true, {0xAB, 0xCD}, ""},
      {"00", true, {0x00}, ""},
      {"", true, {}, ""},
      {"   ", true, {}, ""},
      {"2201020", false, {}, "odd number of hex digits in '2201020'"},
      {"22 F1 9", false, {}, "odd number of hex digits in '9'"},
      {"22G190", false, {}, "'G' at position 3 is not a hexadecimal digit"},
      {"0x22", false, {}, "'x' at position 2"},
      {"22,F1", false, {}, "','"},
      {"hello", false, {}, "'h' at position 1"},
      {"22\xC3\xA9", false, {}, "byte 0xC3 at position 3"},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.text);
    auto const result = parse_hex(c.text);
    ASSERT_EQ(result.bytes.has_value(), c.ok) << result.error;
    if (c.ok) {
      EXPECT_EQ(*result.bytes, c.bytes);
    } else {
      EXPECT_NE(result.error.find(c.error_part), std::string::npos) << result.error;
    }
  }
}

TEST(Parse_hex, embedded_nul_is_not_a_digit) {
  // The explicit length keeps the NUL inside the view, whereas a C string would end at it.
  auto const result = parse_hex(std::string_view("22\0F1", 5));
  ASSERT_FALSE(result.bytes.has_value());
  EXPECT_NE(result.error.find("byte 0x00"), std::string::npos) << result.error;
}

TEST(To_hex, upper_case_bytes_separated_by_single_spaces) {
  EXPECT_EQ(to_hex({}), "");
  EXPECT_EQ(to_hex({0x7F}), "7F");
  EXPECT_EQ(to_hex({0x62, 0xF1, 0x90, 0x0a, 0x00}), "62 F1 90 0A 00");
  // Round trip over every byte value.
  Bytes all;
  for (int i = 0; i < 256; ++i) all.push_back(static_cast<std::uint8_t>(i));
  EXPECT_EQ(*parse_hex(to_hex(all)).bytes, all);
}

struct Decode_case {
  Bytes request;
  std::uint8_t nrc;  // 0: handed on
  Operation operation;
  std::uint8_t sub_function;
  std::uint16_t identifier;
  Bytes options;
};

TEST(Decode_request, checks_service_length_and_sub_function) {
  // A read (22) is accepted only as exactly three bytes, so there is one identifier per request. A
  // routine request (31) needs at least four bytes; it reads the identifier big endian (03 66
  // gives 0x0366), keeps the remaining bytes as options, and maps sub-functions 01, 02 and 03 to
  // start, stop and request_results. Any other sub-function, 0x81 included, gives 0x12, and a
  // request that is too short gives 0x13. Any other service byte, even a response byte such as 7F
  // or 62, gives 0x11.
  Decode_case const cases[] = {
      {{0x22, 0xF1, 0x90}, 0, Operation::read, 0, 0xF190, {}},
      {{0x22, 0x00, 0x00}, 0, Operation::read, 0, 0x0000, {}},
      {{0x22}, 0x13, Operation::read, 0, 0, {}},
      {{0x22, 0xF1}, 0x13, Operation::read, 0, 0, {}},
      {{0x22, 0x01, 0x02, 0xF1, 0x90}, 0x13, Operation::read, 0, 0, {}},  // one DID per request
      {{0x22, 0x01, 0x02, 0x00}, 0x13, Operation::read, 0, 0, {}},
      {{0x31, 0x01, 0x03, 0x66, 0x01, 0x02, 0x03, 0x04}, 0, Operation::start, 0x01, 0x0366, {1, 2, 3, 4}},
      {{0x31, 0x01, 0x03, 0x66}, 0, Operation::start, 0x01, 0x0366, {}},
      {{0x31, 0x02, 0x03, 0x66}, 0, Operation::stop, 0x02, 0x0366, {}},
      {{0x31, 0x03, 0xFF, 0x01, 0xAA}, 0, Operation::request_results, 0x03, 0xFF01, {0xAA}},
      {{0x31, 0x04, 0x03, 0x66}, 0x12, Operation::read, 0, 0, {}},
      {{0x31, 0x00, 0x03, 0x66}, 0x12, Operation::read, 0, 0, {}},
      {{0x31, 0x81, 0x03, 0x66}, 0x12, Operation::read, 0, 0, {}},
      {{0x31, 0x01, 0x03}, 0x13, Operation::read, 0, 0, {}},
      {{0x31, 0x09}, 0x13, Operation::read, 0, 0, {}},  // length is checked before the sub-function
      {{0x31}, 0x13, Operation::read, 0, 0, {}},
      {{0x10, 0x01}, 0x11, Operation::read, 0, 0, {}},
      {{0x2E, 0xF1, 0x90, 0x00}, 0x11, Operation::read, 0, 0, {}},
      {{0x7F}, 0x11, Operation::read, 0, 0, {}},
      {{0x62, 0xF1, 0x90}, 0x11, Operation::read, 0, 0, {}},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(to_hex(c.request));
    auto const decoded = decode_request(c.request);
    // sid holds the request's first byte even when the request is rejected, which is the value
    // negative_response takes.
    EXPECT_EQ(decoded.sid, c.request[0]);
    EXPECT_EQ(decoded.nrc, c.nrc);
    // Only accepted requests have their decoded fields compared.
    ASSERT_EQ(decoded.request.has_value(), c.nrc == 0);
    if (c.nrc != 0) continue;
    EXPECT_EQ(decoded.request->sid, c.request[0]);
    EXPECT_EQ(decoded.request->operation, c.operation);
    EXPECT_EQ(decoded.request->sub_function, c.sub_function);
    EXPECT_EQ(decoded.request->identifier, c.identifier);
    EXPECT_EQ(decoded.request->options, c.options);
  }
}

TEST(Decode_request, empty_request_is_a_length_error) {
  auto const decoded = decode_request({});
  EXPECT_FALSE(decoded.request.has_value());
  EXPECT_EQ(decoded.nrc, 0x13);
}

TEST(Responses, positive_and_negative_layouts) {
  // A positive response starts with the request's service byte plus 0x40 (22 becomes 62, 31
  // becomes 71) and repeats the sub-function and identifier. Request options, such as the 09
  // below, are not echoed; only the given payload is appended.
  auto const read = decode_request({0x22, 0x01, 0x02}).request.value();
  EXPECT_EQ(to_hex(positive_response(read, {0xAB})), "62 01 02 AB");
  EXPECT_EQ(to_hex(positive_response(read, {})), "62 01 02");

  auto const results = decode_request({0x31, 0x03, 0x03, 0x66, 0x09}).request.value();
  EXPECT_EQ(to_hex(positive_response(results, {0x00, 0x07})), "71 03 03 66 00 07");
  auto const start = decode_request({0x31, 0x01, 0xC0, 0x0A}).request.value();
  EXPECT_EQ(to_hex(positive_response(start, {})), "71 01 C0 0A");

  EXPECT_EQ(to_hex(negative_response(0x22, 0x31)), "7F 22 31");
  EXPECT_EQ(to_hex(negative_response(0x31, 0x10)), "7F 31 10");
}

TEST(Shown_text, EscapesControlBytesAndCutsLongText) {
  // Tab, CR and LF become \t, \r and \n, other control bytes and every byte from 0x7F up become
  // \xHH in upper-case hex, and a backslash is doubled. Text over 64 characters keeps its first 64
  // input characters, escaped, and then appends the full length, so 1000 bytes of 0x02 show as 64
  // escapes.
  std::string escaped_many;
  for (int i = 0; i < 64; ++i) escaped_many += "\\x02";
  struct Case {
    std::string text;
    std::string shown;
  } const cases[] = {
      {"22F190", "22F190"},
      {"", ""},
      {"a\tb\rc\nd", "a\\tb\\rc\\nd"},
      {std::string("\x01\x1b[0m\x7f\xff", 7), "\\x01\\x1B[0m\\x7F\\xFF"},
      {std::string("a\0b", 3), "a\\x00b"},
      {"back\\slash", "back\\\\slash"},
      {std::string(64, 'z'), std::string(64, 'z')},
      {std::string(65, 'z'), std::string(64, 'z') + "... (65 characters)"},
      {std::string(1000, '\x02'), escaped_many + "... (1000 characters)"},
  };
  for (auto const& c : cases) EXPECT_EQ(shown_text(c.text), c.shown) << c.shown;
  // The odd-group error of the parser quotes its group the same way.
  EXPECT_EQ(parse_hex(std::string(101, 'a')).error,
            "odd number of hex digits in '" + std::string(64, 'a') + "... (101 characters)'");
}

}  // namespace
}  // namespace diag_host
