#pragma once
// SOME/IP encoding of method payloads: the meta map and method inputs on the way out, Output
// records on the way back. Integers are big-endian, byte arrays and byte vectors carry a
// 4-byte length field. Every reader is bounded: a length that points past the end of the
// payload fails with an exception and never touches memory outside the payload.
//
// The per-type templates here are thin wrappers; the work is done by the non-template
// functions of someip.cpp, so an identifier unit instantiates almost nothing.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <type_traits>
#include <vector>

namespace kesto::com::byte_order {

// 1234: least significant byte first; 4321: most significant byte first.
enum class Byte_order : std::int32_t {
  little_endian = 1234,
  big_endian = 4321,
};

// The order in which this machine keeps the bytes of an integer in memory.
inline constexpr Byte_order machine_byte_order =
#if defined(__BYTE_ORDER__) && defined(__ORDER_BIG_ENDIAN__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    Byte_order::big_endian;
#else
    Byte_order::little_endian;
#endif

// Fills the bytes of `value` one at a time through `read_one(unsigned char* destination)`: in
// memory order when the payload's order equals the machine's, in reverse memory order
// otherwise (then the first byte read becomes the most significant one on a little-endian
// machine). `value` is written only after every byte was read.
template <class Integer, class Reader>
void read_from_container(Integer& value, Reader&& read_one, Byte_order payload_order, Byte_order machine_order) {
  static_assert(std::is_integral_v<Integer>, "read_from_container reads integers");
  unsigned char bytes[sizeof(Integer)];
  bool const same = payload_order == machine_order;
  for (std::size_t i = 0; i < sizeof(Integer); ++i) {
    read_one(&bytes[same ? i : sizeof(Integer) - 1 - i]);
  }
  std::memcpy(&value, bytes, sizeof(Integer));
}

// The mirror image: hands the bytes of `value` to `write_one(unsigned char)`, in memory order
// when the two orders are equal, reversed otherwise.
template <class Integer, class Writer>
void write_to_container(Integer const& value, Writer&& write_one, Byte_order payload_order, Byte_order machine_order) {
  static_assert(std::is_integral_v<Integer>, "write_to_container writes integers");
  unsigned char bytes[sizeof(Integer)];
  std::memcpy(bytes, &value, sizeof(Integer));
  bool const same = payload_order == machine_order;
  for (std::size_t i = 0; i < sizeof(Integer); ++i) {
    write_one(bytes[same ? i : sizeof(Integer) - 1 - i]);
  }
}

}  // namespace kesto::com::byte_order

namespace kesto::com {

namespace detail {
[[noreturn]] void throw_read_beyond_end();
[[noreturn]] void throw_null_destination();
}  // namespace detail

template <class Container>
class Read_buffer;

// A bounded forward-only reader over a byte vector it does not own. The vector must outlive
// the reader and must not change while it is read.
template <>
class Read_buffer<std::vector<unsigned char>> {
 public:
  explicit Read_buffer(std::vector<unsigned char> const& data) noexcept : data_(&data) {}
  Read_buffer(std::vector<unsigned char>&&) = delete;

  // Bytes already read, counted from the first byte of the vector.
  std::size_t offset() const noexcept { return offset_; }
  std::size_t remaining() const noexcept { return data_->size() - offset_; }

  // Returns the offset when at least n bytes remain; otherwise throws std::out_of_range.
  // Never moves the cursor.
  std::size_t throw_if_out_of_range(std::size_t n) const {
    if (n > remaining()) detail::throw_read_beyond_end();
    return offset_;
  }

  // Copies the byte at the cursor and advances by one.
  void read_byte(unsigned char* destination) {
    if (destination == nullptr) detail::throw_null_destination();
    throw_if_out_of_range(1);
    *destination = (*data_)[offset_];
    ++offset_;
  }

  // Copies the next n bytes and advances by n; on failure the cursor stays where it was.
  void read_bytes(std::size_t n, unsigned char* destination) {
    if (destination == nullptr) detail::throw_null_destination();
    throw_if_out_of_range(n);
    if (n != 0) std::memcpy(destination, data_->data() + offset_, n);
    offset_ += n;
  }

  // Moves the cursor past n bytes without looking at them; fails without moving when fewer
  // than n remain.
  void skip(std::size_t n) {
    throw_if_out_of_range(n);
    offset_ += n;
  }

 private:
  std::vector<unsigned char> const* data_;
  std::size_t offset_{0};
};

}  // namespace kesto::com

