#pragma once
// What every extension shares: its family interface at the start of the object, the service
// callback (proxy and discovery) as second base, the request control, and the operations that
// only forward to them.
#include <string>

#include "binding/extension_service_callback.h"
#include "extension/request_control.h"
#include "foundation/extension.h"

namespace kesto::dm::extension {

template <class Family, class ProxyT>
class Extension_base : public Family, public foundation::extension::Extension_service_callback<ProxyT> {
  using Callback = foundation::extension::Extension_service_callback<ProxyT>;

 public:
  using Meta = foundation::extension::Meta;

  Extension_base() noexcept = default;

  void start_find_service(std::string const& instance) override { Callback::start_find_service(instance); }
  void stop_find_service() override { Callback::stop_find_service(); }
  bool cancel(Meta const& meta) override { return control_.cancel(this->current_proxy_base(), meta, &send_cancel); }

 protected:
  using Interface = typename ProxyT::Interface;

  // Destroyed before the service callback base: the parked Cancel future goes first, then the
  // discovery, then the proxy.
  Request_control control_;

 private:
  static fenra::com::Future<void> send_cancel(kesto::com::cpp_binding::proxy::Proxy_base const& proxy,
                                              Meta const& meta) {
    return static_cast<ProxyT const&>(proxy).Cancel(meta);
  }
};

}  // namespace kesto::dm::extension
