/*
 * Implements the cancel, wait and parking logic of Request_control and the result-less form of
 * finish_request. cancel sends the service's Cancel, keeps its future until a later cancel or
 * destruction replaces it, and sets the flag that wait polls between 1 ms steps.
 */
#include "extension/request_control.h"

namespace kesto::dm::extension {

bool Request_control::cancel(std::shared_ptr<kesto::com::cpp_binding::proxy::Proxy_base> proxy, Meta const& meta,
                             Cancel_sender send_cancel) noexcept {
  if (!proxy) {
    cancel_flag_.store(true, std::memory_order_release);
    return false;
  }
  try {
    fenra::com::Future<void> future = send_cancel(*proxy, meta);
    // Releases this copy of the proxy before the parking lock is taken.
    proxy.reset();
    park(std::move(future));
  } catch (...) {
    // Not connected or failed to send: nothing is parked, the earlier future stays.
  }
  // Set even when sending threw, so a waiting request still ends.
  cancel_flag_.store(true, std::memory_order_release);
  return true;
}

bool Request_control::wait(fenra::com::future_detail::Future_base& future, Flag_check check) const {
  for (;;) {
    if (future.is_ready()) return true;
    if (check == Flag_check::before_wait && cancelled()) return false;
    // Each step blocks at most about 1 ms, which bounds how long a set flag goes unnoticed.
    future.wait_for(std::chrono::milliseconds(1));
    if (check == Flag_check::after_wait && cancelled()) return false;
  }
}

Request_control::~Request_control() {
  std::unique_ptr<fenra::com::Future<void>> parked;
  {
    std::lock_guard<std::mutex> lock(cancel_mutex_);
    // Moved out under the lock; the future itself is destroyed when `parked` leaves scope, after
    // the lock is released.
    parked = std::move(cancel_future_);
  }
}

void Request_control::park(fenra::com::Future<void>&& future) {
  std::unique_ptr<fenra::com::Future<void>> replaced;
  {
    // Allocated before the lock, so a failed allocation leaves the parked future as it was and the
    // throw reaches cancel's catch.
    auto moved = std::make_unique<fenra::com::Future<void>>(std::move(future));
    std::lock_guard<std::mutex> lock(cancel_mutex_);
    replaced = std::exchange(cancel_future_, std::move(moved));
  }
  // The replaced future is destroyed here, outside the lock; its cleanup runs.
}

types::UDSResponseCodeType finish_request(Request_control const& control, fenra::com::Future<void>& future,
                                          Flag_check check, std::vector<std::uint8_t>& response) {
  Response_guard guard(response);
  if (!control.wait(future, check)) return positive;
  // A failed outcome is thrown from get, and the guard then restores the response's original
  // length.
  future.get();
  guard.commit();
  return positive;
}

}  // namespace kesto::dm::extension
