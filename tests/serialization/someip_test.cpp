// SOME/IP payload encoding: golden bytes for every member kind, the length-field and record
// rules, and every failure with its exact type and message.
#include "serialization/someip.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <vector>

#include "serialization/record.h"

namespace {

using kesto::com::byte_order::Byte_order;
using kesto::com::someip::serialization::default_properties;
using kesto::com::someip::serialization::Deserializer;
using kesto::com::someip::serialization::Serialization_properties;
using kesto::com::someip::serialization::Serializer;
using kesto::com::someip::serialization::Structure_tag;
using Bytes = std::vector<std::uint8_t>;
using Meta = std::map<std::string, std::string>;
using Buffer = kesto::com::Read_buffer<std::vector<unsigned char>>;

// Exact message texts; expect_failure compares them character for character with what().
constexpr char const* read_beyond = "Read beyond the end of the data buffer";
constexpr char const* overflow_text = "Calculated record length does not fit into configured length field";
constexpr char const* invalid_size = "Invalid value for length field size.";
constexpr char const* smaller_than_expected =
    "Violation of [PRS_SOMEIP_00900]: Record length provided by sender is smaller than expected. This is possibly due "
    "to a mismatch between the data models of sender and receiver.";
constexpr char const* invalid_end = "Deserialization calculated invalid end position.";
constexpr char const* size_overflow = "Deserialization detected std::size_t overflow.";

// The exception types expect_failure can tell apart; none means the action returned normally.
enum class Failure { none, out_of_range, overflow_error, invalid_argument, runtime_error };

// Turns a Failure into text so a mismatch prints readable type names in the test output.
char const* name(Failure f) {
  switch (f) {
    case Failure::none: return "no exception";
    case Failure::out_of_range: return "std::out_of_range";
    case Failure::overflow_error: return "std::overflow_error";
    case Failure::invalid_argument: return "std::invalid_argument";
    case Failure::runtime_error: return "std::runtime_error";
  }
  return "?";
}

// Runs `action` and checks the exact exception type (not merely a base) and message.
void expect_failure(std::function<void()> const& action, Failure expected, std::string const& message) {
  // Stays none when the action returns without throwing.
  Failure got = Failure::none;
  std::string text;
  try {
    action();
  } catch (std::exception const& e) {
    text = e.what();
    // typeid on a reference to a polymorphic type yields the dynamic type, so only the exact
    // standard type is accepted and any derived class falls through to ADD_FAILURE.
    auto const& type = typeid(e);
    if (type == typeid(std::out_of_range)) got = Failure::out_of_range;
    else if (type == typeid(std::overflow_error)) got = Failure::overflow_error;
    else if (type == typeid(std::invalid_argument)) got = Failure::invalid_argument;
    else if (type == typeid(std::runtime_error)) got = Failure::runtime_error;
    else ADD_FAILURE() << "unexpected exception type " << type.name() << ": " << text;
  }
  EXPECT_EQ(name(got), std::string(name(expected)));
  // The message is checked only when a failure was expected, because text stays empty otherwise.
  if (expected != Failure::none) {
    EXPECT_EQ(text, message);
  }
}

// Copies the defaults and changes only the byte order, so all length field sizes stay as in
// default_properties.
Serialization_properties little_endian_properties() {
  Serialization_properties p = default_properties;
  p.byte_order = Byte_order::little_endian;
  return p;
}

// ---- Properties and byte order ------------------------------------------------------------

TEST(SomeipProperties, DefaultsAreBigEndianWithFourByteLengthFields) {
  EXPECT_EQ(default_properties.first_setting, 0u);
  // Pins the numeric enum values: 4321 for the default order and 1234 for little_endian.
  EXPECT_EQ(static_cast<std::int32_t>(default_properties.byte_order), 4321);
  EXPECT_EQ(default_properties.second_setting, 1);
  EXPECT_EQ(default_properties.array_length_field_size, 4u);
  EXPECT_EQ(default_properties.string_length_field_size, 4u);
  EXPECT_EQ(default_properties.third_length_field_size, 4u);
  EXPECT_EQ(static_cast<std::int32_t>(Byte_order::little_endian), 1234);
}

TEST(SomeipByteOrder, ReadFillsMemoryOrderOnlyWhenOrdersAreEqual) {
  using kesto::com::byte_order::machine_byte_order;
  using kesto::com::byte_order::read_from_container;
  Bytes const bytes{0x01, 0x02, 0x03, 0x04};
  Buffer big(bytes);
  std::uint32_t value = 0;
  // Reading big-endian bytes into the machine order gives 0x01020304 whatever the host order is.
  read_from_container(value, [&](unsigned char* d) { big.read_byte(d); }, Byte_order::big_endian, machine_byte_order);
  EXPECT_EQ(value, 0x01020304u);

  Buffer same(bytes);
  // With equal source and target orders the bytes land in memory order unchanged, which is what
  // memcpy of the same bytes produces.
  read_from_container(value, [&](unsigned char* d) { same.read_byte(d); }, machine_byte_order, machine_byte_order);
  std::uint32_t memory_order = 0;
  std::memcpy(&memory_order, bytes.data(), 4);
  EXPECT_EQ(value, memory_order);
}

TEST(SomeipByteOrder, WriteIsTheMirrorOfRead) {
  using kesto::com::byte_order::machine_byte_order;
  using kesto::com::byte_order::write_to_container;
  Bytes out;
  // Big-endian output writes the most significant byte first, for both widths.
  write_to_container(std::uint16_t{0x1234}, [&](unsigned char b) { out.push_back(b); }, Byte_order::big_endian,
                     machine_byte_order);
  write_to_container(std::uint32_t{0xA1B2C3D4}, [&](unsigned char b) { out.push_back(b); }, Byte_order::big_endian,
                     machine_byte_order);
  EXPECT_EQ(out, (Bytes{0x12, 0x34, 0xA1, 0xB2, 0xC3, 0xD4}));
}

// ---- Length fields --------------------------------------------------------------------------

struct Length_write_case {
  // Width of the length field in bytes.
  unsigned long size;
  // Value to encode in that field.
  unsigned long length;
  Byte_order order;
  Bytes expected;
  // Expected exception type; none means the write must succeed.
  Failure failure;
  char const* message;
};

// Width 0 writes nothing even for a huge length; widths 1, 2 and 4 accept up to 0xFF, 0xFFFF and
// 0xFFFFFFFF and throw overflow_error one above; widths 3 and 8 are rejected as invalid.
TEST(SomeipLengthField, WriteTable) {
  auto const big = Byte_order::big_endian;
  auto const little = Byte_order::little_endian;
  std::vector<Length_write_case> const cases{
      {0, 5, big, {}, Failure::none, ""},
      {0, 0xFFFFFFFFFFUL, big, {}, Failure::none, ""},
      {1, 0, big, {0x00}, Failure::none, ""},
      {1, 0xFF, big, {0xFF}, Failure::none, ""},
      {1, 0x100, big, {}, Failure::overflow_error, overflow_text},
      {2, 0x1234, big, {0x12, 0x34}, Failure::none, ""},
      {2, 0x1234, little, {0x34, 0x12}, Failure::none, ""},
      {2, 0xFFFF, big, {0xFF, 0xFF}, Failure::none, ""},
      {2, 0x10000, big, {}, Failure::overflow_error, overflow_text},
      {4, 0x01020304, big, {0x01, 0x02, 0x03, 0x04}, Failure::none, ""},
      {4, 0x01020304, little, {0x04, 0x03, 0x02, 0x01}, Failure::none, ""},
      {4, 0xFFFFFFFFUL, big, {0xFF, 0xFF, 0xFF, 0xFF}, Failure::none, ""},
      {4, 0x100000000UL, big, {}, Failure::overflow_error, overflow_text},
      {4, std::numeric_limits<unsigned long>::max(), big, {}, Failure::overflow_error, overflow_text},
      {3, 1, big, {}, Failure::invalid_argument, invalid_size},
      {8, 1, big, {}, Failure::invalid_argument, invalid_size},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE("size " + std::to_string(c.size) + " length " + std::to_string(c.length));
    Serialization_properties p = default_properties;
    p.byte_order = c.order;
    // The 0xEE prefix shows that successful writes append and failed writes leave the buffer as it
    // was.
    Bytes out{0xEE};
    expect_failure([&] { kesto::com::someip::serialization::serialize_length_field_dispatch(c.size, c.length, out, p); },
                   c.failure, c.message);
    Bytes expected{0xEE};
    expected.insert(expected.end(), c.expected.begin(), c.expected.end());
    EXPECT_EQ(out, expected);  // a failing write appends nothing
  }
}

struct Length_read_case {
  unsigned long size;
  Bytes bytes;
  Byte_order order;
  unsigned long expected;
  // Cursor position after the call, checked for failures as well as successes.
  std::size_t offset_after;
  Failure failure;
  char const* message;
};

TEST(SomeipLengthField, ReadTable) {
  auto const big = Byte_order::big_endian;
  auto const little = Byte_order::little_endian;
  // Width 4 over three bytes fails with read_beyond after consuming all three, so the cursor ends
  // at 3; unlike writing, width 0 is rejected on read.
  std::vector<Length_read_case> const cases{
      {1, {0xAB, 0x01}, big, 0xAB, 1, Failure::none, ""},
      {2, {0x12, 0x34}, big, 0x1234, 2, Failure::none, ""},
      {2, {0x12, 0x34}, little, 0x3412, 2, Failure::none, ""},
      {4, {0x01, 0x02, 0x03, 0x04}, big, 0x01020304, 4, Failure::none, ""},
      {4, {0x01, 0x02, 0x03, 0x04}, little, 0x04030201, 4, Failure::none, ""},
      {4, {0xFF, 0xFF, 0xFF, 0xFF}, big, 0xFFFFFFFFUL, 4, Failure::none, ""},
      {4, {0x00, 0x00, 0x01}, big, 0, 3, Failure::out_of_range, read_beyond},
      {1, {}, big, 0, 0, Failure::out_of_range, read_beyond},
      {0, {0x01}, big, 0, 0, Failure::invalid_argument, invalid_size},
      {3, {0x01, 0x02, 0x03}, big, 0, 0, Failure::invalid_argument, invalid_size},
      {8, Bytes(8, 0x01), big, 0, 0, Failure::invalid_argument, invalid_size},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE("size " + std::to_string(c.size) + " of " + std::to_string(c.bytes.size()) + " bytes");
    Serialization_properties p = default_properties;
    p.byte_order = c.order;
    Buffer buffer(c.bytes);
    unsigned long value = 0;
    expect_failure(
        [&] { value = kesto::com::someip::serialization::deserialize_length_field_dispatch(c.size, buffer, p); },
        c.failure, c.message);
    // On failure the lambda's assignment never happens, so value keeps its initial 0.
    EXPECT_EQ(value, c.expected);
    EXPECT_EQ(buffer.offset(), c.offset_after);
  }
}

// Wire types 0 to 3 take no length field and 5, 6 and 7 take 1, 2 and 4 bytes; type 4 takes the
// configured size.
TEST(SomeipLengthField, WireTypeTable) {
  using W = Structure_tag::Wire_type;
  using kesto::com::someip::serialization::get_length_field_size_for_wire_type;
  // Builds properties with the array, string and third length field sizes set to a, s and t.
  auto with_sizes = [](std::uint64_t a, std::uint64_t s, std::uint64_t t) {
    Serialization_properties p = default_properties;
    p.array_length_field_size = a;
    p.string_length_field_size = s;
    p.third_length_field_size = t;
    return p;
  };
  for (int w = 0; w <= 3; ++w) {
    EXPECT_EQ(get_length_field_size_for_wire_type(static_cast<W>(w), default_properties), 0u) << w;
  }
  EXPECT_EQ(get_length_field_size_for_wire_type(W{5}, default_properties), 1u);
  EXPECT_EQ(get_length_field_size_for_wire_type(W{6}, default_properties), 2u);
  EXPECT_EQ(get_length_field_size_for_wire_type(W{7}, default_properties), 4u);
  EXPECT_EQ(get_length_field_size_for_wire_type(W{4}, default_properties), 4u);
  EXPECT_EQ(get_length_field_size_for_wire_type(W{4}, with_sizes(2, 2, 2)), 2u);

  std::string const prefix =
      "Violation of COM.PRS_SOMEIP_00215: All length fields must have same size and not be 0 when wire type 4 is "
      "used (";
  struct Bad {
    std::uint64_t a, s, t;
    char const* listed;
  };
  // Each case breaks the rule differently: mixed sizes, all zero, or only one size out of line;
  // the message lists the three sizes in array, string, third order.
  for (auto const& bad : {Bad{4, 2, 4, "4,2,4)"}, Bad{0, 0, 0, "0,0,0)"}, Bad{4, 4, 1, "4,4,1)"},
                          Bad{1, 4, 4, "1,4,4)"}}) {
    expect_failure([&] { get_length_field_size_for_wire_type(W{4}, with_sizes(bad.a, bad.s, bad.t)); },
                   Failure::runtime_error, prefix + bad.listed);
  }
}

// ---- Writing --------------------------------------------------------------------------------

TEST(SomeipSerializer, MetaMapGoldenBytes) {
  // A map is written as a 4-byte total byte count, then per entry a 4-byte key length, the key, a
  // 4-byte value length and the value; for {"a", "bc"} the total is 4 + 1 + 4 + 2 = 11.
  struct Case {
    char const* what;
    Meta meta;
    Bytes expected;
  };
  std::vector<Case> const cases{
      {"empty map", {}, {0, 0, 0, 0}},
      {"one entry", {{"a", "bc"}}, {0, 0, 0, 0x0B, 0, 0, 0, 1, 0x61, 0, 0, 0, 2, 0x62, 0x63}},
      {"empty key and value", {{"", ""}}, {0, 0, 0, 8, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"keys in byte order",
       {{"b", ""}, {"B", "x"}, {"a", ""}},
       {0, 0, 0, 0x1C, 0, 0, 0, 1, 'B', 0, 0, 0, 1, 'x', 0, 0, 0, 1, 'a', 0, 0, 0, 0, 0, 0, 0, 1, 'b', 0, 0, 0, 0}},
      {"raw bytes, no terminator", {{"k", std::string("\0\xFF", 2)}}, {0, 0, 0, 0x0B, 0, 0, 0, 1, 'k', 0, 0, 0, 2, 0x00, 0xFF}},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes out;
    Serializer(out).serialize(c.meta);
    EXPECT_EQ(out, c.expected);
  }
}

TEST(SomeipSerializer, MetaMapInsertionOrderDoesNotMatter) {
  Meta first;
  first.emplace("zeta", "1");
  first.emplace("alpha", "2");
  Meta second;
  second.emplace("alpha", "2");
  second.emplace("zeta", "1");
  Bytes a, b;
  Serializer(a).serialize(first);
  Serializer(b).serialize(second);
  EXPECT_EQ(a, b);
  // Byte 8 is the first key byte, after the 4-byte total and the 4-byte key length, and it comes
  // from "alpha".
  ASSERT_GE(a.size(), 9u);
  EXPECT_EQ(a[8], 'a');
}

TEST(SomeipSerializer, MetaMapWithoutStringLengthFieldFails) {
  Serialization_properties p = default_properties;
  p.string_length_field_size = 0;
  Bytes out;
  // An empty map still writes its 4-byte total of 0.
  Serializer(out, p).serialize(Meta{});
  EXPECT_EQ(out, (Bytes{0, 0, 0, 0}));  // nothing to write, nothing wrong

  out.clear();
  expect_failure([&] { Serializer(out, p).serialize(Meta{{"a", "b"}}); }, Failure::invalid_argument,
                 "Dynamic strings must have a length field. Violation of PRS_SOMEIP_00089!");
  // Without string length fields the total counts only the key and value bytes, 1 + 1 = 2, and it
  // is written before the failure.
  EXPECT_EQ(out, (Bytes{0, 0, 0, 2}));  // total written, no key or value
}

TEST(SomeipSerializer, MetaMapWithOneByteStringFieldsChecksEachText) {
  Serialization_properties p = default_properties;
  p.string_length_field_size = 1;
  Bytes out;
  Serializer(out, p).serialize(Meta{{"a", "bc"}});
  // With 1-byte string length fields the total is 1 + 1 + 1 + 2 = 5.
  EXPECT_EQ(out, (Bytes{0, 0, 0, 5, 1, 'a', 2, 'b', 'c'}));
  out.clear();
  // A 256-byte value does not fit a 1-byte length field, whose largest value is 0xFF.
  expect_failure([&] { Serializer(out, p).serialize(Meta{{"k", std::string(256, 'v')}}); }, Failure::overflow_error,
                 overflow_text);
}

TEST(SomeipSerializer, MembersGoldenBytesAppendAfterExistingContent) {
  Bytes out{0xEE};
  Serializer const s(out);
  s.serialize(std::uint8_t{0x7F});
  s.serialize(std::uint16_t{0x1234});
  s.serialize(std::uint32_t{0x01020304});
  s.serialize(std::array<std::uint8_t, 3>{0x00, 0x80, 0xFF});
  s.serialize(std::vector<std::uint8_t>{});
  s.serialize(std::vector<std::uint8_t>{0xAA, 0xBB});
  // The array gets a 4-byte length of 3 before its bytes; the empty vector writes only its length
  // field of 0.
  EXPECT_EQ(out, (Bytes{0xEE, 0x7F, 0x12, 0x34, 0x01, 0x02, 0x03, 0x04, 0, 0, 0, 3, 0x00, 0x80, 0xFF, 0, 0, 0, 0, 0, 0,
                        0, 2, 0xAA, 0xBB}));
  // buffer() returns the same vector the serializer was constructed with, not a copy.
  EXPECT_EQ(&s.buffer(), &out);
}

TEST(SomeipSerializer, LittleEndianPropertiesReverseIntegersAndLengths) {
  Bytes out;
  Serializer const s(out, little_endian_properties());
  s.serialize(std::uint16_t{0x1234});
  s.serialize(std::vector<std::uint8_t>{0xAA});
  // Little-endian properties reverse both the integer and the vector's length field, which becomes
  // {1, 0, 0, 0}.
  EXPECT_EQ(out, (Bytes{0x34, 0x12, 1, 0, 0, 0, 0xAA}));
}

TEST(SomeipSerializer, VectorWithoutLengthFieldFails) {
  Serialization_properties p = default_properties;
  p.array_length_field_size = 0;
  Bytes out;
  // A vector needs a length field to be read back, so a size of 0 is rejected before any byte is
  // written.
  expect_failure([&] { Serializer(out, p).serialize(std::vector<std::uint8_t>{1}); }, Failure::invalid_argument,
                 "Vectors must have a length field that deserializer can also deserialize it. Violation of "
                 "PRS_SOMEIP_00376 & PRS_SOMEIP_00107!");
  EXPECT_TRUE(out.empty());
  // A fixed array has no such rule: its bytes alone are written.
  Serializer(out, p).serialize(std::array<std::uint8_t, 2>{5, 6});
  EXPECT_EQ(out, (Bytes{5, 6}));
}

// ---- Read_buffer ----------------------------------------------------------------------------

TEST(SomeipReadBuffer, BoundsAndNullDestination) {
  Bytes const bytes{1, 2, 3};
  Buffer buffer(bytes);
  unsigned char b = 0;
  unsigned char many[3] = {};
  // A null destination is rejected before any bounds check and without moving the cursor.
  expect_failure([&] { buffer.read_byte(nullptr); }, Failure::invalid_argument, "destination cannot be NULL");
  expect_failure([&] { buffer.read_bytes(1, nullptr); }, Failure::invalid_argument, "destination cannot be NULL");
  EXPECT_EQ(buffer.offset(), 0u);

  // throw_if_out_of_range(n) returns the current offset when n more bytes are available; 3 of 3
  // bytes at offset 0 returns 0.
  EXPECT_EQ(buffer.throw_if_out_of_range(3), 0u);
  expect_failure([&] { buffer.throw_if_out_of_range(4); }, Failure::out_of_range, read_beyond);
  buffer.read_byte(&b);
  EXPECT_EQ(b, 1);
  EXPECT_EQ(buffer.throw_if_out_of_range(0), 1u);
  EXPECT_EQ(buffer.remaining(), 2u);

  expect_failure([&] { buffer.read_bytes(3, many); }, Failure::out_of_range, read_beyond);
  EXPECT_EQ(buffer.offset(), 1u);  // a failed read leaves the cursor
  expect_failure([&] { buffer.skip(3); }, Failure::out_of_range, read_beyond);
  EXPECT_EQ(buffer.offset(), 1u);
  // SIZE_MAX added to the offset would wrap around, yet it must still be rejected as a read beyond
  // the end.
  expect_failure([&] { buffer.skip(std::numeric_limits<std::size_t>::max()); }, Failure::out_of_range, read_beyond);

  buffer.read_bytes(2, many);
  EXPECT_EQ(many[0], 2);
  EXPECT_EQ(many[1], 3);
  EXPECT_EQ(buffer.remaining(), 0u);
  expect_failure([&] { buffer.read_byte(&b); }, Failure::out_of_range, read_beyond);
  // A zero-length read at the very end succeeds and leaves the cursor at 3.
  buffer.read_bytes(0, many);
  EXPECT_EQ(buffer.offset(), 3u);
}

// ---- Reading integers -----------------------------------------------------------------------

TEST(SomeipDeserializer, Integers) {
  {
    Bytes const bytes{0x07, 0x09};
    Deserializer d(bytes);
    std::uint8_t v = 0;
    // Each integer read advances the offset by its width and leaves trailing bytes unread.
    d.deserialize(v);
    EXPECT_EQ(v, 7);
    EXPECT_EQ(d.offset(), 1u);
  }
  {
    Bytes const bytes{0x12, 0x34};
    Deserializer d(bytes);
    std::uint16_t v = 0;
    d.deserialize(v);
    EXPECT_EQ(v, 0x1234);
  }
  {
    Bytes const bytes{0x01, 0x02, 0x03, 0x04, 0x05};
    Deserializer d(bytes);
    std::uint32_t v = 0;
    d.deserialize(v);
    EXPECT_EQ(v, 0x01020304u);
    EXPECT_EQ(d.offset(), 4u);
  }
  {
    Bytes const bytes{0x12, 0x34};
    Deserializer d(bytes, little_endian_properties());
    std::uint16_t v = 0;
    d.deserialize(v);
    EXPECT_EQ(v, 0x3412);
  }
}

// A short read consumes the bytes that are there, so {1, 2, 3} read as uint32 leaves the cursor at
// 3.
TEST(SomeipDeserializer, ShortIntegersFailAfterConsumingWhatIsThere) {
  struct Case {
    Bytes bytes;
    int width;
  };
  for (auto const& c : {Case{{}, 1}, Case{{0x12}, 2}, Case{{}, 2}, Case{{1, 2, 3}, 4}}) {
    SCOPED_TRACE("u" + std::to_string(8 * c.width) + " from " + std::to_string(c.bytes.size()) + " bytes");
    Deserializer d(c.bytes);
    std::uint8_t v8 = 0x55;
    std::uint16_t v16 = 0x5555;
    std::uint32_t v32 = 0x55555555;
    expect_failure(
        [&] {
          if (c.width == 1) d.deserialize(v8);
          if (c.width == 2) d.deserialize(v16);
          if (c.width == 4) d.deserialize(v32);
        },
        Failure::out_of_range, read_beyond);
    EXPECT_EQ(d.offset(), c.bytes.size());
    // The destination is written only when every byte was there.
    EXPECT_EQ(v8, 0x55);
    EXPECT_EQ(v16, 0x5555);
    EXPECT_EQ(v32, 0x55555555u);
  }
}

// ---- Reading fixed arrays -------------------------------------------------------------------

struct Array_case {
  char const* what;
  Bytes payload;
  std::array<std::uint8_t, 3> expected;
  std::size_t offset_after;  // only checked on success
  Failure failure;
  char const* message;
};

TEST(SomeipDeserializer, ArrayTable) {
  // L = N + 2 reads three bytes and skips two, ending at 4 + 5 = 9; with only one surplus byte
  // present the skip fails; any L below N fails as smaller than expected.
  std::vector<Array_case> const cases{
      {"L = N", {0, 0, 0, 3, 0x00, 0x7F, 0xFF, 0x99}, {0x00, 0x7F, 0xFF}, 7, Failure::none, ""},
      {"L = N + 2 skips two", {0, 0, 0, 5, 1, 2, 3, 0xE1, 0xE2, 0x99}, {1, 2, 3}, 9, Failure::none, ""},
      {"L = N + 2, one byte left", {0, 0, 0, 5, 1, 2, 3, 0xE1}, {}, 0, Failure::out_of_range, read_beyond},
      {"L = N - 1", {0, 0, 0, 2, 1, 2, 3}, {}, 0, Failure::out_of_range, smaller_than_expected},
      {"L = 0", {0, 0, 0, 0, 1, 2, 3}, {}, 0, Failure::out_of_range, smaller_than_expected},
      {"ends inside the length field", {0, 0, 0}, {}, 0, Failure::out_of_range, read_beyond},
      {"empty payload", {}, {}, 0, Failure::out_of_range, read_beyond},
      {"ends inside the array", {0, 0, 0, 3, 1, 2}, {}, 0, Failure::out_of_range, read_beyond},
      {"L = 0xFFFFFFFF", {0xFF, 0xFF, 0xFF, 0xFF, 1, 2, 3, 4, 5}, {}, 0, Failure::out_of_range, read_beyond},
      {"L = 0x80000000", {0x80, 0, 0, 0, 1, 2, 3}, {}, 0, Failure::out_of_range, read_beyond},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.what);
    Deserializer d(c.payload);
    std::array<std::uint8_t, 3> value{};
    expect_failure([&] { d.deserialize(value); }, c.failure, c.message);
    // On failure value and offset may hold partial state, so they are compared only on success.
    if (c.failure == Failure::none) {
      EXPECT_EQ(value, c.expected);
      EXPECT_EQ(d.offset(), c.offset_after);
    }
  }
}

// L = 16 is below N = 17, so the check fails right after the 4-byte length field; the cursor stays
// at 4 and the array stays zeroed.
TEST(SomeipDeserializer, ArraySmallerThanExpectedReadsNoArrayByte) {
  Bytes const payload{0, 0, 0, 16, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17};
  Deserializer d(payload);
  std::array<std::uint8_t, 17> value{};
  expect_failure([&] { d.deserialize(value); }, Failure::out_of_range, smaller_than_expected);
  EXPECT_EQ(d.offset(), 4u);
  EXPECT_EQ(value, (std::array<std::uint8_t, 17>{}));
}

// L = 20 for 17 elements reads all 17 bytes, then cannot skip the 3 surplus bytes; the cursor ends
// at 4 + 17 = 21.
TEST(SomeipDeserializer, ArraySurplusThatDoesNotFitLeavesCursorAfterTheArray) {
  Bytes const payload{0, 0, 0, 20, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17};
  Deserializer d(payload);
  std::array<std::uint8_t, 17> value{};
  expect_failure([&] { d.deserialize(value); }, Failure::out_of_range, read_beyond);
  EXPECT_EQ(d.offset(), 21u);
}

// With N = 0 and L = 0 only the length field is consumed, so the next read returns 0x42.
TEST(SomeipDeserializer, EmptyArrayHasOnlyItsLengthField) {
  Bytes const payload{0, 0, 0, 0, 0x42};
  Deserializer d(payload);
  std::array<std::uint8_t, 0> empty{};
  d.deserialize(empty);
  std::uint8_t next = 0;
  d.deserialize(next);
  EXPECT_EQ(next, 0x42);
}

// ---- Reading byte vectors -------------------------------------------------------------------

struct Vector_case {
  char const* what;
  Bytes payload;
  Bytes expected;  // appended to {0xEE}
  std::size_t offset_after;
  Failure failure;
  char const* message;
};

TEST(SomeipDeserializer, VectorTable) {
  // L = 10 with 9 bytes left fails as an invalid end with the cursor just after the length field
  // and nothing appended; a payload ending inside the length field leaves the cursor at 2.
  std::vector<Vector_case> const cases{
      {"L = 0", {0, 0, 0, 0, 9}, {}, 4, Failure::none, ""},
      {"L = 3 with trailing bytes", {0, 0, 0, 3, 0x00, 0x80, 0xFF, 9}, {0x00, 0x80, 0xFF}, 7, Failure::none, ""},
      {"L = remaining", {0, 0, 0, 2, 1, 2}, {1, 2}, 6, Failure::none, ""},
      {"L = remaining + 1", {0, 0, 0, 10, 1, 2, 3, 4, 5, 6, 7, 8, 9}, {}, 4, Failure::out_of_range, invalid_end},
      {"L = 0xFFFFFFFF", {0xFF, 0xFF, 0xFF, 0xFF, 1, 2}, {}, 4, Failure::out_of_range, invalid_end},
      {"L = 0xFFFFFFFF, nothing left", {0xFF, 0xFF, 0xFF, 0xFF}, {}, 4, Failure::out_of_range, invalid_end},
      {"ends inside the length field", {0, 0}, {}, 2, Failure::out_of_range, read_beyond},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.what);
    Deserializer d(c.payload);
    // Starts non-empty to show decoded bytes are appended after 0xEE.
    Bytes value{0xEE};  // never cleared: new bytes follow
    expect_failure([&] { d.deserialize(value); }, c.failure, c.message);
    Bytes expected{0xEE};
    expected.insert(expected.end(), c.expected.begin(), c.expected.end());
    EXPECT_EQ(value, expected);
    EXPECT_EQ(d.offset(), c.offset_after);
  }
}

