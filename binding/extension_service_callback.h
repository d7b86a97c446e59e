#pragma once
// The second base of every extension: holds the current proxy and the find-service handle,
// starts and stops discovery, and replaces the proxy when a report arrives.
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "ara/com/logger.h"
#include "binding/discovery.h"
#include "kesto/com/cpp_binding/rport.h"
#include "logging/dlt_target.h"
#include "logging/incidents.h"

namespace kesto::dm::foundation::extension {

template <class ProxyT>
class Extension_service_callback {
 public:
  using Interface = typename ProxyT::Interface;
  using Handle_type = typename kesto::com::cpp_binding::proxy::Proxy_impl<Interface>::Handle_type;

  Extension_service_callback() noexcept = default;
  Extension_service_callback(Extension_service_callback const&) = delete;
  Extension_service_callback& operator=(Extension_service_callback const&) = delete;

  // Stops discovery and waits for its strand to drain before anything is released, so that no
  // report ever runs on a destroyed extension.
  ~Extension_service_callback() {
    stop_strand();
    find_service_handle_.reset();
    std::shared_ptr<ProxyT> last;
    {
      std::lock_guard<std::mutex> lock(proxy_mutex_);
      last = std::move(proxy_);
    }
  }

  // Starts (or restarts) discovery of the service's instance. Never throws. A running earlier
  // discovery is stopped and drained first, so none of its reports can replace the proxy later.
  void start_find_service(std::string const& instance) noexcept {
    try {
      stop_strand();
      fenra::com::runtime::Instance_id const instance_id(instance);
      kesto::com::log::Generic_logger& logger = ara::com::logger();
      auto handle = kesto::com::cpp_binding::proxy::Proxy_impl<Interface>::start_find_service(
          [this](std::vector<Handle_type> handles) { on_report(std::move(handles)); }, instance_id, logger);
      logger.target().trace(::ara::com::log::incidents::Find_service_start{service_literal(), instance_id},
                            std::to_string(handle.id));
      auto stored = std::make_unique<kesto::com::cpp_binding::Find_service_handle>(std::move(handle));
      find_service_handle_.swap(stored);
      // `stored` now holds the replaced handle and releases it here.
    } catch (...) {
      // Discovery never throws to the host; the earlier handle stays in place.
    }
  }

  // Stops the current discovery's strand and waits until it has drained (unless called on the
  // strand's own thread). The handle, subscription and last proxy stay in place.
  void stop_find_service() noexcept {
    try {
      if (!find_service_handle_) return;
      kesto::com::cpp_binding::Find_service_handle const handle = *find_service_handle_;
      ara::com::logger().target().trace(::ara::com::log::incidents::Find_service_stop{service_literal()},
                                        std::to_string(handle.id));
      handle.strand->stop();
    } catch (...) {
    }
  }

  // The proxy a request uses: its own reference, valid until its call has returned a future.
  std::shared_ptr<ProxyT> current_proxy() const {
    std::lock_guard<std::mutex> lock(proxy_mutex_);
    return proxy_;
  }

 private:
  static fenra::com::runtime::Service_id_literal service_literal() noexcept {
    return {sizeof(Interface::service_name), Interface::service_name};
  }

  void stop_strand() noexcept {
    if (!find_service_handle_ || !find_service_handle_->strand) return;
    try {
      find_service_handle_->strand->stop();
    } catch (...) {
    }
  }

  // A discovery report, on the strand: drop the current proxy, then build one on the first
  // instance reported. A proxy that cannot be built leaves the extension without one.
  void on_report(std::vector<Handle_type> handles) {
    {
      std::shared_ptr<ProxyT> previous;
      std::lock_guard<std::mutex> lock(proxy_mutex_);
      previous = std::move(proxy_);  // leaves proxy_ empty; released after the lock
    }
    if (handles.empty()) return;
    try {
      auto port = std::make_unique<kesto::com::cpp_binding::proxy::Rport>(handles.front(), ProxyT::description);
      port->logger().target().trace(
          kesto::com::cpp_binding::log::incidents::Service_proxy_constructed{port->service_info(), 1, 1});
      auto built = std::make_shared<ProxyT>(std::move(port));
      std::shared_ptr<ProxyT> replaced;
      std::lock_guard<std::mutex> lock(proxy_mutex_);
      replaced = std::exchange(proxy_, std::move(built));
    } catch (...) {
      // The proxy stays empty; requests answer 0x10 until a later report names an instance.
    }
  }

  std::shared_ptr<ProxyT> proxy_;
  std::unique_ptr<kesto::com::cpp_binding::Find_service_handle> find_service_handle_;
  mutable std::mutex proxy_mutex_;
};

}  // namespace kesto::dm::foundation::extension
