#pragma once
// The second base of every extension: holds the current proxy and the find-service handle,
// starts and stops discovery, and replaces the proxy when a report arrives. All of it is
// done by a base shared by every interface (extension_service_callback.cpp); the template
// adds only what names the interface: its discovery, its name and how its proxy is built.
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "binding/discovery.h"
#include "binding/method.h"
#include "fenra/com/runtime/ids.h"
#include "kesto/com/cpp_binding/rport.h"

namespace kesto::dm::foundation::extension {

namespace detail {

// What discovery needs to know of one interface.
struct Discovery_unit {
  // The qualified interface name.
  fenra::com::runtime::Service_id_literal service;
  // Proxy_impl<Interface>::start_find_service.
  kesto::com::cpp_binding::Find_service_handle (*start)(kesto::com::cpp_binding::proxy::detail::Discovery_callback,
                                                        fenra::com::runtime::Instance_id const&,
                                                        kesto::com::log::Generic_logger&);
  // The word passed to the port's constructor.
  kesto::com::connector::Service_interface_description description;
  // Builds the interface's proxy on a port.
  std::shared_ptr<kesto::com::cpp_binding::proxy::Proxy_base> (*build)(
      std::unique_ptr<kesto::com::cpp_binding::proxy::Rport>);
};

class Service_callback_base {
 public:
  Service_callback_base() noexcept = default;
  Service_callback_base(Service_callback_base const&) = delete;
  Service_callback_base& operator=(Service_callback_base const&) = delete;

  // Stops discovery and waits for its strand to drain before anything is released, so that no
  // report ever runs on a destroyed extension.
  ~Service_callback_base();

  // Starts (or restarts) discovery of the interface's instance. Never throws. A running earlier
  // discovery is stopped and drained first, so none of its reports can replace the proxy later.
  void start_find_service(std::string const& instance, Discovery_unit const& unit) noexcept;

  // Stops the current discovery's strand and waits until it has drained (unless called on the
  // strand's own thread). The handle, subscription and last proxy stay in place.
  void stop_find_service(Discovery_unit const& unit) noexcept;

  // The proxy a request uses: its own reference, valid until its call has returned a future.
  std::shared_ptr<kesto::com::cpp_binding::proxy::Proxy_base> current_proxy() const;

 private:
  void stop_strand() noexcept;
  // A discovery report, on the strand: drop the current proxy, then build one on the first
  // instance reported. A proxy that cannot be built leaves the extension without one.
  void on_report(std::vector<fenra::com::runtime::Service_handle> handles, Discovery_unit const& unit);

  std::shared_ptr<kesto::com::cpp_binding::proxy::Proxy_base> proxy_;
  std::unique_ptr<kesto::com::cpp_binding::Find_service_handle> find_service_handle_;
  mutable std::mutex proxy_mutex_;
};

}  // namespace detail

template <class ProxyT>
class Extension_service_callback : detail::Service_callback_base {
 public:
  using Interface = typename ProxyT::Interface;
  using Handle_type = typename kesto::com::cpp_binding::proxy::Proxy_impl<Interface>::Handle_type;

  Extension_service_callback() noexcept = default;

  // Starts (or restarts) discovery of the service's instance. Never throws.
  void start_find_service(std::string const& instance) noexcept {
    Service_callback_base::start_find_service(instance, unit);
  }

  // Stops the current discovery's strand and waits until it has drained. Never throws.
  void stop_find_service() noexcept { Service_callback_base::stop_find_service(unit); }

  // The proxy a request uses: its own reference, valid until its call has returned a future.
  std::shared_ptr<ProxyT> current_proxy() const {
    return std::static_pointer_cast<ProxyT>(Service_callback_base::current_proxy());
  }

 protected:
  // The current proxy as its shared base; the extensions call through static_cast<ProxyT&>.
  std::shared_ptr<kesto::com::cpp_binding::proxy::Proxy_base> current_proxy_base() const {
    return Service_callback_base::current_proxy();
  }

 private:
  static std::shared_ptr<kesto::com::cpp_binding::proxy::Proxy_base> build(
      std::unique_ptr<kesto::com::cpp_binding::proxy::Rport> port) {
    return std::make_shared<ProxyT>(std::move(port));
  }

  static constexpr detail::Discovery_unit unit{
      {sizeof(Interface::service_name), Interface::service_name},
      &kesto::com::cpp_binding::proxy::Proxy_impl<Interface>::start_find_service,
      ProxyT::description,
      &build};
};

}  // namespace kesto::dm::foundation::extension
