// Feeds arbitrary bytes to the SOME/IP deserializer. The first two input bytes choose a plan
// of five reads (three bits each: u8, u16, u32, a1, a17, vec, a record, or a raw vector read
// with a 64-bit count); the rest is the payload. After every read the harness checks the
// cursor and the decoded bytes against the payload, and it lets only the documented failures
// through: std::out_of_range and std::overflow_error with their exact messages. Anything else
// (another exception type or text, a wrong value, a cursor past the end) aborts.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <limits>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <vector>

#include "binding/application_error.h"
#include "serialization/record.h"
#include "serialization/someip.h"

namespace {

using kesto::com::someip::serialization::default_properties;
using kesto::com::someip::serialization::Deserializer;
using kesto::com::someip::serialization::Serializer;
using Bytes = std::vector<std::uint8_t>;

[[noreturn]] void fail(char const* what) {
  std::fprintf(stderr, "fuzz check failed: %s\n", what);
  std::abort();
}

void check(bool condition, char const* what) {
  if (!condition) fail(what);
}

bool is_documented_out_of_range(char const* text) {
  static char const* const messages[] = {
      "Read beyond the end of the data buffer",
      "Violation of [PRS_SOMEIP_00900]: Record length provided by sender is smaller than expected. This is possibly "
      "due to a mismatch between the data models of sender and receiver.",
      "Violation of [PRS_SOMEIP_00900]: Record length given by sender is too small. This is possibly due to a "
      "mismatch between the data models of sender and receiver.",
      "Deserialization calculated invalid end position.",
  };
  for (char const* m : messages) {
    if (std::strcmp(text, m) == 0) return true;
  }
  return false;
}

std::uint32_t big_endian_u32(Bytes const& payload, std::size_t at) {
  return static_cast<std::uint32_t>(payload[at]) << 24 | static_cast<std::uint32_t>(payload[at + 1]) << 16 |
         static_cast<std::uint32_t>(payload[at + 2]) << 8 | payload[at + 3];
}

struct Tester {
  Bytes const& payload;
  Deserializer deserializer;

  explicit Tester(Bytes const& bytes) : payload(bytes), deserializer(bytes) {}

  template <class T>
  void integer() {
    std::size_t const before = deserializer.offset();
    T value{};
    deserializer.deserialize(value);
    check(deserializer.offset() == before + sizeof(T), "integer width");
    T expected = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i) expected = static_cast<T>(expected << 8 | payload[before + i]);
    check(value == expected, "integer value");
  }

  template <std::size_t N>
  void array() {
    std::size_t const before = deserializer.offset();
    std::array<std::uint8_t, N> value{};
    deserializer.deserialize(value);
    std::uint32_t const length = big_endian_u32(payload, before);
    check(length >= N, "array shorter than N accepted");
    check(deserializer.offset() == before + 4 + length, "array cursor");
    check(std::memcmp(value.data(), payload.data() + before + 4, N) == 0, "array bytes");
    if (length == N) {  // exact arrays are written back byte for byte
      Bytes again;
      Serializer(again).serialize(value);
      check(again.size() == 4 + N && std::memcmp(again.data(), payload.data() + before, again.size()) == 0,
            "array round trip");
    }
  }

  void vector() {
    std::size_t const before = deserializer.offset();
    Bytes value{0xA5};  // never cleared: the read appends
    deserializer.deserialize(value);
    std::uint32_t const length = big_endian_u32(payload, before);
    check(deserializer.offset() == before + 4 + length, "vector cursor");
    check(value.size() == 1 + std::size_t{length} && value[0] == 0xA5, "vector size");
    Bytes const read(value.begin() + 1, value.end());
    Bytes again;
    Serializer(again).serialize(read);
    check(again.size() == 4 + read.size() && std::memcmp(again.data(), payload.data() + before, again.size()) == 0,
          "vector round trip");
  }

