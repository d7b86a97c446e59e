#pragma once
// Big-endian coding of UDS bytes: Serialize appends to a response, Deserialize reads a
// routine's option bytes.
#include <array>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>
#include <vector>

#include "foundation/extension.h"

namespace kesto::dm::foundation::extension {

class Serialize {
 public:
  explicit Serialize(std::vector<std::uint8_t>& response) noexcept : response_(response) {}

  // Appends the value's bytes, most significant first (a signed value as two's complement).
  template <class T, std::enable_if_t<std::is_integral_v<T>, int> = 0>
  void write_value(T const& value) {
    using U = std::make_unsigned_t<T>;
    auto const bits = static_cast<U>(value);
    for (std::size_t k = sizeof(T); k-- > 0;) {
      response_.push_back(static_cast<std::uint8_t>(bits >> (8 * k)));
    }
  }

  // Appends a generated record's members in declaration order: integers big-endian, arrays
  // and vectors byte by byte, with no length prefix, fill byte or separator.
  template <class T>
  void serialize(T& record) {
    record.visit([&](auto const& member) { write_member(member); });
  }

 private:
  template <class T>
  void write_member(T const& value) {
    write_value(value);
  }
  template <std::size_t N>
  void write_member(std::array<std::uint8_t, N> const& bytes) {
    for (std::uint8_t const& b : bytes) write_value(b);
  }
  void write_member(std::vector<std::uint8_t> const& bytes) {
    for (std::uint8_t const& b : bytes) write_value(b);
  }

  std::vector<std::uint8_t>& response_;
};

class Deserialize {
 public:
  Deserialize(std::vector<std::uint8_t> bytes, Meta const& meta) noexcept
      : bytes_(std::move(bytes)), meta_(&meta) {}

  // Reads sizeof(T) bytes, most significant first. Throws std::out_of_range when fewer remain;
  // then neither `value` nor the position changes.
  template <class T, std::enable_if_t<std::is_integral_v<T>, int> = 0>
  void deserialize(T& value) {
    using U = std::make_unsigned_t<T>;
    U result = 0;
    for (std::size_t k = 0; k < sizeof(T); ++k) {
      // Shift in two steps so that a one-byte type never shifts by its full width.
      result = static_cast<U>(static_cast<U>(result << 4) << 4) | bytes_.at(position_ + k);
    }
    value = static_cast<T>(result);
    position_ += static_cast<std::uint32_t>(sizeof(T));
  }

  Meta const& meta() const noexcept { return *meta_; }
  std::vector<std::uint8_t> const& bytes() const noexcept { return bytes_; }
  std::uint32_t position() const noexcept { return position_; }
  std::size_t remaining() const noexcept { return bytes_.size() - position_; }

 private:
  std::vector<std::uint8_t> bytes_;
  Meta const* meta_;
  std::uint32_t position_{0};
};

}  // namespace kesto::dm::foundation::extension