TEST(SomeipDeserializer, VectorDispatchEndRules) {
  using kesto::com::someip::serialization::deserialize_dispatch;
  constexpr auto all_ones = std::numeric_limits<unsigned long>::max();
  Bytes const bytes{1, 2, 3, 4};
  {
    Buffer buffer(bytes);
    buffer.skip(1);
    Bytes out;
    // A length of all-ones reads from the current offset up to the end, here three bytes.
    deserialize_dispatch<std::vector<unsigned char>>(buffer, out, default_properties, all_ones);
    EXPECT_EQ(out, (Bytes{2, 3, 4}));  // all-ones: up to the end
    EXPECT_EQ(buffer.remaining(), 0u);
  }
  {
    Buffer buffer(bytes);
    buffer.skip(2);
    Bytes out;
    // At offset 2, all-ones minus one makes offset plus length exceed the largest std::size_t and
    // is reported as overflow, while all-ones minus two reaches exactly that maximum and, like 3,
    // is only an end past the four bytes.
    expect_failure([&] { deserialize_dispatch<std::vector<unsigned char>>(buffer, out, default_properties, all_ones - 1); },
                   Failure::overflow_error, size_overflow);
    expect_failure([&] { deserialize_dispatch<std::vector<unsigned char>>(buffer, out, default_properties, all_ones - 2); },
                   Failure::out_of_range, invalid_end);
    expect_failure([&] { deserialize_dispatch<std::vector<unsigned char>>(buffer, out, default_properties, 3); },
                   Failure::out_of_range, invalid_end);
    // None of the failed calls appends a byte or moves the cursor.
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(buffer.offset(), 2u);
    // A length of 0 succeeds and appends nothing.
    deserialize_dispatch<std::vector<unsigned char>>(buffer, out, default_properties, 0);
    EXPECT_TRUE(out.empty());
  }
}

