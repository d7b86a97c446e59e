/*
 * Turns the runtime's answer to a method call into the outcome of the call's promise, and writes
 * an incident for each outcome. Response_handler::operator() sends a non-zero code to
 * complete_with_error, which asks classify_error for the exception and stores it in the promise. A
 * zero code either logs and sets a void promise, or hands the bytes to the deliver function.
 * Anything thrown along the way is caught and becomes Transport_exception 0x8A through
 * fail_with_transport_error, so no exception leaves the noexcept callback.
 */
#include "binding/response.h"

#include <string>

#include "logging/exception_text.h"

namespace kesto::com::cpp_binding::proxy {

namespace detail {

namespace incidents = kesto::com::cpp_binding::log::incidents;

std::exception_ptr transport_invalid_error() {
  return std::make_exception_ptr(Transport_exception(transport_invalid));
}

std::exception_ptr classify_error(kesto::com::log::Generic_logger& logger, Service_info const& info,
                                  std::uint16_t method_index, std::uint8_t code,
                                  fenra::com::runtime::Serialized_payload const& payload,
                                  Application_error_factory application_error) {
  // The factory takes a vector, so the payload bytes are copied into one first.
  std::vector<std::uint8_t> const bytes(payload.begin(), payload.end());
  // The application error is asked first for every code, so a method's own error takes precedence
  // even over 0x81, 0x82, 0x86 or 0xFF.
  std::exception_ptr const service_error = application_error(code, bytes);
  auto& target = logger.target();
  if (service_error) {
    incidents::Method_call_response_rx const incident{info, method_index, code};
    std::string text = to_string(service_error);
    target.trace(incident, std::move(text));
    return service_error;
  }
  std::exception_ptr error;
  bool invalid = false;
  // Example: 0x82 with no application error becomes Transport_exception(0x82) and is logged as a
  // request error; 0x05 falls to default, becomes Transport_exception 0x8A and is logged as an
  // invalid code.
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
      error = transport_invalid_error();
      invalid = true;
      break;
  }
  // Built before the branch so that either incident carries the chosen exception's text.
  std::string text = to_string(error);
  if (invalid) {
    target.trace(incidents::Method_call_response_invalid_code{info, method_index, code}, std::move(text));
  } else {
    target.trace(incidents::Method_call_request_err{info, method_index, code}, std::move(text));
  }
  return error;
}

void log_deserializer_exception(kesto::com::log::Generic_logger& logger, Service_info const& info,
                                std::uint16_t method_index, std::uint8_t code, char const* what) {
  logger.target().trace(incidents::Method_call_deserializer_exception{info, method_index, code}, what);
}

void log_response(kesto::com::log::Generic_logger& logger, Service_info const& info, std::uint16_t method_index) {
  auto& target = logger.target();
  // Skips building the incident when its level is off; the code 0 marks a positive answer.
  if (!target.is_log_enabled(incidents::Method_call_response_rx::level)) return;
  target.write(incidents::Method_call_response_rx{info, method_index, 0});
}

void fail_with_transport_error(fenra::com::future_detail::Promise_base& promise) noexcept {
  try {
    promise.set_exception(transport_invalid_error());
  } catch (...) {
    // The promise already holds an outcome or cannot take one; nothing more can be done.
  }
}

void complete_with_error(kesto::com::log::Generic_logger& logger, Service_info const& info, std::uint16_t method_index,
                         std::uint8_t code, fenra::com::runtime::Serialized_payload const& payload,
                         Application_error_factory application_error, fenra::com::future_detail::Promise_base& promise) {
  try {
    // classify_error runs before set_exception, so a throw from it leaves the promise untouched
    // and the catch below can still complete it with 0x8A.
    promise.set_exception(classify_error(logger, info, method_index, code, payload, application_error));
  } catch (std::exception const& failure) {
    log_deserializer_exception(logger, info, method_index, code, failure.what());
    fail_with_transport_error(promise);
  }
}

}  // namespace detail

void Response_handler::operator()(std::uint8_t code, fenra::com::runtime::Serialized_payload payload) const noexcept {
  try {
    // Error codes are handled first and never reach deliver_, even when their payload holds bytes.
    if (code != detail::return_code_ok) {
      detail::complete_with_error(*context_.logger, context_.info, context_.method_index, code, payload,
                                  context_.application_error, *promise_);
      return;
    }
    if (deliver_ == nullptr) {
      detail::log_response(*context_.logger, context_.info, context_.method_index);
      // A null deliver_ only comes from deliver_for<void>, so the promise here is a Promise<void>
      // and the downcast matches it.
      static_cast<fenra::com::Promise<void>&>(*promise_).set_value();
      return;
    }
    try {
      // A std::exception from decoding is logged with code 0 before the call fails with 0x8A; any
      // other exception type reaches the outer catch, which only fails the promise.
      std::vector<std::uint8_t> const bytes(payload.begin(), payload.end());
      deliver_(context_, *promise_, bytes);
    } catch (std::exception const& failure) {
      detail::log_deserializer_exception(*context_.logger, context_.info, context_.method_index, 0, failure.what());
      detail::fail_with_transport_error(*promise_);
    }
  } catch (...) {
    // Nothing may escape onto the runtime's thread; the caller sees a transport failure.
    detail::fail_with_transport_error(*promise_);
  }
}

}  // namespace kesto::com::cpp_binding::proxy
