#pragma once
// The application error of a service interface: the service refused the request and answered
// with return code 2 and one UDS negative response code per interface method other than
// Cancel (in alphabetical order of the method names). One template serves every interface;
// an interface names its error as
//   using UDSServiceFailed = kesto::com::cpp_binding::UDS_service_failed<Interface, N>;
// and provides its qualified name as `static constexpr char const service_name[]` (or a
// constexpr `char const*`). Being templated on the interface, each interface's error is a
// type of its own, so one unit never catches another's.
#include <array>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string_view>
#include <type_traits>
#include <vector>

#include "binding/exceptions.h"
#include "foundation/extension.h"
#include "serialization/someip.h"

namespace kesto::com::cpp_binding {

namespace detail {

// Copies the first `count` payload bytes into `codes`; throws std::out_of_range when the
// payload holds fewer. Further bytes are ignored.
void read_error_codes(std::vector<std::uint8_t> const& payload, kesto::dm::types::UDSResponseCodeType* codes,
                      std::size_t count);

inline constexpr std::string_view uds_service_failed_suffix{"::UDSServiceFailed::2"};

template <std::size_t Size>
struct Fixed_text {
  char text[Size];
};

// The last component of a "::"-qualified name.
constexpr std::string_view unqualified_name(std::string_view qualified) noexcept {
  auto const separator = qualified.rfind("::");
  return separator == std::string_view::npos ? qualified : qualified.substr(separator + 2);
}

template <std::size_t Size>
constexpr Fixed_text<Size> join(std::string_view first, std::string_view second) noexcept {
  Fixed_text<Size> out{};
  std::size_t k = 0;
  for (char c : first) out.text[k++] = c;
  for (char c : second) out.text[k++] = c;
  out.text[k] = '\0';
  return out;
}

template <class Interface>
inline constexpr std::string_view interface_name = unqualified_name(std::string_view{Interface::service_name});

// The text of what(), built at compile time: nothing to initialise at run time, no allocation.
template <class Interface>
inline constexpr auto uds_service_failed_what =
    join<interface_name<Interface>.size() + uds_service_failed_suffix.size() + 1>(interface_name<Interface>,
                                                                                   uds_service_failed_suffix);

}  // namespace detail

template <class Interface, std::size_t N>
class UDS_service_failed : public Application_error_exception {
  static_assert(N >= 1, "an application error carries at least one code");

 public:
  using Code = kesto::dm::types::UDSResponseCodeType;
  static constexpr std::size_t code_count = N;

  // From exactly N codes, in code order.
  template <class... Codes,
            std::enable_if_t<sizeof...(Codes) == N && (std::is_convertible_v<Codes, Code> && ...), int> = 0>
  explicit UDS_service_failed(Codes... codes) noexcept : codes_{{static_cast<Code>(codes)...}} {}

  // From an application-error payload: code i is payload byte i. A payload with fewer than N
  // bytes throws std::out_of_range "Read beyond the end of the data buffer"; surplus bytes are
  // ignored.
  explicit UDS_service_failed(std::vector<std::uint8_t> const& payload) {
    detail::read_error_codes(payload, codes_.data(), N);
  }

  // Code i (0-based, i < N); std::out_of_range for any other index.
  Code code(std::size_t i) const { return codes_.at(i); }

  char const* what() const noexcept override { return detail::uds_service_failed_what<Interface>.text; }

  std::uint8_t error() const noexcept override { return 2; }

  void serialize(kesto::com::someip::serialization::Serializer& serializer) const override {
    for (Code const code : codes_) serializer.serialize(code);
  }

 private:
  std::array<Code, N> codes_{};
};

// The application error of a method that has one: `Error` built from the payload for return
// code 2, a null pointer for every other code. A payload too short for the error's codes
// throws out of this function.
template <class Error>
std::exception_ptr application_error_ptr(std::uint8_t code, std::vector<std::uint8_t> const& payload) {
  if (code != 2) return nullptr;
  return std::make_exception_ptr(Error(payload));
}

}  // namespace kesto::com::cpp_binding
