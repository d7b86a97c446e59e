#pragma once
// The client side of one service method call: the method objects a proxy holds and the
// request operation that turns a call into a SOME/IP request handed to the port.
//
// The request operation is the same for every method but for its result type and inputs;
// the method templates only pass on their index and application error. The request operation's
// template makes the typed promise and future and erases the inputs' types; everything else of
// a call (the request record, the payload, sending, the future's cleanup) is done once, in
// method.cpp.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "binding/exceptions.h"
#include "binding/future.h"
#include "binding/response.h"
#include "binding/service_info.h"
#include "kesto/com/cpp_binding/rport.h"
#include "logging/dlt_target.h"
#include "logging/incidents.h"
#include "logging/log_value.h"
#include "serialization/someip.h"

namespace kesto::com::cpp_binding::proxy {

using Meta = std::map<std::string, std::string>;

namespace detail {

// What the request record logs in place of an input marked sensitive: its type word and size.
// It never copies the input's values.
template <class T>
json::serialization::detail::Redacted redacted(T const& input) {
  if constexpr (std::is_integral_v<T>) {
    return {json::serialization::detail::type_word(input), sizeof(T)};
  } else {
    return {json::serialization::detail::type_word(input), input.size()};
  }
}

// A method's inputs, seen by the request operation without their types: `inputs` points at the
// method's own tuple of references, `write` appends them to a request payload after the meta
// map and `log` writes the request record with them (null for a method without inputs).
struct Request_inputs {
  void const* inputs{nullptr};
  void (*write)(someip::serialization::Serializer const&, void const*){nullptr};
  void (*log)(kesto::com::log::target::Dlt&, log::incidents::Method_call_request_tx const&, Meta const&,
              void const*){nullptr};

  template <bool Sensitive, class Tuple>
  static Request_inputs of(Tuple const& inputs) {
    if constexpr (std::tuple_size_v<Tuple> == 0) {
      return {};
    } else {
      return {&inputs,
              [](someip::serialization::Serializer const& serializer, void const* erased) {
                std::apply([&](auto const&... input) { (serializer.serialize(input), ...); },
                           *static_cast<Tuple const*>(erased));
              },
              [](kesto::com::log::target::Dlt& target, log::incidents::Method_call_request_tx const& incident,
                 Meta const& meta, void const* erased) {
                std::apply(
                    [&](auto const&... input) {
                      if constexpr (Sensitive) {
                        target.write(incident, meta, redacted(input)...);
                      } else {
                        target.write(incident, meta, input...);
                      }
                    },
                    *static_cast<Tuple const*>(erased));
              }};
    }
  }
};

// Throws Service_not_available_exception unless the port is connected.
void require_connected(Rport const& port);

}  // namespace detail

class Method_impl_base {
 public:
  explicit Method_impl_base(Rport* port) noexcept : port_(port) {}
  Method_impl_base(Method_impl_base const&) = delete;
  Method_impl_base& operator=(Method_impl_base const&) = delete;
 protected:
  // Not virtual: a method implementation is owned and destroyed as its own type, and a class
  // without virtual functions carries no vtable or type information, which, with hundreds of
  // method types, is a large share of the library.
  ~Method_impl_base();

  Rport* port() const noexcept { return port_; }

  // The request operation of a method with result R and the given inputs. Sends the request
  // and returns the future of its result at once. Throws Service_not_available_exception,
  // before anything is logged or sent, when the port is not connected; any other failure on
  // the way propagates to the caller.
  template <class R, bool Sensitive, class... Inputs>
  fenra::com::Future<R> request(std::uint16_t method_index, Application_error_factory application_error,
                                Meta const& meta, Inputs const&... inputs) const;

