#pragma once
// Classification of a method's answer: the response callback that the runtime calls with a
// return code and a payload, and handle_error for every non-zero code. Every outcome is
// logged before the call's promise is completed, and nothing thrown while handling an answer
// ever escapes onto the runtime's thread.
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
#include "logging/exception_text.h"
#include "logging/incidents.h"
#include "serialization/someip.h"

namespace kesto::com::cpp_binding::proxy {

namespace detail {

inline constexpr std::uint8_t return_code_ok = 0x00;
inline constexpr std::uint8_t transport_invalid = 0x8A;

// Completes the promise with Transport_exception 0x8A; used when handling an answer failed.
template <class PromisePtr>
void fail_with_transport_error(PromisePtr const& promise) noexcept {
  try {
    promise->set_exception(std::make_exception_ptr(Transport_exception(transport_invalid)));
  } catch (...) {
    // The promise already holds an outcome or cannot take one; nothing more can be done.
  }
}

// Every non-zero return code: the service's application error if the method declares one,
// otherwise a transport failure, a missing service or an invalid code.
template <class M, class PromisePtr, class Payload>
void handle_error(kesto::com::log::Generic_logger& logger, Service_info const& info, std::uint8_t code,
                  PromisePtr promise, Payload payload) {
  namespace incidents = kesto::com::cpp_binding::log::incidents;
  try {
    std::vector<std::uint8_t> const bytes(payload.begin(), payload.end());
    std::exception_ptr const application_error = M::GetApplicationErrorExceptionPtr(code, bytes);
    if (application_error) {
      incidents::Method_call_response_rx const incident{info, M::index, code};
      std::string text = to_string(application_error);
      logger.target().trace(incident, std::move(text));
      promise->set_exception(application_error);
      return;
    }
    std::exception_ptr error;
    bool invalid = false;
    switch (code) {
      case 0x81:
      case 0x82:
      case 0x86:
        error = std::make_exception_ptr(Transport_exception(code));
        break;
      case 0xFF:
        error = std::make_exception_ptr(Service_not_available_exception());
        break;
      default:
        error = std::make_exception_ptr(Transport_exception(transport_invalid));
        invalid = true;
        break;
    }
    std::string text = to_string(error);
    if (invalid) {
      logger.target().trace(incidents::Method_call_response_invalid_code{info, M::index, code}, std::move(text));
    } else {
      logger.target().trace(incidents::Method_call_request_err{info, M::index, code}, std::move(text));
    }
    promise->set_exception(error);
  } catch (std::exception const& failure) {
    logger.target().trace(incidents::Method_call_deserializer_exception{info, M::index, code}, failure.what());
    fail_with_transport_error(promise);
  }
}

}  // namespace detail

// The callback handed to the port with each request. It holds copies of what it needs and
// never refers back to the proxy or the port, so it may run after the proxy is gone.
template <class M, class R>
class Response_callback {
 public:
  Response_callback(kesto::com::log::Generic_logger& logger, std::shared_ptr<fenra::com::Promise<R>> promise,
                    Service_info info)
      : logger_(&logger), promise_(std::move(promise)), info_(std::move(info)) {}

  void operator()(std::uint8_t code, fenra::com::runtime::Serialized_payload payload) const noexcept {
    try {
      if (code != detail::return_code_ok) {
        detail::handle_error<M>(*logger_, info_, code, promise_, std::move(payload));
      } else if constexpr (std::is_void_v<R>) {
        logger_->target().trace(
            kesto::com::cpp_binding::log::incidents::Method_call_response_rx{info_, M::index, 0});
        promise_->set_value();
      } else {
        deliver_output(payload);
      }
    } catch (...) {
      // Nothing may escape onto the runtime's thread; the caller sees a transport failure.
      detail::fail_with_transport_error(promise_);
    }
  }

 private:
  void deliver_output(fenra::com::runtime::Serialized_payload const& payload) const {
    namespace incidents = kesto::com::cpp_binding::log::incidents;
    try {
      std::vector<std::uint8_t> const bytes(payload.begin(), payload.end());
      kesto::com::someip::serialization::Deserializer deserializer(bytes);
      R output{};
      Method_output_deserialization_dispatcher<R, false>::deserialize(deserializer, output);
      logger_->target().trace(incidents::Method_call_response_rx{info_, M::index, 0}, output);
      promise_->set_value(std::move(output));
    } catch (std::exception const& failure) {
      logger_->target().trace(incidents::Method_call_deserializer_exception{info_, M::index, 0}, failure.what());
      detail::fail_with_transport_error(promise_);
    }
  }

  kesto::com::log::Generic_logger* logger_;
  std::shared_ptr<fenra::com::Promise<R>> promise_;
  Service_info info_;
};

}  // namespace kesto::com::cpp_binding::proxy
