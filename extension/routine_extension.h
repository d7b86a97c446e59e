#pragma once
// The generic routine extension for the three routine shapes: start reads the routine's inputs
// from the request's option bytes and calls Start; stop and request_results call Stop and
// RequestResults where the shape has them and keep the interface's defaults where it does not.
#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "extension/extension_base.h"
#include "extension/request_control.h"
#include "foundation/codec.h"
#include "foundation/extension.h"

namespace kesto::dm::extension {

namespace detail {

template <class T>
struct Input_reader {
  static T read(foundation::extension::Deserialize& in) {
    static_assert(std::is_integral_v<T>, "routine inputs are integers, byte arrays or a trailing byte vector");
    T value{};
    in.deserialize(value);
    return value;
  }
};

template <std::size_t N>
struct Input_reader<std::array<std::uint8_t, N>> {
  static std::array<std::uint8_t, N> read(foundation::extension::Deserialize& in) {
    std::array<std::uint8_t, N> value{};
    for (auto& byte : value) in.deserialize(byte);
    return value;
  }
};

// The last input may be a byte vector: it takes every remaining byte, possibly none.
template <>
struct Input_reader<std::vector<std::uint8_t>> {
  static std::vector<std::uint8_t> read(foundation::extension::Deserialize& in) {
    std::size_t const count = in.remaining();
    std::vector<std::uint8_t> value(count);
    for (auto& byte : value) in.deserialize(byte);
    return value;
  }
};

// A copy of the request's meta map; compiled once, so the map's copy is not compiled per routine.
foundation::extension::Meta copy_meta(foundation::extension::Deserialize const& in);

// The argument list of a method: a copy of the meta map, then each input read in order.
template <class... Inputs>
std::tuple<foundation::extension::Meta, Inputs...> read_arguments(foundation::extension::Deserialize& in) {
  return std::tuple<foundation::extension::Meta, Inputs...>{copy_meta(in), Input_reader<Inputs>::read(in)...};
}

template <class Sig>
struct Signature_traits;
template <class R, class Meta, class... Inputs>
struct Signature_traits<R(Meta const&, Inputs...)> {
  using Result = R;
  static std::tuple<foundation::extension::Meta, std::decay_t<Inputs>...> read(foundation::extension::Deserialize& in) {
    // Braced initialisation reads the inputs left to right, in declaration order.
    return read_arguments<std::decay_t<Inputs>...>(in);
  }
};

}  // namespace detail

template <class ProxyT>
class Routine_extension : public Extension_base<foundation::extension::Extension_routine_control, ProxyT> {
  using Base = Extension_base<foundation::extension::Extension_routine_control, ProxyT>;
  using Base::control_;
  using typename Base::Interface;

 public:
  using typename Base::Meta;
  using Bytes = std::vector<std::uint8_t>;

  types::UDSResponseCodeType start(Bytes& request, Meta const& meta, Bytes& response) override {
    return run<typename Interface::Start>(request, meta, response, Flag_check::before_wait,
                                          [](ProxyT const& proxy, auto&&... args) { return proxy.Start(args...); });
  }

  types::UDSResponseCodeType stop(Bytes& request, Meta const& meta, Bytes& response) override {
    if constexpr (Interface::has_stop) {
      return run<typename Interface::Stop>(request, meta, response, Flag_check::after_wait,
                                           [](ProxyT const& proxy, auto&&... args) { return proxy.Stop(args...); });
    } else {
      return foundation::extension::Extension_routine_control::stop(request, meta, response);
    }
  }

  types::UDSResponseCodeType request_results(Bytes& request, Meta const& meta, Bytes& response) override {
    if constexpr (Interface::has_request_results) {
      return run<typename Interface::RequestResults>(
          request, meta, response, Flag_check::before_wait,
          [](ProxyT const& proxy, auto&&... args) { return proxy.RequestResults(args...); });
    } else {
      return foundation::extension::Extension_routine_control::request_results(request, meta, response);
    }
  }

 private:
  // One request operation: read the method's arguments from a copy of the option bytes, call
  // the method, wait, and append the result record if the method has one.
  template <class M, class Call>
  types::UDSResponseCodeType run(Bytes const& request, Meta const& meta, Bytes& response, Flag_check check, Call call) {
    using Traits = detail::Signature_traits<typename M::Signature>;
    control_.begin_request();
    auto proxy = this->current_proxy_base();
    if (!proxy) return general_reject;
    // Copying the request is the one failure that reaches the host (std::bad_alloc).
    foundation::extension::Deserialize input(Bytes(request), meta);
    try {
      decltype(Traits::read(input)) arguments;
      try {
        arguments = Traits::read(input);
      } catch (std::out_of_range const&) {
        return incorrect_length;  // the request is too short for the routine's fixed inputs
      }
      auto future = std::apply(
          [&](auto const&... args) { return call(static_cast<ProxyT const&>(*proxy), args...); }, arguments);
      proxy.reset();
      return finish_request(control_, future, check, response);
    } catch (typename Interface::UDSServiceFailed const& error) {
      return application_error_code(error.code(M::index - 1));
    } catch (...) {
      return general_reject;
    }
  }
};

}  // namespace kesto::dm::extension