  void record() {
    using Output = kesto::com::serialization::Record<std::uint8_t, std::array<std::uint8_t, 2>, Bytes, std::uint16_t>;
    std::size_t const before = deserializer.offset();
    Output output{};
    kesto::com::cpp_binding::proxy::Method_output_deserialization_dispatcher<Output, false>::deserialize(deserializer,
                                                                                                         output);
    check(deserializer.offset() >= before + 1 + 6 + 4 + 2, "record cursor");
  }

  // A raw vector read with a count taken from the payload (8 bytes), so that counts near the
  // largest unsigned long, the "up to the end" value included, are exercised.
  void raw_vector() {
    auto& buffer = deserializer.buffer();
    unsigned long count = 0;
    for (int i = 0; i < 8; ++i) {
      unsigned char byte = 0;
      buffer.read_byte(&byte);
      count = count << 8 | byte;
    }
    // Bias towards the interesting end of the range.
    if (count >> 63) count = std::numeric_limits<unsigned long>::max() - (count & 0xFF);
    std::size_t const before = buffer.offset();
    Bytes value;
    kesto::com::someip::serialization::deserialize_dispatch<std::vector<unsigned char>>(buffer, value,
                                                                                        default_properties, count);
    std::size_t const expected =
        count == std::numeric_limits<unsigned long>::max() ? payload.size() - before : static_cast<std::size_t>(count);
    check(value.size() == expected && buffer.offset() == before + expected, "raw vector count");
    check(expected == 0 || std::memcmp(value.data(), payload.data() + before, expected) == 0, "raw vector bytes");
  }

  void step(unsigned operation) {
    switch (operation) {
      case 0: integer<std::uint8_t>(); break;
      case 1: integer<std::uint16_t>(); break;
      case 2: integer<std::uint32_t>(); break;
      case 3: array<1>(); break;
      case 4: array<17>(); break;
      case 5: vector(); break;
      case 6: record(); break;
      default: raw_vector(); break;
    }
    check(deserializer.offset() <= payload.size(), "cursor past the end");
  }
};

struct Interface {
  static constexpr char const service_name[] = "fuzz::Interface";
};

// The application error of a three-code routine from the same bytes.
void application_error(Bytes const& payload) {
  using Error = kesto::com::cpp_binding::UDS_service_failed<Interface, 3>;
  try {
    auto const pointer = kesto::com::cpp_binding::application_error_ptr<Error>(2, payload);
    check(payload.size() >= 3 && pointer != nullptr, "short application error accepted");
    try {
      std::rethrow_exception(pointer);
    } catch (Error const& e) {
      for (std::size_t i = 0; i < 3; ++i) check(e.code(i) == payload[i], "application error code");
    }
  } catch (std::out_of_range const& e) {
    check(payload.size() < 3, "application error rejected");
    check(std::strcmp(e.what(), "Read beyond the end of the data buffer") == 0, "application error text");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
  if (size < 2) return 0;
  unsigned const plan = static_cast<unsigned>(data[0]) | static_cast<unsigned>(data[1]) << 8;
  Bytes const payload(data + 2, data + size);

  Tester tester(payload);
  try {
    for (unsigned k = 0; k < 5; ++k) tester.step((plan >> (3 * k)) & 7U);
  } catch (std::exception const& e) {
    std::type_info const& type = typeid(e);
    if (type == typeid(std::out_of_range)) {
      check(is_documented_out_of_range(e.what()), "undocumented std::out_of_range text");
    } else if (type == typeid(std::overflow_error)) {
      check(std::strcmp(e.what(), "Deserialization detected std::size_t overflow.") == 0,
            "undocumented std::overflow_error text");
    } else {
      std::fprintf(stderr, "%s: %s\n", type.name(), e.what());
      fail("undocumented exception type");
    }
    check(tester.deserializer.offset() <= payload.size(), "cursor past the end after a failure");
  }
  application_error(payload);
  return 0;
}
