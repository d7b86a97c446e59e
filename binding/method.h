#pragma once
// The client side of one service method call: the method objects a proxy holds and the
// request operation that turns a call into a SOME/IP request handed to the port.
//
// The request operation is the same for every method but for its result type and inputs;
// the method templates only pass on their index and application error, and the steps that
// depend on neither (the connection check, the meta map, sending, the request record of a
// method without inputs) are done once in method.cpp.
#include <cstdint>
#include <functional>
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

// Appends a method's inputs to a request payload after the meta map; `inputs` points at the
// method's own tuple of references, `write` knows its type.
struct Input_writer {
  void const* inputs{nullptr};
  void (*write)(someip::serialization::Serializer const&, void const*){nullptr};

  template <class Tuple>
  static Input_writer of(Tuple const& inputs) {
    if constexpr (std::tuple_size_v<Tuple> == 0) {
      return {};
    } else {
      return {&inputs, [](someip::serialization::Serializer const& serializer, void const* erased) {
                std::apply([&](auto const&... input) { (serializer.serialize(input), ...); },
                           *static_cast<Tuple const*>(erased));
              }};
    }
  }
};

// Throws Service_not_available_exception unless the port is connected.
void require_connected(Rport const& port);

// Writes Method_call_request_tx for a method whose only argument is the meta map.
void log_request(kesto::com::log::Generic_logger& logger, Service_info const& info, std::uint16_t method_index,
                 Meta const& meta);

// The parts of a call that copy the port's Service_info: what its response callback keeps, and
// the record of its abandonment that its cleanup keeps.
Response_context response_context(kesto::com::log::Generic_logger& logger, Service_info const& info,
                                  std::uint16_t method_index, Application_error_factory application_error);
log::incidents::Method_call_request_cancelled cancelled_incident(Service_info const& info, std::uint16_t method_index);

// The cleanup of a call's future (see Method_impl_base::add_cleanup); the same for every
// method, whatever its result type.
std::function<void()> abandonment_cleanup(Rport::Call_future call_future, fenra::com::future_detail::Completion completion,
                                          log::incidents::Method_call_request_cancelled&& incident,
                                          kesto::com::log::Generic_logger& logger);

// Serializes the meta map and the inputs into a new payload buffer and hands the request to
// the port; returns the port's call future.
Rport::Call_future send(Rport& port, std::uint16_t method_index, Meta const& meta, Input_writer inputs,
                        Rport::Response_callback callback);

}  // namespace detail

class Method_impl_base {
 public:
  explicit Method_impl_base(Rport* port) noexcept : port_(port) {}
  Method_impl_base(Method_impl_base const&) = delete;
  Method_impl_base& operator=(Method_impl_base const&) = delete;
  // Installs the cleanup that runs when the caller's future is destroyed: it logs the call as
  // abandoned when the caller gave up before the future held a result and the port's call has
  // not completed, then drops the call future, which tells the runtime that nobody waits for
  // the call any more. The future's own result is tested first because the runtime may make
  // the call future ready only after it has run the response callback.
  template <class PromisePtr>
  void add_cleanup(PromisePtr promise, Rport::Call_future call_future,
                   log::incidents::Method_call_request_cancelled&& incident) const {
    promise->set_cleanup(
        detail::abandonment_cleanup(std::move(call_future), promise->completion(), std::move(incident), port_->logger()));
  }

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
  template <bool Sensitive, class... Inputs>
  static void log_request(kesto::com::log::Generic_logger& logger, Service_info const& info,
                          std::uint16_t method_index, Meta const& meta, Inputs const&... inputs) {
    if constexpr (sizeof...(Inputs) == 0) {
      detail::log_request(logger, info, method_index, meta);
    } else {
      auto& target = logger.target();
      if (!target.is_log_enabled(log::incidents::Method_call_request_tx::level)) return;
      log::incidents::Method_call_request_tx const incident{info, method_index};
      if constexpr (Sensitive) {
        target.write(incident, meta, detail::redacted(inputs)...);
      } else {
        target.write(incident, meta, inputs...);
      }
    }
  }

  Rport* port_;
};

template <class R, bool Sensitive, class... Inputs>
fenra::com::Future<R> Method_impl_base::request(std::uint16_t method_index, Application_error_factory application_error,
                                                Meta const& meta, Inputs const&... inputs) const {
  Rport& port = *port_;
  detail::require_connected(port);
  Service_info const& info = port.service_info();
  kesto::com::log::Generic_logger& logger = port.logger();
  log_request<Sensitive>(logger, info, method_index, meta, inputs...);

  auto promise = std::make_shared<fenra::com::Promise<R>>();
  fenra::com::Future<R> future = promise->get_future();

  std::tuple<Inputs const&...> const input_refs(inputs...);
  Rport::Call_future call =
      detail::send(port, method_index, meta, detail::Input_writer::of(input_refs),
                   Result_callback<R>(detail::response_context(logger, info, method_index, application_error), promise));
  this->add_cleanup(promise, std::move(call), detail::cancelled_incident(info, method_index));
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