 private:
  // Everything of a call after its promise exists: logs the request, sends it with a response
  // callback holding the promise, and installs the future's cleanup. When the caller's future is
  // destroyed, the cleanup logs the call as abandoned if the caller gave up before the future
  // held a result and the port's call has not completed, then drops the call future, which tells
  // the runtime that nobody waits for the call any more. The future's own result is tested first
  // because the runtime may make the call future ready only after it has run the response
  // callback.
  void send(std::uint16_t method_index, Application_error_factory application_error, Meta const& meta,
            detail::Request_inputs inputs, std::shared_ptr<fenra::com::future_detail::Promise_base> promise,
            Response_handler::Deliver deliver) const;

  Rport* port_;
};

template <class R, bool Sensitive, class... Inputs>
fenra::com::Future<R> Method_impl_base::request(std::uint16_t method_index, Application_error_factory application_error,
                                                Meta const& meta, Inputs const&... inputs) const {
  detail::require_connected(*port_);
  auto promise = std::make_shared<fenra::com::Promise<R>>();
  fenra::com::Future<R> future = promise->get_future();
  std::tuple<Inputs const&...> const input_refs(inputs...);
  send(method_index, application_error, meta, detail::Request_inputs::of<Sensitive>(input_refs), std::move(promise),
       detail::deliver_for<R>());
  return future;
}

// The request operation of every method without result and inputs (Cancel, Stop, and Start
// without inputs) is compiled once, in method.cpp.
extern template fenra::com::Future<void> Method_impl_base::request<void, false>(std::uint16_t,
                                                                               Application_error_factory,
                                                                               Meta const&) const;

template <class M, bool Flag, class Sig>
class Method_impl;

template <class M, class R, class... Inputs>
class Method_impl<M, false, R(Meta const&, Inputs...)> : Method_impl_base {
 public:
  using Method_impl_base::Method_impl_base;

  // Sends the request and returns the future of its result at once. Throws
  // Service_not_available_exception, before anything is logged or sent, when the port is not
  // connected; any other failure on the way propagates to the caller.
  fenra::com::Future<R> operator()(Meta const& meta, Inputs... inputs) const {
    return this->template request<R, M::sensitive_inputs>(M::index, &M::GetApplicationErrorExceptionPtr, meta,
                                                           inputs...);
  }
};

// What every generated proxy holds: the port, which outlives the method members.
class Proxy_base {
 public:
  explicit Proxy_base(std::unique_ptr<Rport> port) noexcept : port_(std::move(port)) {}
  Proxy_base(Proxy_base const&) = delete;
  Proxy_base& operator=(Proxy_base const&) = delete;

  Rport& port() const noexcept { return *port_; }

 protected:
  // Not virtual: every proxy is made by make_shared of its own class, whose control block
  // destroys it as that class wherever the shared pointer is kept.
  ~Proxy_base();

 private:
  std::unique_ptr<Rport> port_;
};

}  // namespace kesto::com::cpp_binding::proxy

namespace ara::com::internal::proxy {

using kesto::com::cpp_binding::proxy::Meta;
using kesto::com::cpp_binding::proxy::Rport;

// Base of every generated proxy: owns the port, which outlives the method members.
template <class Svc>
class Proxy : public kesto::com::cpp_binding::proxy::Proxy_base {
 public:
  using Proxy_base::Proxy_base;
};

// A method member of a generated proxy.
template <class M, class Sig>
class Method;

template <class M, class R, class... Inputs>
class Method<M, R(Meta const&, Inputs...)> {
 public:
  using Impl = kesto::com::cpp_binding::proxy::Method_impl<M, false, R(Meta const&, Inputs...)>;

  explicit Method(Rport& port) : impl_(std::make_unique<Impl>(&port)) {}
  Method(Method const&) = delete;
  Method& operator=(Method const&) = delete;
  ~Method() = default;

  fenra::com::Future<R> operator()(Meta const& meta, Inputs... inputs) const {
    return (*impl_)(meta, std::forward<Inputs>(inputs)...);
  }

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace ara::com::internal::proxy
