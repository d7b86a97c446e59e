#pragma once
// The client side of one service method call: the method objects a proxy holds and the
// request operation that turns a call into a SOME/IP request handed to the port.
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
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
// Built whatever the level, so it never copies the input's values.
template <class T>
json::serialization::detail::Redacted redacted(T const& input) {
  if constexpr (std::is_integral_v<T>) {
    return {json::serialization::detail::type_word(input), sizeof(T)};
  } else {
    return {json::serialization::detail::type_word(input), input.size()};
  }
}

}  // namespace detail

class Method_impl_base {
 public:
  explicit Method_impl_base(Rport* port) noexcept : port_(port) {}
  Method_impl_base(Method_impl_base const&) = delete;
  Method_impl_base& operator=(Method_impl_base const&) = delete;
  virtual ~Method_impl_base() = default;

  // Installs the cleanup that runs when the caller's future is destroyed: it logs the call as
  // abandoned when the caller gave up before the future held a result and the port's call has
  // not completed, then drops the call future, which tells the runtime that nobody waits for
  // the call any more. The future's own result is tested first because the runtime may make
  // the call future ready only after it has run the response callback.
  template <class PromisePtr>
  void add_cleanup(PromisePtr promise, Rport::Call_future call_future,
                   log::incidents::Method_call_request_cancelled&& incident) const {
    auto call = std::make_shared<Rport::Call_future>(std::move(call_future));
    kesto::com::log::Generic_logger* logger = &port_->logger();
    promise->set_cleanup([call, completion = promise->completion(), incident = std::move(incident), logger]() {
      if (completion() || call->is_ready()) return;
      logger->target().trace(incident);
    });
  }

 protected:
  Rport* port() const noexcept { return port_; }

 private:
  Rport* port_;
};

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
    Rport& port = *this->port();
    Service_info const info = port.service_info();
    if (port.connection_state() != Rport::connected) throw Service_not_available_exception();

    kesto::com::log::Generic_logger& logger = port.logger();
    log_request(logger, info, meta, inputs...);

    auto promise = std::make_shared<fenra::com::Promise<R>>();
    fenra::com::Future<R> future = promise->get_future();

    std::shared_ptr<std::vector<std::uint8_t>> buffer = get_shared_payload(0);
    someip::serialization::Serializer const serializer(*buffer, someip::serialization::default_properties);
    serializer.serialize(meta);
    (serializer.serialize(inputs), ...);
    fenra::com::runtime::Serialized_payload request{0, buffer, buffer->data(), buffer->data() + buffer->size()};

    Rport::Call_future call =
        port.call_method(M::index, std::move(request), Response_callback<M, R>(logger, promise, info));
    this->add_cleanup(promise, std::move(call), log::incidents::Method_call_request_cancelled{info, M::index});
    return future;
  }

 private:
  static void log_request(kesto::com::log::Generic_logger& logger, Service_info const& info, Meta const& meta,
                          Inputs const&... inputs) {
    log::incidents::Method_call_request_tx const incident{info, M::index};
    if constexpr (M::sensitive_inputs) {
      logger.target().trace(incident, meta, detail::redacted(inputs)...);
    } else {
      logger.target().trace(incident, meta, inputs...);
    }
  }
};

}  // namespace kesto::com::cpp_binding::proxy

namespace ara::com::internal::proxy {

using kesto::com::cpp_binding::proxy::Meta;
using kesto::com::cpp_binding::proxy::Rport;

// Base of every generated proxy: owns the port, which outlives the method members.
template <class Svc>
class Proxy {
 public:
  explicit Proxy(std::unique_ptr<Rport> port) noexcept : port_(std::move(port)) {}
  Proxy(Proxy const&) = delete;
  Proxy& operator=(Proxy const&) = delete;
  virtual ~Proxy() = default;

  Rport& port() const noexcept { return *port_; }

 private:
  std::unique_ptr<Rport> port_;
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
  virtual ~Method() = default;

  fenra::com::Future<R> operator()(Meta const& meta, Inputs... inputs) const {
    return (*impl_)(meta, std::forward<Inputs>(inputs)...);
  }

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace ara::com::internal::proxy
