#pragma once
// Generated payload records (a method's Output) are plain aggregates of their members in
// declaration order. Every consumer (SOME/IP decoding, JSON logging, UDS bytes) walks the
// members with visit(), so a record is declared once and nothing is written per consumer.
#include <tuple>
#include <type_traits>
#include <utility>

namespace kesto::com::serialization {

template <class... Members>
struct Record {
  std::tuple<Members...> members;

  template <class Visitor>
  void visit(Visitor&& visitor) {
    std::apply([&](auto&... member) { (visitor(member), ...); }, members);
  }
  template <class Visitor>
  void visit(Visitor&& visitor) const {
    std::apply([&](auto const&... member) { (visitor(member), ...); }, members);
  }
  template <std::size_t I>
  auto& get() noexcept {
    return std::get<I>(members);
  }
  template <std::size_t I>
  auto const& get() const noexcept {
    return std::get<I>(members);
  }
  friend bool operator==(Record const& a, Record const& b) { return a.members == b.members; }
};

// True for any type that exposes its members through visit().
template <class T, class = void>
struct is_record : std::false_type {};
template <class T>
struct is_record<T, std::void_t<decltype(std::declval<T const&>().visit(std::declval<void (*)(int)>()))>>
    : std::true_type {};

}  // namespace kesto::com::serialization
