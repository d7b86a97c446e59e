// A repetition in a record decodes, logs and writes its UDS bytes exactly as the same number of
// separately declared members.
#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "foundation/codec.h"
#include "logging/log_value.h"
#include "serialization/record.h"
#include "serialization/someip.h"

namespace {

using kesto::com::serialization::Record;
using kesto::com::serialization::Repeated;
using Bytes = std::vector<std::uint8_t>;

using Declared_once = Record<std::uint8_t, Repeated<3, std::uint16_t>, std::uint32_t>;
using Declared_apart = Record<std::uint8_t, std::uint16_t, std::uint16_t, std::uint16_t, std::uint32_t>;

// Collects everything observable about one decode, so two record types can be compared field by
// field.
struct Decoded {
  std::string failure;  // empty when decoding succeeded
  // Cursor position after a successful decode; left at 0 when decoding fails.
  std::size_t offset{0};
  Bytes uds;
  std::vector<std::string> log_keys;
  std::vector<std::uint64_t> log_values;
};

// On any exception only the message is kept; otherwise the offset, the UDS bytes written back from
// the decoded record and the numbered log entries are recorded.
template <class Output>
Decoded decode(Bytes const& payload) {
  Decoded result;
  kesto::com::someip::serialization::Deserializer deserializer(payload);
  Output output{};
  try {
    kesto::com::cpp_binding::proxy::Method_output_deserialization_dispatcher<Output, false>::deserialize(deserializer,
                                                                                                         output);
  } catch (std::exception const& e) {
    result.failure = e.what();
    return result;
  }
  result.offset = deserializer.offset();
  kesto::dm::foundation::extension::Serialize(result.uds).serialize(output);
  std::vector<kesto::com::json::serialization::detail::Arg> members;
  kesto::com::json::serialization::Json_serializer serializer(members);
  output.visit(serializer);
  for (auto const& member : members) {
    // Keys are numbered from 1 by position, so the second member gives a key such as "2_uint16".
    result.log_keys.push_back(std::to_string(result.log_keys.size() + 1) + "_" + member.word);
    result.log_values.push_back(member.number);
  }
  return result;
}

TEST(Repeated_record, BehavesAsSeparateMembers) {
  // One uint8, three uint16 and one uint32 take 1 + 6 + 4 = 11 bytes; the twelfth byte 0xEE is
  // surplus.
  Bytes const whole{0x01, 0x00, 0x02, 0xAB, 0xCD, 0xFF, 0xFF, 0x01, 0x02, 0x03, 0x04, 0xEE};
  // The cases are the whole payload, exactly 11 bytes, 4 bytes that end inside the repetition, and
  // an empty payload.
  std::vector<Bytes> const payloads{whole, Bytes(whole.begin(), whole.begin() + 11),
                                    Bytes(whole.begin(), whole.begin() + 4), Bytes{}};
  for (auto const& payload : payloads) {
    SCOPED_TRACE(payload.size());
    Decoded const once = decode<Declared_once>(payload);
    Decoded const apart = decode<Declared_apart>(payload);
    EXPECT_EQ(once.failure, apart.failure);
    EXPECT_EQ(once.offset, apart.offset);
    EXPECT_EQ(once.uds, apart.uds);
    EXPECT_EQ(once.log_keys, apart.log_keys);
    EXPECT_EQ(once.log_values, apart.log_values);
  }
  Decoded const full = decode<Declared_once>(whole);
  // The UDS output is the 11 decoded bytes; the trailing 0xEE is not written back.
  EXPECT_EQ(full.uds, Bytes(whole.begin(), whole.begin() + 11));
  // The repetition is logged as three separate uint16 entries, numbered 2 to 4.
  EXPECT_EQ(full.log_keys, (std::vector<std::string>{"1_uint8", "2_uint16", "3_uint16", "4_uint16", "5_uint32"}));
  EXPECT_EQ(decode<Declared_once>(Bytes(whole.begin(), whole.begin() + 4)).failure,
            "Read beyond the end of the data buffer");
}

}  // namespace
