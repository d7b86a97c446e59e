#pragma once
// A small JSON value tree used to hand log data from the generic templates to the logging
// implementation. Only the logging implementation turns it into text, so the JSON library
// itself stays out of every identifier unit.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace kesto::com::json {

class Value {
 public:
  enum class Kind : std::uint8_t { null, number, string, array, object };
  using Member = std::pair<std::string, Value>;

  Value() = default;
  static Value number(std::uint64_t n) {
    Value v(Kind::number);
    v.number_ = n;
    return v;
  }
  static Value string(std::string s) {
    Value v(Kind::string);
    v.string_ = std::move(s);
    return v;
  }
  static Value array() { return Value(Kind::array); }
  static Value object() { return Value(Kind::object); }
  template <class Bytes>
  static Value byte_array(Bytes const& bytes) {
    Value v(Kind::array);
    v.items_.reserve(bytes.size());
    for (auto b : bytes) v.items_.push_back(number(b));
    return v;
  }

  // Appends an element; a null value becomes an array first.
  void push_back(Value item) {
    if (kind_ == Kind::null) kind_ = Kind::array;
    items_.push_back(std::move(item));
  }
  // Adds a member; a null value becomes an object first. Keys are ordered when rendered.
  void set(std::string key, Value item) {
    if (kind_ == Kind::null) kind_ = Kind::object;
    members_.emplace_back(std::move(key), std::move(item));
  }

  Kind kind() const noexcept { return kind_; }
  std::uint64_t as_number() const noexcept { return number_; }
  std::string const& as_string() const noexcept { return string_; }
  std::vector<Value> const& items() const noexcept { return items_; }
  std::vector<Member> const& members() const noexcept { return members_; }

 private:
  explicit Value(Kind kind) : kind_(kind) {}

  Kind kind_{Kind::null};
  std::uint64_t number_{0};
  std::string string_;
  std::vector<Value> items_;
  std::vector<Member> members_;
};

}  // namespace kesto::com::json
