#pragma once
// Generated payload records (a method's Output) are plain aggregates of their members in
// declaration order. Every consumer (SOME/IP decoding, JSON logging, UDS bytes) walks the
// members with visit(), so a record is declared once and nothing is written per consumer.
#include <array>
#include <cstddef>
#include <tuple>
#include <type_traits>
#include <utility>

namespace kesto::com::serialization {

// N members of one type, declared once. A record presents them to its visitors one by one, so
// they are decoded, logged and written exactly as N separately declared members would be: no
// length field on the wire, one log key each, no count in the UDS bytes.
template <std::size_t N, class T>
struct Repeated {
  static_assert(N > 0, "a repetition holds at least one member");
  std::array<T, N> items{};

  T& operator[](std::size_t i) noexcept { return items[i]; }
  T const& operator[](std::size_t i) const noexcept { return items[i]; }
  friend bool operator==(Repeated const& a, Repeated const& b) { return a.items == b.items; }
};

namespace detail {

template <class T>
struct is_repeated : std::false_type {};
template <std::size_t N, class T>
struct is_repeated<Repeated<N, T>> : std::true_type {};

template <class Visitor, class Member>
void visit_member(Visitor& visitor, Member& member) {
  if constexpr (is_repeated<std::remove_const_t<Member>>::value) {
    for (auto& item : member.items) visitor(item);
  } else {
    visitor(member);
  }
}

}  // namespace detail

template <class... Members>
struct Record {
  std::tuple<Members...> members;

  template <class Visitor>
  void visit(Visitor&& visitor) {
    std::apply([&](auto&... member) { (detail::visit_member(visitor, member), ...); }, members);
  }
  template <class Visitor>
  void visit(Visitor&& visitor) const {
    std::apply([&](auto const&... member) { (detail::visit_member(visitor, member), ...); }, members);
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
