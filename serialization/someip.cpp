/*
 * Holds the non-template work behind someip.h: length fields, the wire-type size rule, byte-vector
 * reads, and the Serializer and Deserializer members that the header's templates forward to. On
 * the way out, each Serializer::write appends to the caller's vector, and every length field goes
 * through serialize_length_field_dispatch and append_length. On the way back, a Deserializer reads
 * a length field first, then the member's bytes, then applies finish_record. All reads of one
 * Deserializer share one Buffer cursor, so members must be read in the order they were written.
 */
#include "serialization/someip.h"

#include <limits>
#include <stdexcept>
#include <string>

namespace kesto::com {

namespace detail {

// Read_buffer's inline members call these. Each one throws and never returns, as its [[noreturn]]
// declaration in the header promises.
void throw_read_beyond_end() { throw std::out_of_range("Read beyond the end of the data buffer"); }

void throw_null_destination() { throw std::invalid_argument("destination cannot be NULL"); }

}  // namespace detail

}  // namespace kesto::com

namespace kesto::com::someip::serialization {

namespace {

using kesto::com::byte_order::Byte_order;

constexpr char const* length_overflow_message = "Calculated record length does not fit into configured length field";
constexpr char const* invalid_length_field_size_message = "Invalid value for length field size.";
constexpr char const* smaller_than_expected_message =
    "Violation of [PRS_SOMEIP_00900]: Record length provided by sender is smaller than expected. This is possibly due "
    "to a mismatch between the data models of sender and receiver.";
constexpr char const* too_small_message =
    "Violation of [PRS_SOMEIP_00900]: Record length given by sender is too small. This is possibly due to a mismatch "
    "between the data models of sender and receiver.";
constexpr char const* invalid_end_message = "Deserialization calculated invalid end position.";

// Only the exact little_endian value selects least-significant-first; every other value is read as
// big-endian, as in detail::payload_order.
bool least_significant_first(Serialization_properties const& properties) noexcept {
  return properties.byte_order == Byte_order::little_endian;
}

// Appends `size` bytes of `length`, in the properties' byte order.
void append_length(std::vector<std::uint8_t>& out, unsigned long length, unsigned size,
                   Serialization_properties const& properties) {
  for (unsigned i = 0; i < size; ++i) {
    // Example: length 0x1234 with size 2 gives bytes 12 34 in big-endian order (byte_index 1, then
    // 0) and 34 12 in little-endian order.
    unsigned const byte_index = least_significant_first(properties) ? i : size - 1 - i;
    out.push_back(static_cast<std::uint8_t>(length >> (8U * byte_index)));
  }
}

// The record-length rule after a member with a length field: `consumed` bytes were read for a
// member announced as `length` bytes. More is an error; less leaves a surplus that is skipped
// unread.
void finish_record(Buffer& buffer, unsigned long length, std::size_t consumed) {
  // Example: announced length 10, consumed 12 throws; consumed 6 skips 4, so the cursor ends where
  // the announced member ends.
  if (consumed > length) throw std::out_of_range(too_small_message);
  if (length > consumed) buffer.skip(length - consumed);
}

}  // namespace

void serialize_length_field_dispatch(unsigned long length_field_size, unsigned long length,
                                     std::vector<std::uint8_t>& out, Serialization_properties const& properties) {
  // Each size is checked against its maximum before anything is appended, so `out` is unchanged on
  // overflow. A size of 0 writes nothing, whatever the length.
  switch (length_field_size) {
    case 0:
      return;
    case 1:
      if (length > 0xFFUL) throw std::overflow_error(length_overflow_message);
      append_length(out, length, 1, properties);
      return;
    case 2:
      if (length > 0xFFFFUL) throw std::overflow_error(length_overflow_message);
      append_length(out, length, 2, properties);
      return;
    case 4:
      if (length > 0xFFFFFFFFUL) throw std::overflow_error(length_overflow_message);
      append_length(out, length, 4, properties);
      return;
    default:
      throw std::invalid_argument(invalid_length_field_size_message);
  }
}

unsigned long deserialize_length_field_dispatch(unsigned long length_field_size, Buffer& buffer,
                                                Serialization_properties const& properties) {
  // Unlike the writer, a size of 0 is refused here, since there would be no field to read.
  if (length_field_size != 1 && length_field_size != 2 && length_field_size != 4) {
    throw std::invalid_argument(invalid_length_field_size_message);
  }
  unsigned long length = 0;
  for (unsigned long i = 0; i < length_field_size; ++i) {
    unsigned char byte = 0;
    buffer.read_byte(&byte);
    // Example: bytes 00 00 01 02 read as 258 in big-endian order and as 0x02010000 in
    // little-endian order. If the buffer runs out, read_byte throws, and the bytes before it stay
    // consumed.
    if (least_significant_first(properties)) {
      length |= static_cast<unsigned long>(byte) << (8U * i);
    } else {
      length = (length << 8U) | byte;
    }
  }
  return length;
}

unsigned long get_length_field_size_for_wire_type(Structure_tag::Wire_type wire_type,
                                                  Serialization_properties const& properties) {
  switch (wire_type) {
    case Structure_tag::Wire_type::length_8_bit:
      return 1;
    case Structure_tag::Wire_type::length_16_bit:
      return 2;
    case Structure_tag::Wire_type::length_32_bit:
      return 4;
    // All three configured sizes must be equal and nonzero; with default_properties (4, 4, 4) this
    // returns 4. The fixed wire types reach the default and return 0.
    case Structure_tag::Wire_type::configured_length: {
      auto const array_size = properties.array_length_field_size;
      auto const string_size = properties.string_length_field_size;
      auto const third_size = properties.third_length_field_size;
      if (array_size != 0 && array_size == string_size && string_size == third_size) return array_size;
      throw std::runtime_error(
          "Violation of COM.PRS_SOMEIP_00215: All length fields must have same size and not be 0 when wire type 4 is "
          "used (" +
          std::to_string(array_size) + "," + std::to_string(string_size) + "," + std::to_string(third_size) + ")");
    }
    default:
      return 0;
  }
}

template <>
void deserialize_dispatch<std::vector<unsigned char>>(Buffer& buffer, std::vector<unsigned char>& value,
                                                      Serialization_properties const& /*properties*/,
                                                      unsigned long length) {
  // Example: offset 8, remaining 5, length 3 gives end 11 and count 3, and the 3 bytes are
  // appended after what `value` already holds. The overflow test runs before offset + length is
  // computed, so the sum cannot wrap.
  std::size_t const offset = buffer.offset();
  std::size_t const size = offset + buffer.remaining();
  std::size_t end = size;
  if (length != std::numeric_limits<unsigned long>::max()) {
    if (length > std::numeric_limits<std::size_t>::max() - offset) {
      throw std::overflow_error("Deserialization detected std::size_t overflow.");
    }
    end = offset + length;
    if (end > size) throw std::out_of_range(invalid_end_message);
  }
  std::size_t const count = end - offset;
  // A count of 0 returns before the resize and leaves `value` untouched.
  if (count == 0) return;
  std::size_t const old_size = value.size();
  value.resize(old_size + count);
  buffer.read_bytes(count, value.data() + old_size);
}

// ---- Serializer ---------------------------------------------------------------------------

void Serializer::write(std::map<std::string, std::string> const& meta) const {
  auto const string_field_size = properties_.string_length_field_size;
  // Sum of both texts and both length fields of every entry; a sum that would wrap cannot fit
  // any length field either.
  unsigned long total = 0;
  // Example with string size 4 and the single entry {"ab", "c"}: 2 + 1 + 4 + 4 = 11 is the total.
  auto add = [&total](unsigned long amount) {
    if (amount > std::numeric_limits<unsigned long>::max() - total) {
      throw std::overflow_error(length_overflow_message);
    }
    total += amount;
  };
  for (auto const& [key, value] : meta) {
    add(key.size());
    add(value.size());
    add(string_field_size);
    add(string_field_size);
  }
  // The outer length field is always 4 bytes wide, whatever array_length_field_size says. An empty
  // map writes only this field, holding 0.
  serialize_length_field_dispatch(4, total, *out_, properties_);

  auto write_text = [this, string_field_size](std::string const& text) {
    serialize_length_field_dispatch(string_field_size, text.size(), *out_, properties_);
    out_->insert(out_->end(), text.begin(), text.end());
  };
  for (auto const& [key, value] : meta) {
    // The check sits inside the loop, so an empty map passes even when the string size is 0.
    if (string_field_size == 0) {
      throw std::invalid_argument("Dynamic strings must have a length field. Violation of PRS_SOMEIP_00089!");
    }
    write_text(key);
    write_text(value);
  }
}

void Serializer::write(std::uint8_t value) const { serialize_dispatch(*out_, value, properties_); }

void Serializer::write(std::uint16_t value) const { serialize_dispatch(*out_, value, properties_); }

void Serializer::write(std::uint32_t value) const { serialize_dispatch(*out_, value, properties_); }

void Serializer::write(std::vector<std::uint8_t> const& bytes) const {
  // A zero size is refused here. write_byte_array has no such check, so with size 0 it writes the
  // bytes with no length field.
  if (properties_.array_length_field_size == 0) {
    throw std::invalid_argument(
        "Vectors must have a length field that deserializer can also deserialize it. Violation of PRS_SOMEIP_00376 & "
        "PRS_SOMEIP_00107!");
  }
  serialize_length_field_dispatch(properties_.array_length_field_size, bytes.size(), *out_, properties_);
  out_->insert(out_->end(), bytes.begin(), bytes.end());
}

void Serializer::write_byte_array(std::uint8_t const* bytes, std::size_t count) const {
  // A fixed-size array still carries a length field, which holds N.
  serialize_length_field_dispatch(properties_.array_length_field_size, count, *out_, properties_);
  out_->insert(out_->end(), bytes, bytes + count);
}

// ---- Deserializer -------------------------------------------------------------------------

void Deserializer::read(std::uint8_t& value) { deserialize_dispatch(buffer_, value, properties_, 0); }

// Integers have no length field, so the length argument is passed as 0 and not used.
void Deserializer::read(std::uint16_t& value) { deserialize_dispatch(buffer_, value, properties_, 0); }

void Deserializer::read(std::uint32_t& value) { deserialize_dispatch(buffer_, value, properties_, 0); }

void Deserializer::read(std::vector<std::uint8_t>& value) {
  unsigned long const length =
      deserialize_length_field_dispatch(properties_.array_length_field_size, buffer_, properties_);
  // A length field's value is an element count, never the "up to the end" marker: anything
  // beyond the remaining bytes is an invalid end, whatever the width of unsigned long.
  if (length > buffer_.remaining()) throw std::out_of_range(invalid_end_message);
  // deserialize_dispatch reads exactly `length` bytes, so finish_record here finds consumed equal
  // to length and neither throws nor skips.
  std::size_t const begin = buffer_.offset();
  deserialize_dispatch(buffer_, value, properties_, length);
  finish_record(buffer_, length, buffer_.offset() - begin);
}

void Deserializer::read_byte_array(std::uint8_t* destination, std::size_t count) {
  unsigned long const length =
      deserialize_length_field_dispatch(properties_.array_length_field_size, buffer_, properties_);
  // Example: count 4 with announced length 6 reads 4 bytes and skips 2. An announced length of 3
  // throws before any element byte is read.
  if (length < count) throw std::out_of_range(smaller_than_expected_message);
  std::size_t const begin = buffer_.offset();
  for (std::size_t i = 0; i < count; ++i) buffer_.read_byte(destination + i);
  finish_record(buffer_, length, buffer_.offset() - begin);
}

}  // namespace kesto::com::someip::serialization
