#pragma once
// Service discovery: the find-service handle of one discovery and the generic part that
// starts it. Reports come from the service finder's thread and are handled one at a time on
// the discovery's strand. Everything but the interface's name and its handle-id counter is
// the same for every interface and lives in discovery.cpp.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "fenra/com/runtime/ids.h"
#include "fenra/com/runtime/service_finder.h"
#include "kesto/com/log/generic_logger.h"

namespace kesto::com {

class Strand;

// Calls the callback with the handles; when it throws, calls on_exception and drops the report.
// The host process must never be ended by a failing discovery report.
template <class Callback, class On_exception, class Handles>
void apply_callout_with_on_exception(Callback& callback, On_exception& on_exception, Handles&& handles) noexcept {
  try {
    callback(std::forward<Handles>(handles));
  } catch (...) {
    try {
      on_exception();
    } catch (...) {
    }
  }
}

}  // namespace kesto::com

namespace kesto::com::cpp_binding {

struct Find_service_handle {
  std::uint32_t id{0};
  std::shared_ptr<fenra::com::runtime::Service_finder::Subscription_handle> subscription;
  std::shared_ptr<kesto::com::Strand> strand;

  Find_service_handle() = default;
  Find_service_handle(std::uint32_t handle_id,
                      std::shared_ptr<fenra::com::runtime::Service_finder::Subscription_handle> sub,
                      std::shared_ptr<kesto::com::Strand> str) noexcept
      : id(handle_id), subscription(std::move(sub)), strand(std::move(str)) {}
  Find_service_handle(Find_service_handle const&) = default;
  Find_service_handle(Find_service_handle&&) = default;
  Find_service_handle& operator=(Find_service_handle const&) = default;
  Find_service_handle& operator=(Find_service_handle&&) = default;
  // Releases the strand reference first, then the subscription.
  ~Find_service_handle() {
    strand.reset();
    subscription.reset();
  }
};

namespace proxy {

namespace detail {

using Discovery_callback = std::function<void(std::vector<fenra::com::runtime::Service_handle>)>;
using Subscription = std::shared_ptr<fenra::com::runtime::Service_finder::Subscription_handle>;
using Handle_maker = Find_service_handle (*)(Subscription, std::shared_ptr<kesto::com::Strand>);

// Starts discovery of the service named `service_name` (static text) with the given instance
// id: makes the strand on pool 0, subscribes at the finder with a report callback that posts
// each report to the strand, and only then takes the handle (and its id) from `make_handle`.
// Throws what the runtime throws.
Find_service_handle start_find_service(Discovery_callback callback, char const* service_name,
                                       fenra::com::runtime::Instance_id const& instance,
                                       kesto::com::log::Generic_logger& logger, Handle_maker make_handle);

}  // namespace detail

template <class Svc>
class Proxy_impl {
 public:
  using Handle_type = fenra::com::runtime::Service_handle;
  using Discovery_callback = std::function<void(std::vector<Handle_type>)>;

  // Starts discovery of Svc's instances with the given instance id. The callback runs on a pool
  // thread, one report at a time. Throws what the runtime throws.
  static Find_service_handle start_find_service(Discovery_callback callback,
                                                fenra::com::runtime::Instance_id const& instance,
                                                kesto::com::log::Generic_logger& logger) {
    return detail::start_find_service(std::move(callback), Svc::service_name, instance, logger,
                                      &make_find_service_handle);
  }

 private:
  static Find_service_handle make_find_service_handle(detail::Subscription subscription,
                                                      std::shared_ptr<kesto::com::Strand> strand) {
    // One counter per interface: the discoveries of Svc get ids 0, 1, 2, ...
    static std::atomic<std::uint32_t> find_service_handle_id{0};
    return Find_service_handle(find_service_handle_id.fetch_add(1), std::move(subscription), std::move(strand));
  }
};

}  // namespace proxy
}  // namespace kesto::com::cpp_binding