// ---- Records --------------------------------------------------------------------------------

using Mixed = kesto::com::serialization::Record<std::uint8_t, std::uint16_t, std::uint32_t, std::array<std::uint8_t, 2>,
                                                std::vector<std::uint8_t>>;
using Dispatcher = kesto::com::cpp_binding::proxy::Method_output_deserialization_dispatcher<Mixed, false>;

TEST(SomeipRecord, ReadsMembersInOrderAndIgnoresTrailingBytes) {
  // Offsets: uint8 at 0, uint16 at 1, uint32 at 3, the array's length 2 at 7 with bytes at 11, the
  // vector's length 1 at 13 with its byte at 17; the two trailing 0xEE bytes are never read.
  Bytes const payload{0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0, 0, 0, 2, 0xA0, 0xA1, 0, 0, 0, 1, 0xB0, 0xEE, 0xEE};
  Deserializer d(payload);
  Mixed out{};
  Dispatcher::deserialize(d, out);
  EXPECT_EQ(out.get<0>(), 0x01);
  EXPECT_EQ(out.get<1>(), 0x0203);
  EXPECT_EQ(out.get<2>(), 0x04050607u);
  EXPECT_EQ(out.get<3>(), (std::array<std::uint8_t, 2>{0xA0, 0xA1}));
  EXPECT_EQ(out.get<4>(), (Bytes{0xB0}));
  // Decoding stops after the last member at 18, ignoring the surplus.
  EXPECT_EQ(d.offset(), 18u);
}

TEST(SomeipRecord, FailureInALaterMemberPropagates) {
  // The first three members decode, then the array's length of 1 is below its size 2.
  Bytes const payload{0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0, 0, 0, 1, 0xA0};
  Deserializer d(payload);
  Mixed out{};
  expect_failure([&] { Dispatcher::deserialize(d, out); }, Failure::out_of_range, smaller_than_expected);
}

TEST(SomeipRecord, WhatTheSerializerWritesTheDeserializerReadsBack) {
  Mixed in{};
  in.get<0>() = 0xFE;
  in.get<1>() = 0xBEEF;
  in.get<2>() = 0xDEADBEEF;
  in.get<3>() = {0x00, 0xFF};
  // 300 bytes exceed what a 1-byte length could hold, so the 4-byte vector length field is
  // exercised.
  in.get<4>() = Bytes(300, 0x5A);
  Bytes payload;
  Serializer const s(payload);
  in.visit([&](auto const& member) { s.serialize(member); });
  Deserializer d(payload);
  Mixed out{};
  Dispatcher::deserialize(d, out);
  EXPECT_EQ(out, in);
  // The reader consumes every byte the writer produced, with nothing left over.
  EXPECT_EQ(d.offset(), payload.size());
}

}  // namespace
