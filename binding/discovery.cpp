/*
 * Starts one service discovery and carries its reports to the caller's callback.
 * start_find_service builds a Report_handler, makes a strand on thread pool 0 and subscribes at
 * the runtime's service finder. The finder's callback only posts each report to that strand and
 * returns true, so reports are handled one at a time off the finder's thread. On the strand,
 * Report_handler logs the report, times the callback under a deadline watch, and logs any
 * exception the callback throws instead of letting it escape.
 */
#include "binding/discovery.h"

#include <string>

#include "binding/strand.h"
#include "kesto/com/runtime/component_singleton.h"
#include "kesto/com/static_thread_pool.h"
#include "logging/dlt_target.h"
#include "logging/incidents.h"

namespace kesto::com::cpp_binding::proxy::detail {

namespace {

using fenra::com::runtime::Instance_id;
using fenra::com::runtime::Service_handle;
using fenra::com::runtime::Service_id;

// A discovery callback that outlasts this many milliseconds is logged as slow.
constexpr unsigned long report_deadline = 500;

// Handles one report on the strand: logs it, then hands the instances to the discovery
// callback under a deadline watch.
struct Report_handler {
  // Shared so that every posted copy of the handler refers to one callback instead of copying the
  // std::function for each report.
  std::shared_ptr<Discovery_callback> callback;
  Instance_id instance;
  kesto::com::log::Generic_logger* logger;
  char const* service_name;

  void operator()(std::vector<Service_handle> const& handles) const {
    namespace incidents = kesto::com::cpp_binding::log::incidents;
    Service_id const service{std::string(service_name)};
    logger->target().trace(incidents::Find_service_result{service, instance}, handles);
    // The handles arrive by const reference but the callback takes its vector by value, so a copy
    // is made and moved in.
    std::vector<Service_handle> copied(handles.begin(), handles.end());
    auto* const log = logger;
    auto const inst = instance;
    kesto::com::Deadline_guard guard(report_deadline, [log, service, inst](unsigned long elapsed) {
      log->target().trace(incidents::Find_service_handler_performance{service, inst, elapsed});
    });
    auto on_exception = [&] { logger->target().trace(incidents::Find_service_handler_exception{service, instance}); };
    kesto::com::apply_callout_with_on_exception(*callback, on_exception, std::move(copied));
  }
};

}  // namespace

Find_service_handle start_find_service(Discovery_callback callback, char const* service_name,
                                       Instance_id const& instance, kesto::com::log::Generic_logger& logger,
                                       Handle_maker make_handle) {
  Report_handler handler{std::make_shared<Discovery_callback>(std::move(callback)), instance, &logger, service_name};
  kesto::com::static_thread_pool* pool = nullptr;
  {
    auto factory = kesto::com::runtime::Component_singleton::get_thread_pool_factory();
    pool = &factory->get_thread_pool(0);
  }
  auto strand = std::make_shared<kesto::com::Strand>(pool);
  auto finder = kesto::com::runtime::Component_singleton::get_service_finder();
  auto subscription = finder->find_service(
      [strand, handler](std::vector<Service_handle> handles) {
        strand->internal_post([handler, handles = std::move(handles)]() { handler(handles); });
        return true;
      },
      std::string(service_name), instance);
  // The handle, and with it its id, is made only after the subscription exists, so a subscription
  // that throws uses up no id.
  return make_handle(std::move(subscription), std::move(strand));
}

}  // namespace kesto::com::cpp_binding::proxy::detail
