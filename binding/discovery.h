#pragma once
// Service discovery: the find-service handle of one discovery and the generic part that
// starts it. Reports come from the service finder's thread and are handled one at a time on
// the discovery's strand.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "binding/strand.h"
#include "fenra/com/runtime/ids.h"
#include "fenra/com/runtime/service_finder.h"
#include "kesto/com/log/generic_logger.h"
#include "kesto/com/runtime/component_singleton.h"
#include "kesto/com/static_thread_pool.h"
#include "logging/dlt_target.h"
#include "logging/incidents.h"

namespace kesto::com {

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
    Report_handler handler{std::make_shared<Discovery_callback>(std::move(callback)), instance, &logger};
    kesto::com::static_thread_pool* pool = nullptr;
    {
      auto factory = kesto::com::runtime::Component_singleton::get_thread_pool_factory();
      pool = &factory->get_thread_pool(0);
    }
    auto strand = std::make_shared<kesto::com::Strand>(pool);
    auto finder = kesto::com::runtime::Component_singleton::get_service_finder();
    auto subscription = finder->find_service(
        [strand, handler](std::vector<fenra::com::runtime::Service_handle> handles) {
          strand->internal_post([handler, handles = std::move(handles)]() { handler(handles); });
          return true;
        },
        std::string(Svc::service_name), instance);
    return make_find_service_handle(std::move(subscription), std::move(strand));
  }

 private:
  // Handles one report on the strand: logs it, then hands the instances to the discovery
  // callback under a deadline watch.
  struct Report_handler {
    std::shared_ptr<Discovery_callback> callback;
    fenra::com::runtime::Instance_id instance;
    kesto::com::log::Generic_logger* logger;

    void operator()(std::vector<fenra::com::runtime::Service_handle> const& handles) const {
      namespace incidents = kesto::com::cpp_binding::log::incidents;
      fenra::com::runtime::Service_id const service{std::string(Svc::service_name)};
      logger->target().trace(incidents::Find_service_result{service, instance}, handles);
      std::vector<Handle_type> copied(handles.begin(), handles.end());
      auto* const log = logger;
      auto const inst = instance;
      kesto::com::Deadline_guard guard(deadline, [log, service, inst](unsigned long elapsed) {
        log->target().trace(incidents::Find_service_handler_performance{service, inst, elapsed});
      });
      auto on_exception = [&] { logger->target().trace(incidents::Find_service_handler_exception{service, instance}); };
      kesto::com::apply_callout_with_on_exception(*callback, on_exception, std::move(copied));
    }
  };

  static Find_service_handle make_find_service_handle(
      std::shared_ptr<fenra::com::runtime::Service_finder::Subscription_handle> subscription,
      std::shared_ptr<kesto::com::Strand> strand) {
    // One counter per interface: the discoveries of Svc get ids 0, 1, 2, ...
    static std::atomic<std::uint32_t> find_service_handle_id{0};
    return Find_service_handle(find_service_handle_id.fetch_add(1), std::move(subscription), std::move(strand));
  }

  static constexpr unsigned long deadline = 500;
};

}  // namespace proxy
}  // namespace kesto::com::cpp_binding
