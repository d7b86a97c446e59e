/*
 * Checks how a routine's Start arguments are read from request bytes against the byte counts that
 * the argument types imply. Input_kind gives each input type's fixed size and whether it is the
 * trailing vector. Argument_list sums these over the argument tuple after its leading Meta.
 * read_start_arguments reads the arguments through the extension's signature traits, walks them
 * with check_input, and compares the reader's position and byte copy; add_routine registers this
 * check for one routine.
 */
#pragma once
// The checks of the routine-inputs fuzzer, instantiated per routine by the generated files of
// each subsystem (routine_inputs_units.cpp.in) and driven by routine_inputs_fuzz.cpp.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <stdexcept>
#include <tuple>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "extension/routine_extension.h"
#include "frame/unit.h"

namespace routine_inputs_fuzz {

using Bytes = std::vector<std::uint8_t>;
using Meta = kesto::dm::frame::Meta;
[[noreturn]] inline void fail(char const* what) {
  std::fprintf(stderr, "fuzz check failed: %s\n", what);
  std::abort();
}

inline void check(bool condition, char const* what) {
  if (!condition) fail(what);
}

// Integers take sizeof(T) bytes; a non-integral type without a specialisation below stops
// compilation.
template <class T>
struct Input_kind {
  static_assert(std::is_integral_v<T>, "inputs are integers, byte arrays or a trailing byte vector");
  static constexpr std::size_t fixed = sizeof(T);
  static constexpr bool vector = false;
};
template <std::size_t N>
struct Input_kind<std::array<std::uint8_t, N>> {
  static constexpr std::size_t fixed = N;
  static constexpr bool vector = false;
};
template <>
struct Input_kind<Bytes> {
  // A vector adds nothing to the fixed count, since it takes whatever bytes remain.
  static constexpr std::size_t fixed = 0;
  static constexpr bool vector = true;
};

template <class Arguments>
struct Argument_list;
template <class... Ts>
struct Argument_list<std::tuple<Meta, Ts...>> {
  // Folds over the inputs after Meta: uint16_t, a 2-byte array and uint8_t give fixed 5, while
  // uint8_t followed by Bytes gives fixed 1 with vector true.
  static constexpr std::size_t fixed = (std::size_t{0} + ... + Input_kind<Ts>::fixed);
  static constexpr bool vector = (false || ... || Input_kind<Ts>::vector);
};

// One read argument against the request bytes at `at`.
template <class T>
void check_input(T const& input, Bytes const& request, std::size_t& at) {
  // Only called after the request was found at least List::fixed long, so each fixed input's bytes
  // are present.
  if constexpr (std::is_integral_v<T>) {
    T expected = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i) {
      expected = static_cast<T>(static_cast<std::uint64_t>(expected) << 8 | request[at + i]);
    }
    check(input == expected, "integer input differs from the request");
    at += sizeof(T);
  } else if constexpr (std::is_same_v<T, Bytes>) {
    // A vector input takes every byte from `at` to the end, possibly none.
    check(input.size() == request.size() - at, "the vector does not take every remaining byte");
    check(input.empty() || std::memcmp(input.data(), request.data() + at, input.size()) == 0,
          "vector input differs from the request");
    at = request.size();
  } else {
    check(std::memcmp(input.data(), request.data() + at, input.size()) == 0, "array input differs from the request");
    at += input.size();
  }
}

template <class Interface>
void read_start_arguments(Bytes const& request) {
  using Traits = kesto::dm::extension::detail::Signature_traits<typename Interface::Start::Signature>;
  // The meta map passed along with the request; it must come back unchanged as the tuple's first
  // element.
  Meta const meta{{"tester", "0x0E80"}, {"", std::string(3, '\0')}};
  // The reader works on its own copy of the request, which the final check compares with the
  // original.
  kesto::dm::foundation::extension::Deserialize input(Bytes(request), meta);
  using Arguments = decltype(Traits::read(input));
  using List = Argument_list<Arguments>;

  Arguments arguments;
  try {
    arguments = Traits::read(input);
  } catch (std::out_of_range const&) {
    // Only std::out_of_range may report a short request, and only when fewer bytes than the fixed
    // inputs arrived.
    check(request.size() < List::fixed, "a long enough request was refused");
    return;
  } catch (std::exception const& e) {
    std::fprintf(stderr, "%s: %s\n", typeid(e).name(), e.what());
    fail("reading the inputs failed with another exception than std::out_of_range");
  }
  check(request.size() >= List::fixed, "a request too short for the fixed inputs was accepted");
  check(std::get<0>(arguments) == meta, "the meta map was not copied");
  std::size_t at = 0;
  // The comma fold runs check_input over the inputs left to right, advancing `at` through the
  // request.
  std::apply([&](Meta const&, auto const&... inputs) { (check_input(inputs, request, at), ...); }, arguments);
  // With a trailing vector the whole request is consumed; otherwise exactly the fixed bytes are
  // consumed, and any extra bytes stay unread.
  check(at == (List::vector ? request.size() : List::fixed), "inputs read past their bytes");
  check(input.position() == at, "the reader's position differs from the bytes read");
  check(input.bytes() == request, "the request copy changed");
}

using Target = void (*)(Bytes const&);

template <class Interface>
void add_routine(std::vector<Target>& targets) {
  targets.push_back(&read_start_arguments<Interface>);
}

// Defined per subsystem in the generated files: adds the subsystem's routines.
#define DIAG_SUBSYSTEM(subsystem) void add_routines_##subsystem(std::vector<Target>& targets);
#include "units/subsystems.def"
#undef DIAG_SUBSYSTEM

}  // namespace routine_inputs_fuzz
