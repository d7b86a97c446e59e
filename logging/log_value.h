#pragma once
// The arguments of an incident ("2_data") as light references: a type word, a kind and where
// the value is. Nothing is copied and no JSON is built here; record.cpp renders them. Only
// light types are used here, so the JSON library stays out of every identifier unit.
#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <type_traits>
#include <vector>

#include "fenra/com/runtime/ids.h"
#include "serialization/json_value.h"
#include "serialization/record.h"

namespace kesto::com::json::serialization {

namespace detail {

// One argument of a record, or one member of a generated record, by reference. It refers to
// the caller's value, which must live until the record's text is made.
struct Arg {
  enum class Kind : std::uint8_t {
    map,       // data: the meta map
    string,    // data: a std::string
    c_string,  // data: a char const* (null drops the record)
    number,    // number
    bytes,     // data, size: bytes, rendered as an array of numbers
    handles,   // data: a std::vector<fenra::com::runtime::Service_handle>
    record,    // number: index of the first member in the record's member list, size: member count
    redacted,  // size: the input's size, rendered as "<size> bytes, not logged"
  };
  Kind kind;
  char const* word;
  std::uint64_t number{0};
  void const* data{nullptr};
  std::size_t size{0};
};

// Stands in for the values of an input that must not reach the log: only its size is shown.
struct Redacted {
  char const* word;
  std::size_t size;
};

// The type word of an input, without building its JSON value.
inline char const* type_word(std::uint8_t) { return "uint8"; }
inline char const* type_word(std::uint16_t) { return "uint16"; }
inline char const* type_word(std::uint32_t) { return "uint32"; }
template <std::size_t N>
char const* type_word(std::array<std::uint8_t, N> const&) {
  return "array";
}
inline char const* type_word(std::vector<std::uint8_t> const&) { return "vector"; }

}  // namespace detail

// Renders a generated record member by member: "1_uint8", "2_array", ... in declaration order.
// It collects the members as references into `members`; the running number is a member's
// position from 1.
class Json_serializer {
 public:
  explicit Json_serializer(std::vector<detail::Arg>& members) noexcept : members_(&members) {}

  void operator()(std::uint8_t member) { add_number("uint8", member); }
  void operator()(std::uint16_t member) { add_number("uint16", member); }
  void operator()(std::uint32_t member) { add_number("uint32", member); }
  template <std::size_t N>
  void operator()(std::array<std::uint8_t, N> const& member) {
    members_->push_back({detail::Arg::Kind::bytes, "array", 0, member.data(), N});
  }
  void operator()(std::vector<std::uint8_t> const& member) {
    members_->push_back({detail::Arg::Kind::bytes, "vector", 0, member.data(), member.size()});
  }

 private:
  void add_number(char const* word, std::uint64_t value) {
    members_->push_back({detail::Arg::Kind::number, word, value, nullptr, 0});
  }

  std::vector<detail::Arg>* members_;
};

namespace detail {

// The "2_data" argument of each type: its type word and where its value is. `members` takes
// the members of generated records.
inline Arg arg(std::map<std::string, std::string> const& map, std::vector<Arg>&) {
  return {Arg::Kind::map, "map", 0, &map, 0};
}
inline Arg arg(std::string const& text, std::vector<Arg>&) { return {Arg::Kind::string, "string", 0, &text, 0}; }
inline Arg arg(char const* text, std::vector<Arg>&) { return {Arg::Kind::c_string, "string", 0, text, 0}; }
inline Arg arg(std::uint8_t n, std::vector<Arg>&) { return {Arg::Kind::number, type_word(n), n, nullptr, 0}; }
inline Arg arg(std::uint16_t n, std::vector<Arg>&) { return {Arg::Kind::number, type_word(n), n, nullptr, 0}; }
inline Arg arg(std::uint32_t n, std::vector<Arg>&) { return {Arg::Kind::number, type_word(n), n, nullptr, 0}; }
template <std::size_t N>
Arg arg(std::array<std::uint8_t, N> const& bytes, std::vector<Arg>&) {
  return {Arg::Kind::bytes, type_word(bytes), 0, bytes.data(), N};
}
inline Arg arg(std::vector<std::uint8_t> const& bytes, std::vector<Arg>&) {
  return {Arg::Kind::bytes, type_word(bytes), 0, bytes.data(), bytes.size()};
}
inline Arg arg(Redacted const& redacted, std::vector<Arg>&) {
  return {Arg::Kind::redacted, redacted.word, 0, nullptr, redacted.size};
}
inline Arg arg(std::vector<fenra::com::runtime::Service_handle> const& handles, std::vector<Arg>&) {
  return {Arg::Kind::handles, "vector", 0, &handles, 0};
}
template <class T, std::enable_if_t<kesto::com::serialization::is_record<T>::value, int> = 0>
Arg arg(T const& record, std::vector<Arg>& members) {
  std::size_t const first = members.size();
  record.visit(Json_serializer(members));
  return {Arg::Kind::record, "generated_type", first, nullptr, members.size() - first};
}

}  // namespace detail
}  // namespace kesto::com::json::serialization
