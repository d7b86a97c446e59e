#pragma once
// Classification of a method's answer: the response callback that the runtime calls with a
// return code and a payload, and handle_error for every non-zero code. Every outcome is
// logged before the call's promise is completed, and nothing thrown while handling an answer
// ever escapes onto the runtime's thread.
//
// What does not depend on the method's result type (choosing the exception for a return
// code, the incidents without a record) is done once in response.cpp; the templates here
// only decode the result record and complete the promise.
#include <cstdint>
#include <exception>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "binding/exceptions.h"
#include "binding/future.h"
#include "binding/service_info.h"
#include "fenra/com/runtime/ids.h"
#include "kesto/com/log/generic_logger.h"
#include "logging/dlt_target.h"
#include "logging/incidents.h"
#include "serialization/someip.h"

namespace kesto::com::cpp_binding::proxy {

// A method's GetApplicationErrorExceptionPtr.
using Application_error_factory = std::exception_ptr (*)(unsigned char, std::vector<unsigned char> const&);

namespace detail {

inline constexpr std::uint8_t return_code_ok = 0x00;
inline constexpr std::uint8_t transport_invalid = 0x8A;

// What a response callback knows of its call besides the promise: the port's logger, a copy
// of the port's Service_info, the method index and the method's application error.
struct Response_context {
  kesto::com::log::Generic_logger* logger;
  Service_info info;
  std::uint16_t method_index;
  Application_error_factory application_error;
};

// Transport_exception 0x8A, the outcome of an answer that cannot be handled.
std::exception_ptr transport_invalid_error();

// The exception a non-zero return code stands for, with its incident written: the method's
// application error (Method_call_response_rx), a transport failure or a missing service
// (Method_call_request_err), or an invalid code (Method_call_response_invalid_code). Throws
// what the application error factory throws for a payload it cannot decode, and what the
// log target throws.
std::exception_ptr classify_error(kesto::com::log::Generic_logger& logger, Service_info const& info,
                                  std::uint16_t method_index, std::uint8_t code,
                                  fenra::com::runtime::Serialized_payload const& payload,
                                  Application_error_factory application_error);

// Writes Method_call_deserializer_exception with the failure's text.
void log_deserializer_exception(kesto::com::log::Generic_logger& logger, Service_info const& info,
                                std::uint16_t method_index, std::uint8_t code, char const* what);

// Writes Method_call_response_rx without data: a positive answer of a method without result.
void log_response(kesto::com::log::Generic_logger& logger, Service_info const& info, std::uint16_t method_index);

// Completes the promise with Transport_exception 0x8A; used when handling an answer failed.
void fail_with_transport_error(fenra::com::future_detail::Promise_base& promise) noexcept;

// A non-zero return code: the incident first, then the promise. A failure on the way (an
// application error that cannot be decoded) is logged as a deserializer exception and the
// caller sees a transport failure.
void complete_with_error(kesto::com::log::Generic_logger& logger, Service_info const& info, std::uint16_t method_index,
                         std::uint8_t code, fenra::com::runtime::Serialized_payload const& payload,
                         Application_error_factory application_error, fenra::com::future_detail::Promise_base& promise);

// Every non-zero return code of method M: the service's application error if the method
// declares one, otherwise a transport failure, a missing service or an invalid code. The
// response handler, which knows its method only by index and application error factory, calls
// complete_with_error with them directly.
template <class M, class PromisePtr, class Payload>
void handle_error(kesto::com::log::Generic_logger& logger, Service_info const& info, std::uint8_t code,
                  PromisePtr promise, Payload payload) {
  complete_with_error(logger, info, M::index, code, payload, &M::GetApplicationErrorExceptionPtr, *promise);
}

}  // namespace detail

// The function object handed to the port with each request. It holds copies of what it needs
// and never refers back to the proxy or the port, so it may run after the proxy is gone. Only
// decoding the result depends on the method's result type: `deliver` decodes the answer's bytes,
// logs the result and completes the promise (null for a method without result, whose promise
// is a Promise<void>). The rest is compiled once, in response.cpp.
class Response_handler {
 public:
  using Deliver = void (*)(detail::Response_context const& context, fenra::com::future_detail::Promise_base& promise,
                           std::vector<std::uint8_t> const& bytes);

  Response_handler(detail::Response_context context, std::shared_ptr<fenra::com::future_detail::Promise_base> promise,
                   Deliver deliver) noexcept
      : context_(std::move(context)), promise_(std::move(promise)), deliver_(deliver) {}

  void operator()(std::uint8_t code, fenra::com::runtime::Serialized_payload payload) const noexcept;

 private:
  detail::Response_context context_;
  std::shared_ptr<fenra::com::future_detail::Promise_base> promise_;
  Deliver deliver_;
};

namespace detail {

// A positive answer of a method whose result is R: decode, log, complete. A failure to decode
// is thrown to the handler, which logs it and fails the call.
template <class R>
void deliver(Response_context const& context, fenra::com::future_detail::Promise_base& promise,
             std::vector<std::uint8_t> const& bytes) {
  namespace incidents = kesto::com::cpp_binding::log::incidents;
  kesto::com::someip::serialization::Deserializer deserializer(bytes);
  R output{};
  Method_output_deserialization_dispatcher<R, false>::deserialize(deserializer, output);
  auto& target = context.logger->target();
  if (target.is_log_enabled(incidents::Method_call_response_rx::level)) {
    target.write(incidents::Method_call_response_rx{context.info, context.method_index, 0}, output);
  }
  static_cast<fenra::com::Promise<R>&>(promise).set_value(std::move(output));
}

// A method without result has nothing to decode: the handler logs the answer and completes
// the promise itself.
template <class R>
constexpr Response_handler::Deliver deliver_for() noexcept {
  if constexpr (std::is_void_v<R>) {
    return nullptr;
  } else {
    return &deliver<R>;
  }
}

}  // namespace detail

// The response callback of every method whose result is R.
template <class R>
class Result_callback : public Response_handler {
 public:
  Result_callback(detail::Response_context context, std::shared_ptr<fenra::com::Promise<R>> promise) noexcept
      : Response_handler(std::move(context), std::move(promise), detail::deliver_for<R>()) {}
};

// The response callback of method M: the result callback with M's index and application error.
template <class M, class R>
class Response_callback : public Result_callback<R> {
 public:
  Response_callback(kesto::com::log::Generic_logger& logger, std::shared_ptr<fenra::com::Promise<R>> promise,
                    Service_info info)
      : Result_callback<R>(detail::Response_context{&logger, std::move(info), M::index,
                                                    &M::GetApplicationErrorExceptionPtr},
                           std::move(promise)) {}
};

}  // namespace kesto::com::cpp_binding::proxy
