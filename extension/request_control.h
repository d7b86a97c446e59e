#pragma once
// What a data identifier and a routine extension share while a request runs: the cancel flag,
// the parked future of the last Cancel call, the wait loop and the cancel operation.
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "binding/future.h"
#include "binding/method.h"
#include "foundation/codec.h"
#include "foundation/extension.h"

namespace kesto::dm::extension {

inline constexpr types::UDSResponseCodeType positive = 0x00;
inline constexpr types::UDSResponseCodeType general_reject = 0x10;
inline constexpr types::UDSResponseCodeType incorrect_length = 0x13;

// The negative response code for a service's application error code. A code byte of 0 would
// read as a positive response with no data, so it is reported as a general reject.
inline types::UDSResponseCodeType application_error_code(types::UDSResponseCodeType code) noexcept {
  return code == positive ? general_reject : code;
}

// When the wait loop looks at the cancel flag: read, start and request_results before each
// wait (a ready answer is always taken), stop after it (a set flag ends stop even when the
// answer arrived during the wait).
enum class Flag_check : std::uint8_t { before_wait, after_wait };

// Restores the response buffer to its original length unless the operation succeeded: a
// failed operation hands back the buffer exactly as the caller passed it.
class Response_guard {
 public:
  explicit Response_guard(std::vector<std::uint8_t>& response) noexcept : response_(response), size_(response.size()) {}
  Response_guard(Response_guard const&) = delete;
  Response_guard& operator=(Response_guard const&) = delete;
  ~Response_guard() {
    if (!committed_) response_.resize(size_);
  }
  void commit() noexcept { committed_ = true; }

 private:
  std::vector<std::uint8_t>& response_;
  std::size_t size_;
  bool committed_{false};
};

using Meta = foundation::extension::Meta;
// Sends the Cancel of the interface whose proxy is given.
using Cancel_sender = fenra::com::Future<void> (*)(kesto::com::cpp_binding::proxy::Proxy_base const&, Meta const&);

class Request_control {
 public:
  Request_control() noexcept = default;
  Request_control(Request_control const&) = delete;
  Request_control& operator=(Request_control const&) = delete;

  // A cancel that arrived before a request starts has no effect on it.
  void begin_request() noexcept { cancel_flag_.store(false, std::memory_order_release); }

  // Waits for the future in 1 ms steps with no overall limit. Returns false when the cancel
  // flag ended the wait. The waits use the steady clock, so a step of the wall clock cannot
  // stretch them.
  bool wait(fenra::com::future_detail::Future_base& future, Flag_check check) const;

  // Sends the service's Cancel through the proxy (if any) with `send_cancel`, without waiting
  // for its answer, parks the returned future, and sets the cancel flag. Returns false when
  // there is no proxy; the flag is set all the same, so a request whose proxy vanished can
  // still be cancelled.
  bool cancel(std::shared_ptr<kesto::com::cpp_binding::proxy::Proxy_base> proxy, Meta const& meta,
              Cancel_sender send_cancel) noexcept;

  bool cancelled() const noexcept { return cancel_flag_.load(std::memory_order_acquire); }

  ~Request_control();

 private:
  void park(fenra::com::Future<void>&& future);

  std::atomic<bool> cancel_flag_{false};
  std::unique_ptr<fenra::com::Future<void>> cancel_future_;
  mutable std::mutex cancel_mutex_;
};

// The rest of a request once its method was called: waits for the answer (see
// Request_control::wait), takes the result and appends the result record, if the method has
// one, to the response (a method without result: request_control.cpp). Returns 0 for an
// answer and for a wait that the cancel flag ended; a failed outcome is thrown to the caller,
// and the response then keeps its original length.
types::UDSResponseCodeType finish_request(Request_control const& control, fenra::com::Future<void>& future,
                                          Flag_check check, std::vector<std::uint8_t>& response);

template <class R>
types::UDSResponseCodeType finish_request(Request_control const& control, fenra::com::Future<R>& future,
                                          Flag_check check, std::vector<std::uint8_t>& response) {
  Response_guard guard(response);
  if (!control.wait(future, check)) return positive;
  auto output = future.get();
  foundation::extension::Serialize(response).serialize(output);
  guard.commit();
  return positive;
}

}  // namespace kesto::dm::extension
