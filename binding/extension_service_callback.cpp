/*
 * Keeps the discovery and the current proxy of one extension. start_find_service stops any earlier
 * strand, starts discovery through the unit and swaps the new find-service handle in. Each report
 * then runs on_report on the strand, which empties the proxy and, when the report names an
 * instance, builds a new proxy on its first handle. Readers take a shared copy of the proxy under
 * proxy_mutex_ through current_proxy.
 */
#include "binding/extension_service_callback.h"

#include <utility>

#include "ara/com/logger.h"
#include "binding/strand.h"
#include "logging/dlt_target.h"
#include "logging/incidents.h"

namespace kesto::dm::foundation::extension::detail {

using kesto::com::cpp_binding::Find_service_handle;
using kesto::com::cpp_binding::proxy::Proxy_base;
using kesto::com::cpp_binding::proxy::Rport;

// First the strand is stopped, then the handle is released. Last, the proxy is moved into `last`
// under the lock, so it is destroyed only after the lock is left.
Service_callback_base::~Service_callback_base() {
  stop_strand();
  find_service_handle_.reset();
  std::shared_ptr<Proxy_base> last;
  {
    std::lock_guard<std::mutex> lock(proxy_mutex_);
    last = std::move(proxy_);
  }
}

void Service_callback_base::start_find_service(std::string const& instance, Discovery_unit const& unit) noexcept {
  try {
    stop_strand();
    fenra::com::runtime::Instance_id const instance_id(instance);
    kesto::com::log::Generic_logger& logger = ara::com::logger();
    // The report callback captures this and unit by reference, so both must outlive the discovery.
    auto handle = unit.start(
        [this, &unit](std::vector<fenra::com::runtime::Service_handle> handles) { on_report(std::move(handles), unit); },
        instance_id, logger);
    logger.target().trace(::ara::com::log::incidents::Find_service_start{unit.service, instance_id},
                          std::to_string(handle.id));
    auto stored = std::make_unique<Find_service_handle>(std::move(handle));
    find_service_handle_.swap(stored);
    // `stored` now holds the replaced handle and releases it here.
  } catch (...) {
    // Discovery never throws to the host; the earlier handle stays in place.
  }
}

void Service_callback_base::stop_find_service(Discovery_unit const& unit) noexcept {
  try {
    if (!find_service_handle_) return;
    // The handle is copied and stays in find_service_handle_; only its strand is stopped, and a
    // later start_find_service replaces the handle.
    Find_service_handle const handle = *find_service_handle_;
    ara::com::logger().target().trace(::ara::com::log::incidents::Find_service_stop{unit.service},
                                      std::to_string(handle.id));
    handle.strand->stop();
  } catch (...) {
  }
}

std::shared_ptr<Proxy_base> Service_callback_base::current_proxy() const {
  std::lock_guard<std::mutex> lock(proxy_mutex_);
  return proxy_;
}

void Service_callback_base::stop_strand() noexcept {
  if (!find_service_handle_ || !find_service_handle_->strand) return;
  try {
    find_service_handle_->strand->stop();
  } catch (...) {
  }
}

void Service_callback_base::on_report(std::vector<fenra::com::runtime::Service_handle> handles,
                                      Discovery_unit const& unit) {
  {
    // Declared before the lock guard, so the old proxy is released after the lock is freed; a
    // report with no handles leaves the proxy empty.
    std::shared_ptr<Proxy_base> previous;
    std::lock_guard<std::mutex> lock(proxy_mutex_);
    previous = std::move(proxy_);  // leaves proxy_ empty; released after the lock
  }
  if (handles.empty()) return;
  try {
    auto port = std::make_unique<Rport>(handles.front(), unit.description);
    port->logger().target().trace(
        kesto::com::cpp_binding::log::incidents::Service_proxy_constructed{port->service_info(), 1, 1});
    auto built = unit.build(std::move(port));
    // As above, `replaced` outlives the lock guard, so the old proxy is destroyed outside the
    // lock.
    std::shared_ptr<Proxy_base> replaced;
    std::lock_guard<std::mutex> lock(proxy_mutex_);
    replaced = std::exchange(proxy_, std::move(built));
  } catch (...) {
    // The proxy stays empty; requests answer 0x10 until a later report names an instance.
  }
}

}  // namespace kesto::dm::foundation::extension::detail
