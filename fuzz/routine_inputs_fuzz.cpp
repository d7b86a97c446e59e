// Feeds arbitrary option bytes to the reading of a routine's Start arguments, as start does it:
// the meta map is copied, then each input is read in declaration order from the request
// (integers big-endian, byte arrays byte by byte, a trailing vector taking every remaining
// byte). Input: byte 0 picks the routine, the rest is the request.
//
// The arguments must equal what the request bytes hold; a request shorter than the fixed
// inputs must fail with std::out_of_range and nothing else, and a long enough one must never
// fail. Anything else aborts.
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
#include "services/s01/r_0366/r_0366.h"

// Routines of the other shapes and input lists, declared here as units declare theirs (outside
// the anonymous namespace: their service names are declared and never used).
namespace routine_inputs_fuzz {

using Bytes = std::vector<std::uint8_t>;
using kesto::dm::frame::Inputs;
using kesto::dm::frame::Record;
using kesto::dm::frame::Sensitive_inputs;

struct Vector_only : kesto::dm::frame::Routine_a<Vector_only, Inputs<Bytes>, Record<std::uint8_t>> {
  static constexpr char service_name[] = "fuzz::Vector_only";
};
struct Byte_then_vector : kesto::dm::frame::Routine_b<Byte_then_vector, Inputs<std::uint8_t, Bytes>,
                                                      Record<std::uint8_t, std::uint8_t, Bytes>> {
  static constexpr char service_name[] = "fuzz::Byte_then_vector";
};
struct Fixed_mix
    : kesto::dm::frame::Routine_c<Fixed_mix, Inputs<std::uint16_t, std::array<std::uint8_t, 2>, std::uint8_t>,
                                  Record<std::uint8_t>> {
  static constexpr char service_name[] = "fuzz::Fixed_mix";
};
struct Secret_then_vector
    : kesto::dm::frame::Routine_a<Secret_then_vector,
                                  Sensitive_inputs<std::array<std::uint8_t, 4>, std::uint16_t, Bytes>,
                                  Record<std::uint8_t>> {
  static constexpr char service_name[] = "fuzz::Secret_then_vector";
};
struct No_inputs : kesto::dm::frame::Routine_b<No_inputs, Inputs<>, Record<std::uint8_t>> {
  static constexpr char service_name[] = "fuzz::No_inputs";
};

}  // namespace routine_inputs_fuzz

namespace {

using Bytes = std::vector<std::uint8_t>;
using Meta = kesto::dm::frame::Meta;
[[noreturn]] void fail(char const* what) {
  std::fprintf(stderr, "fuzz check failed: %s\n", what);
  std::abort();
}

void check(bool condition, char const* what) {
  if (!condition) fail(what);
}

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
  static constexpr std::size_t fixed = 0;
  static constexpr bool vector = true;
};

template <class Arguments>
struct Argument_list;
template <class... Ts>
struct Argument_list<std::tuple<Meta, Ts...>> {
  static constexpr std::size_t fixed = (std::size_t{0} + ... + Input_kind<Ts>::fixed);
  static constexpr bool vector = (false || ... || Input_kind<Ts>::vector);
};

// One read argument against the request bytes at `at`.
template <class T>
void check_input(T const& input, Bytes const& request, std::size_t& at) {
  if constexpr (std::is_integral_v<T>) {
    T expected = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i) {
      expected = static_cast<T>(static_cast<std::uint64_t>(expected) << 8 | request[at + i]);
    }
    check(input == expected, "integer input differs from the request");
    at += sizeof(T);
  } else if constexpr (std::is_same_v<T, Bytes>) {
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
  Meta const meta{{"tester", "0x0E80"}, {"", std::string(3, '\0')}};
  kesto::dm::foundation::extension::Deserialize input(Bytes(request), meta);
  using Arguments = decltype(Traits::read(input));
  using List = Argument_list<Arguments>;

  Arguments arguments;
  try {
    arguments = Traits::read(input);
  } catch (std::out_of_range const&) {
    check(request.size() < List::fixed, "a long enough request was refused");
    return;
  } catch (std::exception const& e) {
    std::fprintf(stderr, "%s: %s\n", typeid(e).name(), e.what());
    fail("reading the inputs failed with another exception than std::out_of_range");
  }
  check(request.size() >= List::fixed, "a request too short for the fixed inputs was accepted");
  check(std::get<0>(arguments) == meta, "the meta map was not copied");
  std::size_t at = 0;
  std::apply([&](Meta const&, auto const&... inputs) { (check_input(inputs, request, at), ...); }, arguments);
  check(at == (List::vector ? request.size() : List::fixed), "inputs read past their bytes");
  check(input.position() == at, "the reader's position differs from the bytes read");
  check(input.bytes() == request, "the request copy changed");
}

using Target = void (*)(Bytes const&);
constexpr Target targets[] = {
    &read_start_arguments<quorvel::services::diag::r_0366::RoutineService_ResetOfAllAdaptions>,
    &read_start_arguments<routine_inputs_fuzz::Vector_only>,
    &read_start_arguments<routine_inputs_fuzz::Byte_then_vector>,
    &read_start_arguments<routine_inputs_fuzz::Fixed_mix>,
    &read_start_arguments<routine_inputs_fuzz::Secret_then_vector>,
    &read_start_arguments<routine_inputs_fuzz::No_inputs>,
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
  if (size < 1) return 0;
  Target const target = targets[data[0] % (sizeof targets / sizeof targets[0])];
  target(Bytes(data + 1, data + size));
  return 0;
}
