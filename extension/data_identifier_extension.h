#pragma once
// The generic data identifier extension: read calls the service's Read through the current
// proxy and waits for the answer; cancel sends the service's Cancel and ends a waiting read.
#include <string>
#include <vector>

#include "extension/extension_base.h"
#include "extension/request_control.h"
#include "foundation/codec.h"
#include "foundation/extension.h"

namespace kesto::dm::extension {

template <class ProxyT>
class Data_identifier_extension : public Extension_base<foundation::extension::Extension_data_identifier, ProxyT> {
  using Base = Extension_base<foundation::extension::Extension_data_identifier, ProxyT>;
  using Base::control_;
  using typename Base::Interface;

 public:
  using typename Base::Meta;

  types::UDSResponseCodeType read(Meta const& meta, std::vector<std::uint8_t>& response) override {
    control_.begin_request();
    auto proxy = this->current_proxy_base();
    if (!proxy) return general_reject;
    try {
      auto future = static_cast<ProxyT const&>(*proxy).Read(meta);
      proxy.reset();
      return finish_request(control_, future, Flag_check::before_wait, response);
    } catch (typename Interface::UDSServiceFailed const& error) {
      return application_error_code(error.code(0));
    } catch (...) {
      return general_reject;
    }
  }
};

}  // namespace kesto::dm::extension
