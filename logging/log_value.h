#pragma once
// Turns the arguments of an incident into "2_data" members: a type word and a JSON value.
// Only light types are used here; the record is rendered to text in record.cpp.
#include <array>
#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "fenra/com/runtime/ids.h"
#include "serialization/json_value.h"
#include "serialization/record.h"

namespace kesto::com::json::serialization {

// Renders a generated record member by member: "1_uint8", "2_array", ... in declaration order.
class Json_serializer {
 public:
  void operator()(std::uint8_t member) { add("uint8", Value::number(member)); }
  void operator()(std::uint16_t member) { add("uint16", Value::number(member)); }
  void operator()(std::uint32_t member) { add("uint32", Value::number(member)); }
  template <std::size_t N>
  void operator()(std::array<std::uint8_t, N> const& member) {
    add("array", Value::byte_array(member));
  }
  void operator()(std::vector<std::uint8_t> const& member) { add("vector", Value::byte_array(member)); }

  Value json;
  std::uint64_t number{1};

 private:
  void add(char const* word, Value value) {
    json.set(std::to_string(number) + "_" + word, std::move(value));
    ++number;
  }
};

namespace detail {

// A "2_data" member before it gets its running number.
struct Typed_value {
  char const* word;
  Value value;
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

inline Typed_value typed(std::map<std::string, std::string> const& map) {
  Value object = Value::object();
  for (auto const& [key, value] : map) object.set(key, Value::string(value));
  return {"map", std::move(object)};
}
inline Typed_value typed(std::string const& text) { return {"string", Value::string(text)}; }
inline Typed_value typed(char const* text) {
  if (text == nullptr) throw std::invalid_argument("null text argument");
  return {"string", Value::string(text)};
}
inline Typed_value typed(std::uint8_t n) { return {type_word(n), Value::number(n)}; }
inline Typed_value typed(std::uint16_t n) { return {type_word(n), Value::number(n)}; }
inline Typed_value typed(std::uint32_t n) { return {type_word(n), Value::number(n)}; }
template <std::size_t N>
Typed_value typed(std::array<std::uint8_t, N> const& bytes) {
  return {type_word(bytes), Value::byte_array(bytes)};
}
inline Typed_value typed(std::vector<std::uint8_t> const& bytes) {
  return {type_word(bytes), Value::byte_array(bytes)};
}
inline Typed_value typed(Redacted const& redacted) {
  return {redacted.word, Value::string(std::to_string(redacted.size) + " bytes, not logged")};
}
Value service_handle_json(fenra::com::runtime::Service_handle const& handle);
inline Typed_value typed(std::vector<fenra::com::runtime::Service_handle> const& handles) {
  Value array = Value::array();
  for (auto const& handle : handles) array.push_back(service_handle_json(handle));
  return {"vector", std::move(array)};
}
template <class T, std::enable_if_t<kesto::com::serialization::is_record<T>::value, int> = 0>
Typed_value typed(T const& record) {
  Json_serializer serializer;
  record.visit(serializer);
  if (serializer.json.kind() == Value::Kind::null) serializer.json = Value::object();
  return {"generated_type", std::move(serializer.json)};
}

// Numbers the arguments of one incident from 1 and collects them under "2_data".
class Serialization_helper {
 public:
  template <class... Args>
  void serialize_additional_args(Value& record, Args&&... args) {
    Value data = Value::object();
    (serialize_args_impl(data, std::forward<Args>(args)), ...);
    record.set("2_data", std::move(data));
  }

  template <class Arg>
  void serialize_args_impl(Value& data, Arg&& arg) {
    Typed_value item = typed(arg);
    data.set(std::to_string(number_) + "_" + item.word, std::move(item.value));
    ++number_;
  }

 private:
  std::uint32_t number_{1};
};

}  // namespace detail
}  // namespace kesto::com::json::serialization