namespace kesto::com::someip::serialization {

using Buffer = kesto::com::Read_buffer<std::vector<unsigned char>>;

struct Serialization_properties {
  std::uint64_t first_setting;                   // read by no operation
  kesto::com::byte_order::Byte_order byte_order;  // 1234 little-endian, anything else big-endian
  std::int32_t second_setting;                   // read by no operation
  std::uint64_t array_length_field_size;         // before a byte array or byte vector
  std::uint64_t string_length_field_size;        // before a meta key or value
  std::uint64_t third_length_field_size;         // read only by the wire-type rule
};

// The one set of properties every payload of this library is written and read with.
inline constexpr Serialization_properties default_properties{0, kesto::com::byte_order::Byte_order::big_endian, 1,
                                                             4, 4, 4};

struct Structure_tag {
  // The wire type of a tag-length-value member: 0 to 3 carry no length field, 4 a length
  // field of the configured size, 5 to 7 one of 1, 2 or 4 bytes.
  enum class Wire_type : std::uint8_t {
    fixed_8_bit = 0,
    fixed_16_bit = 1,
    fixed_32_bit = 2,
    fixed_64_bit = 3,
    configured_length = 4,
    length_8_bit = 5,
    length_16_bit = 6,
    length_32_bit = 7,
  };
};

namespace detail {
// The byte order integers are written in: 1234 stays little-endian, any other value means
// most significant byte first.
constexpr kesto::com::byte_order::Byte_order payload_order(Serialization_properties const& properties) noexcept {
  return properties.byte_order == kesto::com::byte_order::Byte_order::little_endian
             ? kesto::com::byte_order::Byte_order::little_endian
             : kesto::com::byte_order::Byte_order::big_endian;
}
}  // namespace detail

// Appends `length` as a length field of `length_field_size` bytes (0 appends nothing).
void serialize_length_field_dispatch(unsigned long length_field_size, unsigned long length,
                                     std::vector<std::uint8_t>& out, Serialization_properties const& properties);

// Reads a length field of 1, 2 or 4 bytes and returns it zero-extended.
unsigned long deserialize_length_field_dispatch(unsigned long length_field_size, Buffer& buffer,
                                                Serialization_properties const& properties);

unsigned long get_length_field_size_for_wire_type(Structure_tag::Wire_type wire_type,
                                                  Serialization_properties const& properties);

// Appends one unsigned integer in the payload's byte order.
template <class T>
void serialize_dispatch(std::vector<std::uint8_t>& out, T const& value, Serialization_properties const& properties) {
  static_assert(std::is_integral_v<T> && std::is_unsigned_v<T>, "serialize_dispatch writes unsigned integers");
  kesto::com::byte_order::write_to_container(
      value, [&out](unsigned char byte) { out.push_back(byte); }, detail::payload_order(properties),
      kesto::com::byte_order::machine_byte_order);
}

// Reads one unsigned integer in the payload's byte order (`length` is not used for integers).
// A missing byte throws std::out_of_range after the bytes before it were consumed.
template <class T>
void deserialize_dispatch(Buffer& buffer, T& value, Serialization_properties const& properties,
                          unsigned long /*length*/) {
  static_assert(std::is_integral_v<T> && std::is_unsigned_v<T>, "deserialize_dispatch reads unsigned integers");
  kesto::com::byte_order::read_from_container(
      value, [&buffer](unsigned char* destination) { buffer.read_byte(destination); },
      detail::payload_order(properties), kesto::com::byte_order::machine_byte_order);
}

// Appends `length` bytes from the cursor to `value` (which is not cleared first). The
// largest unsigned long means "up to the end of the buffer".
template <>
void deserialize_dispatch<std::vector<unsigned char>>(Buffer& buffer, std::vector<unsigned char>& value,
                                                      Serialization_properties const& properties,
                                                      unsigned long length);

class Serializer {
 public:
  explicit Serializer(std::vector<std::uint8_t>& out,
                      Serialization_properties const& properties = default_properties) noexcept
      : out_(&out), properties_(properties) {}

  // Supported: the meta map, std::uint8_t, std::uint16_t, std::uint32_t,
  // std::array<std::uint8_t, N> and std::vector<std::uint8_t>.
  template <class T>
  void serialize(T const& value) const {
    write(value);
  }

  std::vector<std::uint8_t>& buffer() const noexcept { return *out_; }
  Serialization_properties const& properties() const noexcept { return properties_; }

 private:
  void write(std::map<std::string, std::string> const& meta) const;
  void write(std::uint8_t value) const;
  void write(std::uint16_t value) const;
  void write(std::uint32_t value) const;
  void write(std::vector<std::uint8_t> const& bytes) const;
  template <std::size_t N>
  void write(std::array<std::uint8_t, N> const& bytes) const {
    write_byte_array(bytes.data(), N);
  }
  void write_byte_array(std::uint8_t const* bytes, std::size_t count) const;

  std::vector<std::uint8_t>* out_;
  Serialization_properties properties_;
};

class Deserializer {
 public:
  explicit Deserializer(std::vector<std::uint8_t> const& bytes,
                        Serialization_properties const& properties = default_properties) noexcept
      : buffer_(bytes), properties_(properties) {}
  // The reader keeps a pointer to the bytes, so they must outlive it.
  Deserializer(std::vector<std::uint8_t>&&, Serialization_properties const& = default_properties) = delete;

  // Supported: std::uint8_t, std::uint16_t, std::uint32_t (no length field),
  // std::array<std::uint8_t, N> and std::vector<std::uint8_t> (with a length field).
  template <class T>
  void deserialize(T& value) {
    read(value);
  }

  std::size_t offset() const noexcept { return buffer_.offset(); }
  Buffer& buffer() noexcept { return buffer_; }
  Serialization_properties const& properties() const noexcept { return properties_; }

 private:
  void read(std::uint8_t& value);
  void read(std::uint16_t& value);
  void read(std::uint32_t& value);
  void read(std::vector<std::uint8_t>& value);
  template <std::size_t N>
  void read(std::array<std::uint8_t, N>& value) {
    read_byte_array(value.data(), N);
  }
  void read_byte_array(std::uint8_t* destination, std::size_t count);

  Buffer buffer_;
  Serialization_properties properties_;
};

}  // namespace kesto::com::someip::serialization

namespace kesto::com::cpp_binding::proxy {

template <class Output, bool Tlv>
struct Method_output_deserialization_dispatcher;

// Reads an Output record member by member in declaration order; the record has no length
// field of its own and bytes after its last member are left unread.
template <class Output>
struct Method_output_deserialization_dispatcher<Output, false> {
  static void deserialize(kesto::com::someip::serialization::Deserializer& deserializer, Output& output) {
    output.visit([&deserializer](auto& member) { deserializer.deserialize(member); });
  }
};

}  // namespace kesto::com::cpp_binding::proxy
