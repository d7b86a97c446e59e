// Big-endian UDS coding: Serialize appends, Deserialize reads option bytes and never reads
// past their end.
#include <gtest/gtest.h>

#include <array>
#include <limits>

#include "foundation/codec.h"
#include "serialization/record.h"

namespace {

using kesto::dm::foundation::extension::Deserialize;
using kesto::dm::foundation::extension::Extension_data_identifier;
using kesto::dm::foundation::extension::Extension_routine_control;
using kesto::dm::foundation::extension::Meta;
using kesto::dm::foundation::extension::Serialize;
using Bytes = std::vector<std::uint8_t>;

// Appends the serialized value to `already` through a temporary Serialize and returns the grown
// vector, so a check can also give the bytes the output starts with.
template <class T>
Bytes written(T value, Bytes already = {}) {
  Serialize(already).write_value(value);
  return already;
}

// Signed values come out as their two's complement bytes: -2 as int16 is 0xFFFE, giving FF FE, and
// the int32 minimum 0x80000000 gives 80 00 00 00.
TEST(Serialize, WritesEveryWidthMostSignificantByteFirst) {
  EXPECT_EQ(written<std::uint8_t>(0xAB), (Bytes{0xAB}));
  EXPECT_EQ(written<std::uint16_t>(0x1234), (Bytes{0x12, 0x34}));
  EXPECT_EQ(written<std::uint32_t>(0x01020304), (Bytes{0x01, 0x02, 0x03, 0x04}));
  EXPECT_EQ(written<std::uint64_t>(0x0102030405060708), (Bytes{1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(written<std::int8_t>(-1), (Bytes{0xFF}));
  EXPECT_EQ(written<std::int16_t>(-2), (Bytes{0xFF, 0xFE}));
  EXPECT_EQ(written<std::int32_t>(std::numeric_limits<std::int32_t>::min()), (Bytes{0x80, 0, 0, 0}));
  EXPECT_EQ(written<std::int64_t>(-1), Bytes(8, 0xFF));
  // Starting from two bytes already present shows that writing appends after them rather than
  // replacing them.
  EXPECT_EQ(written<std::uint16_t>(0xBEEF, {0x62, 0x01}), (Bytes{0x62, 0x01, 0xBE, 0xEF}));
}

TEST(Serialize, RecordMembersAreAppendedWithoutLengthOrSeparator) {
  // Members are written in declaration order, the array and the vector as their raw bytes with no
  // length, so the reader must know each size.
  kesto::com::serialization::Record<std::uint8_t, std::array<std::uint8_t, 2>, std::vector<std::uint8_t>, std::uint16_t>
      record{{0x05, {0xAA, 0xBB}, {0x01, 0x02, 0x03}, 0x1234}};
  Bytes response{0x62};
  Serialize(response).serialize(record);
  EXPECT_EQ(response, (Bytes{0x62, 0x05, 0xAA, 0xBB, 0x01, 0x02, 0x03, 0x12, 0x34}));

  // With the vector emptied the output is 1 + 2 + 0 + 2 = 5 bytes: an empty vector adds nothing.
  std::get<2>(record.members).clear();
  response.clear();
  Serialize(response).serialize(record);
  EXPECT_EQ(response, (Bytes{0x05, 0xAA, 0xBB, 0x12, 0x34}));
}

TEST(Deserialize, ReadsBigEndianAndStopsAtTheEnd) {
  Meta const meta{{"k", "v"}};
  Deserialize in(Bytes{0x12, 0x34, 0x80, 0x00, 0xFF}, meta);
  // The Meta given at construction is kept by reference, not copied: the addresses match.
  EXPECT_EQ(&in.meta(), &meta);
  std::uint16_t u16 = 0;
  in.deserialize(u16);
  EXPECT_EQ(u16, 0x1234);
  EXPECT_EQ(in.position(), 2u);
  std::int16_t i16 = 0;
  in.deserialize(i16);
  // The bytes 80 00 read as int16 give -32768, the sign taken from the first byte.
  EXPECT_EQ(i16, -32768);
  std::uint32_t u32 = 7;
  // A read needing more bytes than remain throws std::out_of_range and changes neither the target
  // nor the position, so smaller reads can still follow.
  EXPECT_THROW(in.deserialize(u32), std::out_of_range);  // one byte left: nothing consumed
  EXPECT_EQ(u32, 7u);
  EXPECT_EQ(in.position(), 4u);
  std::int8_t i8 = 0;
  in.deserialize(i8);
  EXPECT_EQ(i8, -1);
  std::uint8_t u8 = 9;
  // At the end even a one-byte read throws; position then equals the input size and remaining is
  // 0.
  EXPECT_THROW(in.deserialize(u8), std::out_of_range);
  EXPECT_EQ(u8, 9);
  EXPECT_EQ(in.position(), 5u);
  EXPECT_EQ(in.remaining(), 0u);
}

TEST(Deserialize, EmptyRequestThrowsAtTheFirstRead) {
  Meta const meta;
  Deserialize in(Bytes{}, meta);
  std::uint8_t u8 = 0;
  // An empty input fails at its first read, while eight bytes are exactly enough for a uint64.
  EXPECT_THROW(in.deserialize(u8), std::out_of_range);
  std::uint64_t u64 = 0;
  Deserialize eight(Bytes{1, 2, 3, 4, 5, 6, 7, 8}, meta);
  eight.deserialize(u64);
  EXPECT_EQ(u64, 0x0102030405060708u);
}

TEST(Serialize, RoundTripThroughDeserialize) {
  Bytes bytes;
  Serialize out(bytes);
  out.write_value(std::uint8_t{0x01});
  out.write_value(std::uint16_t{0xA1B2});
  out.write_value(std::int32_t{-123456});
  out.write_value(std::uint64_t{0xFEDCBA9876543210});
  Meta const meta;
  Deserialize in(bytes, meta);
  std::uint8_t a = 0;
  std::uint16_t b = 0;
  std::int32_t c = 0;
  std::uint64_t d = 0;
  // Reading the written types in the same order gives the values back and consumes all 1 + 2 + 4 +
  // 8 = 15 bytes.
  in.deserialize(a);
  in.deserialize(b);
  in.deserialize(c);
  in.deserialize(d);
  EXPECT_EQ(a, 0x01);
  EXPECT_EQ(b, 0xA1B2);
  EXPECT_EQ(c, -123456);
  EXPECT_EQ(d, 0xFEDCBA9876543210u);
  EXPECT_EQ(in.remaining(), 0u);
}

// The defaults of the interfaces answer 0 and leave every argument as it was.
TEST(Extension_interfaces, DefaultsAnswerZeroAndTouchNothing) {
  // Only the discovery hooks must be overridden; every other method keeps the interface's default.
  struct Did : Extension_data_identifier {
    void start_find_service(std::string const&) override {}
    void stop_find_service() override {}
  } did;
  struct Rid : Extension_routine_control {
    void start_find_service(std::string const&) override {}
    void stop_find_service() override {}
  } rid;
  // Both vectors start non-empty, so the last checks show the defaults neither consume the request
  // nor append to the response.
  Bytes request{1, 2}, response{3};
  EXPECT_EQ(did.read({}, response), 0);
  EXPECT_EQ(did.write({}, request), 0);
  EXPECT_FALSE(did.cancel({}));
  EXPECT_EQ(rid.start(request, {}, response), 0);
  EXPECT_EQ(rid.stop(request, {}, response), 0);
  EXPECT_EQ(rid.request_results(request, {}, response), 0);
  EXPECT_FALSE(rid.cancel({}));
  EXPECT_EQ(request, (Bytes{1, 2}));
  EXPECT_EQ(response, Bytes{3});
}

}  // namespace
