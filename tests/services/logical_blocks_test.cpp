// The logical software block data identifiers: tables of fifty separate entries (integers
// without length fields, or byte arrays each behind its own length field) and the programming
// preconditions, from exact SOME/IP payloads to exact UDS bytes.
#include <gtest/gtest.h>

#include "support/unit_table.h"

namespace {

using namespace diag_test;

// Fifty big-endian integers of `width` bytes, entry n holding n, or `value` for every entry.
Bytes integers(std::size_t width, std::uint32_t value = 0, std::size_t count = 50) {
  Bytes out;
  for (std::size_t n = 1; n <= count; ++n) {
    std::uint32_t const v = value ? value : std::uint32_t(n);
    for (std::size_t i = width; i-- > 0;) out.push_back(std::uint8_t(v >> (8 * i)));
  }
  return out;
}
Bytes cut(Bytes bytes, std::size_t size) {
  bytes.resize(size);
  return bytes;
}

// A table of fifty byte arrays of `size` bytes, entry k filled with k, behind an optional
// leading one-byte array (`lead`). `lengths` maps an entry number (0: the leading array) to
// its length field and surplus byte count; the others carry their exact length.
struct Odd_length {
  std::size_t entry;
  std::uint32_t length;
  std::size_t surplus;
};
Bytes array_table(std::size_t size, std::optional<std::uint8_t> lead, std::vector<Odd_length> const& odd = {}) {
  auto member = [&](std::size_t entry, Bytes bytes) {
    std::uint32_t length = std::uint32_t(bytes.size());
    for (auto const& o : odd) {
      if (o.entry == entry) {
        length = o.length;
        bytes.resize(bytes.size() + o.surplus, 0xEE);
      }
    }
    return field(length, bytes);
  };
  Bytes out;
  if (lead) out = member(0, {*lead});
  for (std::size_t k = 1; k <= 50; ++k) {
    Bytes const m = member(k, Bytes(size, std::uint8_t(k)));
    out.insert(out.end(), m.begin(), m.end());
  }
  return out;
}
Bytes array_bytes(std::size_t size, std::optional<std::uint8_t> lead) {
  Bytes out;
  if (lead) out.push_back(*lead);
  for (std::size_t k = 1; k <= 50; ++k) out.insert(out.end(), size, std::uint8_t(k));
  return out;
}

Bytes const long_list = run(4000, 0x00);

std::vector<Did_case> const reads = table({
    // 0x0407, 0x040F, 0xF1AB: fifty integers, no length fields.
    {"programming attempt counters", 0x0407, 0, integers(2), 0, integers(2),
     R"("17_uint16":17,"18_uint16":18,"19_uint16":19,"1_uint16":1,"20_uint16":20,)"},
    {"programming attempt counters trailing bytes", 0x0407, 0, join({integers(2), run(20)}), 0, integers(2), ""},
    {"programming attempt counters short", 0x0407, 0, cut(integers(2), 99), 0x10, {}, read_beyond},
    {"programming attempt counters empty", 0x0407, 0, {}, 0x10, {}, read_beyond},
    {"lock values largest", 0x040F, 0, integers(2, 0xFFFF), 0, integers(2, 0xFFFF),
     R"("50_uint16":65535,"5_uint16":65535,"6_uint16":65535)"},
    {"lock values short", 0x040F, 0, cut(integers(2), 99), 0x10, {}, read_beyond},
    {"block versions", 0xF1AB, 0, integers(4, 0x01020304), 0, integers(4, 0x01020304),
     R"("1_uint32":16909060,"20_uint32":16909060)"},
    {"block versions largest", 0xF1AB, 0, integers(4, 0xFFFFFFFF), 0, integers(4, 0xFFFFFFFF),
     R"("50_uint32":4294967295)"},
    {"block versions trailing bytes", 0xF1AB, 0, join({integers(4), run(20)}), 0, integers(4), ""},
    {"block versions short", 0xF1AB, 0, cut(integers(4), 199), 0x10, {}, read_beyond},
    {"block versions of a 16-bit table's size", 0xF1AB, 0, integers(2), 0x10, {}, read_beyond},

    // 0x0189: a one-byte array and fifty arrays of 8.
    {"downgrade protection versions", 0x0189, 0, array_table(8, 5), 0, array_bytes(8, 5),
     R"("19_array":[18,18,18,18,18,18,18,18],"1_array":[5],"20_array":[19,19,19,19,19,19,19,19])"},
    {"downgrade protection leading surplus skipped", 0x0189, 0, array_table(8, 5, {{0, 3, 2}}), 0, array_bytes(8, 5),
     ""},
    {"downgrade protection entry surplus skipped", 0x0189, 0, array_table(8, 5, {{7, 9, 1}}), 0, array_bytes(8, 5), ""},
    {"downgrade protection leading length 0",
     0x0189,
     0,
     array_table(8, 5, {{0, 0, 0}}),
     0x10,
     {},
     record_length_smaller},
    {"downgrade protection entry length below",
     0x0189,
     0,
     array_table(8, 5, {{30, 7, 0}}),
     0x10,
     {},
     record_length_smaller},
    {"downgrade protection last surplus missing", 0x0189, 0, array_table(8, 5, {{50, 9, 0}}), 0x10, {}, read_beyond},
    {"downgrade protection one byte short", 0x0189, 0, cut(array_table(8, 5), 604), 0x10, {}, read_beyond},
    {"downgrade protection trailing bytes", 0x0189, 0, join({array_table(8, 5), run(7)}), 0, array_bytes(8, 5), ""},

    // 0x0411: a one-byte array and fifty arrays of 18; 0xF15B: fifty arrays of 10.
    {"data block descriptions", 0x0411, 0, array_table(18, 0x2A), 0, array_bytes(18, 0x2A),
     R"("51_array":[50,50,50,50,50,50,50,50,50,50,50,50,50,50,50,50,50,50],"5_array")"},
    {"data block descriptions entry surplus skipped", 0x0411, 0, array_table(18, 0x2A, {{1, 19, 1}}), 0,
     array_bytes(18, 0x2A), ""},
    {"data block descriptions entry length below",
     0x0411,
     0,
     array_table(18, 0x2A, {{1, 17, 0}}),
     0x10,
     {},
     record_length_smaller},
    {"data block descriptions length little-endian",
     0x0411,
     0,
     join({{1, 0, 0, 0, 0x2A}, run(40)}),
     0x10,
     {},
     read_beyond},
    {"fingerprints", 0xF15B, 0, array_table(10, std::nullopt), 0, array_bytes(10, std::nullopt),
     R"("50_array":[50,50,50,50,50,50,50,50,50,50],"5_array":[5,5,5,5,5,5,5,5,5,5])"},
    {"fingerprints entry surplus skipped", 0xF15B, 0, array_table(10, std::nullopt, {{50, 11, 1}}), 0,
     array_bytes(10, std::nullopt), ""},
    {"fingerprints entry length below",
     0xF15B,
     0,
     array_table(10, std::nullopt, {{2, 9, 0}}),
     0x10,
     {},
     record_length_smaller},
    {"fingerprints one byte short", 0xF15B, 0, cut(array_table(10, std::nullopt), 699), 0x10, {}, read_beyond},

    // 0x0448: one byte and a byte vector.
    {"programming preconditions",
     0x0448,
     0,
     join({{0x05}, field(3, {0xA1, 0xA2, 0xA3})}),
     0,
     {0x05, 0xA1, 0xA2, 0xA3},
     R"("2_data":{"1_generated_type":{"1_uint8":5,"2_vector":[161,162,163]}})"},
    {"programming preconditions empty list", 0x0448, 0, join({{0x00}, field(0, {})}), 0, {0x00}, R"("2_vector":[])"},
    {"programming preconditions trailing bytes",
     0x0448,
     0,
     join({{0x07}, field(2, {0x10, 0x20, 0xFF, 0xFF})}),
     0,
     {0x07, 0x10, 0x20},
     ""},
    {"programming preconditions list beyond", 0x0448, 0, join({{0x07}, field(4, {0x10, 0x20})}), 0x10, {}, invalid_end},
    {"programming preconditions cut length", 0x0448, 0, {0x07, 0x00, 0x00}, 0x10, {}, read_beyond},
    {"programming preconditions long list", 0x0448, 0, join({{0x01}, field(4000, long_list)}), 0,
     join({{0x01}, long_list}), ""},

    // Application errors: one code byte each.
    {"data block descriptions application error", 0x0411, 2, {0x31, 0xAA, 0xBB}, 0x31, {}, ""},
    {"programming preconditions application error",
     0x0448,
     2,
     {0x22},
     0x22,
     {},
     "Exception: DataIdentifier_ProgrammingPreconditions::UDSServiceFailed::2"},
    {"programming preconditions application error without code", 0x0448, 2, {}, 0x10, {}, read_beyond},
    {"block versions application error with code 0", 0xF1AB, 2, {0x00}, 0x10, {}, ""},
    {"lock values other code", 0x040F, 3, {0x22}, 0x10, {}, ""},
});

class Logical_blocks : public Unit_table_test {};

TEST_F(Logical_blocks, AnswersBecomeExactUdsBytes) { run_cases(reads); }

}  // namespace
