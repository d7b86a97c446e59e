/*
 * Checks a method's answer decoding against an independent model of the wire format, and aborts
 * the process at the first mismatch. model walks an Output record's members over the payload. It
 * either only measures the record or also compares each decoded member, and it serves as the
 * oracle for decode, application_error and classify. Each of those three exercises one decoder
 * path. method runs the three in that order for one method, and add_unit registers one method
 * target per method that the interface's shape provides, in a fixed order that the fuzzer's first
 * byte indexes.
 */
#pragma once
// The checks of the output-records fuzzer, instantiated per unit by the generated files of each
// subsystem (output_records_units.cpp.in) and driven by output_records_fuzz.cpp.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <future>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "ara/com/logger.h"
#include "binding/response.h"
#include "frame/unit.h"
#include "serialization/someip.h"

namespace output_records_fuzz {

using Bytes = std::vector<std::uint8_t>;

// Prints the failed check and aborts, so the fuzzer records the input as a crash; being noreturn,
// it can end paths that would otherwise need a value.
[[noreturn]] inline void fail(char const* what) {
  std::fprintf(stderr, "fuzz check failed: %s\n", what);
  std::abort();
}

inline void check(bool condition, char const* what) {
  if (!condition) fail(what);
}

// The exception types a decoder may throw on a bad payload.
inline void check_documented(std::exception const& e) {
  // Compares the exact dynamic type, so a type derived from one of these four, such as
  // std::range_error from std::runtime_error, still counts as undocumented.
  std::type_info const& type = typeid(e);
  if (type == typeid(std::out_of_range) || type == typeid(std::overflow_error) ||
      type == typeid(std::invalid_argument) || type == typeid(std::runtime_error)) {
    return;
  }
  std::fprintf(stderr, "%s: %s\n", type.name(), e.what());
  fail("undocumented exception type");
}

// Reads four bytes at `at`, most significant first; for example 00 00 01 02 gives 258. The caller
// must have checked that four bytes remain.
inline std::uint32_t big_endian_u32(Bytes const& payload, std::size_t at) {
  return static_cast<std::uint32_t>(payload[at]) << 24 | static_cast<std::uint32_t>(payload[at + 1]) << 16 |
         static_cast<std::uint32_t>(payload[at + 2]) << 8 | payload[at + 3];
}

template <class T>
struct is_byte_array : std::false_type {};
template <std::size_t N>
struct is_byte_array<std::array<std::uint8_t, N>> : std::true_type {};

// The wire format, read independently of the library. Walks the record's members over the
// payload; when `decoded` is given, each decoded member must equal what the payload holds.
// Returns the end of the record, or nothing when the payload cannot hold it.
template <class Output>
std::optional<std::size_t> model(Bytes const& payload, Output const* decoded) {
  // A value-initialised record stands in when only measuring: it supplies the member types and the
  // byte array sizes, and its values are never compared.
  Output const probe{};
  Output const& record = decoded != nullptr ? *decoded : probe;
  std::size_t at = 0;
  bool fits = true;
  record.visit([&](auto const& member) {
    using T = std::decay_t<decltype(member)>;
    // Once one member does not fit, the remaining members are skipped, so `at` stays at the first
    // member that overran.
    if (!fits) return;
    if constexpr (std::is_integral_v<T>) {
      // Written as a subtraction so that it cannot overflow; `at` never exceeds the payload size,
      // so the subtraction cannot wrap either.
      if (payload.size() - at < sizeof(T)) {
        fits = false;
        return;
      }
      T expected = 0;
      for (std::size_t i = 0; i < sizeof(T); ++i) {
        // Accumulates the most significant byte first, shifting an unsigned 64-bit value rather
        // than a signed one; bytes 12 34 give 0x1234 for a uint16_t.
        expected = static_cast<T>(static_cast<std::uint64_t>(expected) << 8 | payload[at + i]);
      }
      if (decoded != nullptr) check(member == expected, "integer member differs from the payload");
      at += sizeof(T);
    } else {
      // Byte arrays and vectors both sit behind a 4-byte big-endian length field.
      if (payload.size() - at < 4) {
        fits = false;
        return;
      }
      std::size_t const length = big_endian_u32(payload, at);
      // Here at + 4 <= size holds, so this cannot wrap; a length of 0x00000010 with 8 bytes left
      // makes the record not fit.
      if (payload.size() - at - 4 < length) {
        fits = false;
        return;
      }
      if constexpr (is_byte_array<T>::value) {
        // An array needs at least its own size behind the field, and the advance below skips the
        // surplus; a 4-byte array behind length 6 consumes 10 bytes.
        if (length < member.size()) {
          fits = false;
          return;
        }
        if (decoded != nullptr) {
          check(std::memcmp(member.data(), payload.data() + at + 4, member.size()) == 0,
                "array member differs from the payload");
        }
      } else {
        // Any other member type stops compilation, so the model covers every record it is
        // instantiated with.
        static_assert(std::is_same_v<T, Bytes>, "records hold integers, byte arrays and byte vectors");
        if (decoded != nullptr) {
          // A vector must take exactly `length` bytes; memcmp is not reached for an empty vector,
          // whose data() may be null.
          check(member.size() == length &&
                    (length == 0 || std::memcmp(member.data(), payload.data() + at + 4, length) == 0),
                "vector member differs from the payload");
        }
      }
      at += 4 + length;
    }
  });
  // The returned end may lie before the payload's end, because the model does not reject trailing
  // bytes.
  if (!fits) return std::nullopt;
  return at;
}

// Decodes the record directly and checks it against the wire format.
template <class Output>
void decode(Bytes const& payload) {
  // A throwing decode must be matched by a model that finds the record not fitting, and the cursor
  // must stay within the payload.
  kesto::com::someip::serialization::Deserializer deserializer(payload);
  Output output{};
  try {
    kesto::com::cpp_binding::proxy::Method_output_deserialization_dispatcher<Output, false>::deserialize(deserializer,
                                                                                                         output);
  } catch (std::exception const& e) {
    check_documented(e);
    // Measured without the decoded record, since output may be partly filled when the throw
    // happened.
    check(!model<Output>(payload, nullptr).has_value(), "a well-formed record was rejected");
    check(deserializer.offset() <= payload.size(), "cursor past the end after a failure");
    return;
  }
  // On success, each decoded member is compared, and the decoder's cursor must sit exactly where
  // the model's walk ended.
  auto const end = model<Output>(payload, &output);
  check(end.has_value(), "a malformed record was accepted");
  check(*end == deserializer.offset(), "the decoder stopped elsewhere than the record's end");
}

// Every method except Cancel can carry an application error.
template <class Interface, class M>
constexpr bool has_application_error = !std::is_same_v<M, typename Interface::Cancel>;

// The method's application error from the payload.
template <class Interface, class M>
void application_error(std::uint8_t code, Bytes const& payload) {
  using Error = typename Interface::UDSServiceFailed;
  // The number of code bytes the error takes from the front of the payload; return code 2 with
  // fewer bytes must fail with std::out_of_range.
  constexpr std::size_t codes = Error::code_count;
  std::exception_ptr pointer;
  try {
    // Called for every return code, not only 2, so that the other codes are checked to give a null
    // pointer.
    pointer = M::GetApplicationErrorExceptionPtr(code, payload);
  } catch (std::exception const& e) {
    check_documented(e);
    check(typeid(e) == typeid(std::out_of_range), "a short application error failed with another type");
    // The throw is accepted only for a method with an application error, return code 2, and a
    // payload shorter than code_count.
    check(has_application_error<Interface, M> && code == 2 && payload.size() < codes,
          "an application error was rejected");
    return;
  }
  if (!has_application_error<Interface, M> || code != 2) {
    check(pointer == nullptr, "an application error where there is none");
    return;
  }
  check(payload.size() >= codes && pointer != nullptr, "a short application error was accepted");
  try {
    // Rethrows to inspect the stored exception; a dynamic type other than the interface's
    // UDSServiceFailed reaches the catch-all.
    std::rethrow_exception(pointer);
  } catch (Error const& e) {
    // Code i must equal payload byte i, for each of the first code_count bytes.
    for (std::size_t i = 0; i < codes; ++i) check(e.code(i) == payload[i], "application error code");
    check(e.error() == 2, "application error return code");
    check(e.what() != nullptr && std::strlen(e.what()) > 0, "application error text");
    // The index one past the last code must throw std::out_of_range; returning a value fails the
    // check.
    try {
      (void)e.code(codes);
      fail("a code past the last one was returned");
    } catch (std::out_of_range const&) {
    }
  } catch (...) {
    fail("the application error is not the interface's UDSServiceFailed");
  }
}

// The response callback: the promise must receive exactly the outcome the answer calls for.
template <class Interface, class M>
void classify(std::uint8_t code, Bytes const& payload) {
  using R = typename M::Output;
  using Error = typename Interface::UDSServiceFailed;
  // The callback receives the promise and completes it within the call below, so the future must
  // be ready immediately afterwards.
  auto promise = std::make_shared<fenra::com::Promise<R>>();
  fenra::com::Future<R> future = promise->get_future();
  kesto::com::cpp_binding::Service_info const info{fenra::com::runtime::Service_id(Interface::service_name),
                                                   fenra::com::runtime::Instance_id("fuzz")};
  kesto::com::cpp_binding::proxy::Response_callback<M, R> const callback(ara::com::logger(), promise, info);
  // The buffer is shared so that the serialized payload's begin and end pointers stay valid while
  // the callback reads them.
  auto buffer = std::make_shared<Bytes>(payload);
  callback(code, fenra::com::runtime::Serialized_payload{0, buffer, buffer->data(), buffer->data() + buffer->size()});
  check(future.is_ready(), "the answer left the promise open");

  // What the answer must give: a value, the application error, or a transport failure code
  // (0 standing for Service_not_available_exception).
  enum class Expect { value, application_error, transport, not_available } expect = Expect::transport;
  // The transport code expected for answers that give neither a value nor an error, such as a
  // malformed payload or an unlisted return code.
  std::uint8_t transport_code = 0x8A;
  // Code 0 with a void result gives a value whatever the payload holds; otherwise the payload must
  // fit the Output record.
  if (code == 0) {
    if constexpr (std::is_void_v<R>) {
      expect = Expect::value;
    } else {
      expect = model<R>(payload, nullptr).has_value() ? Expect::value : Expect::transport;
    }
  } else if (code == 2 && has_application_error<Interface, M>) {
    // With too few code bytes, the error becomes a transport failure in the promise rather than an
    // exception thrown from the callback.
    expect = payload.size() >= Error::code_count ? Expect::application_error : Expect::transport;
  } else if (code == 0x81 || code == 0x82 || code == 0x86) {
    // These three failure codes are passed through unchanged as the transport code.
    transport_code = code;
  } else if (code == 0xFF) {
    // Only 0xFF selects the not-available outcome instead of a transport failure.
    expect = Expect::not_available;
  }

  try {
    if constexpr (std::is_void_v<R>) {
      future.get();
      check(expect == Expect::value, "a value where there should be none");
    } else {
      R const output = future.get();
      check(expect == Expect::value, "a value where there should be none");
      // The delivered value must match the payload member by member, just as the direct decode was
      // checked.
      check(model<R>(payload, &output).has_value(), "the delivered value differs from the payload");
    }
  } catch (Error const& e) {
    check(expect == Expect::application_error, "an application error where there should be none");
    for (std::size_t i = 0; i < Error::code_count; ++i) check(e.code(i) == payload[i], "delivered error code");
  } catch (kesto::com::Transport_exception const& e) {
    check(expect == Expect::transport, "a transport failure where there should be none");
    check(e.code() == transport_code, "transport failure code");
  } catch (kesto::com::Service_not_available_exception const&) {
    check(expect == Expect::not_available, "service not available where it is");
  } catch (...) {
    fail("the promise holds an undocumented outcome");
  }
}

// Runs all three checks on the same answer; the direct decode is skipped when a method has no
// result record to read.
template <class Interface, class M>
void method(std::uint8_t code, Bytes const& payload) {
  if constexpr (!std::is_void_v<typename M::Output>) decode<typename M::Output>(payload);
  application_error<Interface, M>(code, payload);
  classify<Interface, M>(code, payload);
}

using Target = void (*)(std::uint8_t, Bytes const&);

// The methods of one unit's interface, by its shape.
template <class Interface>
void add_unit(std::vector<Target>& targets) {
  using kesto::dm::frame::Shape;
  // A data identifier unit offers Read; routine units offer Start, plus RequestResults unless the
  // shape is routine_a, plus Stop only for routine_c. Every unit then adds Cancel last.
  if constexpr (Interface::shape == Shape::data_identifier) {
    targets.push_back(&method<Interface, typename Interface::Read>);
  } else {
    if constexpr (Interface::shape != Shape::routine_a) {
      targets.push_back(&method<Interface, typename Interface::RequestResults>);
    }
    targets.push_back(&method<Interface, typename Interface::Start>);
    if constexpr (Interface::shape == Shape::routine_c) {
      targets.push_back(&method<Interface, typename Interface::Stop>);
    }
  }
  targets.push_back(&method<Interface, typename Interface::Cancel>);
}

// Defined per subsystem in the generated files: adds the methods of the subsystem's units.
#define DIAG_SUBSYSTEM(subsystem) void add_units_##subsystem(std::vector<Target>& targets);
#include "units/subsystems.def"
#undef DIAG_SUBSYSTEM

}  // namespace output_records_fuzz
