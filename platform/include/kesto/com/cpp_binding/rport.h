#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "binding/future.h"
#include "fenra/com/runtime/ids.h"
#include "kesto/com/log/generic_logger.h"
#include "logging/service_info.h"
#include "platform_api.h"

namespace kesto::com::connector {
// The method count of a service interface, shifted left by 16 bits.
using Service_interface_description = std::uint32_t;
}  // namespace kesto::com::connector

namespace kesto::com::cpp_binding {

// A new, empty request buffer for one method call.
PLATFORM_API std::shared_ptr<std::vector<std::uint8_t>> get_shared_payload(int kind);

class PLATFORM_API Port_link {
 public:
  Service_info const& service_info() const noexcept { return info_; }

 protected:
  explicit Port_link(Service_info info) : info_(std::move(info)) {}
  ~Port_link() = default;

 private:
  Service_info info_;
};

namespace proxy {

// Client port to one service instance.
class PLATFORM_API Rport : public Port_link {
 public:
  using Response_callback = std::function<void(std::uint8_t, fenra::com::runtime::Serialized_payload)>;
  using Call_future = fenra::com::Future<std::shared_ptr<fenra::com::runtime::Method_call>>;

  static constexpr std::uint8_t connected = 2;

  // Throws when no connection to the instance can be set up.
  Rport(fenra::com::runtime::Service_handle const& handle,
        connector::Service_interface_description const& description);
  Rport(Rport const&) = delete;
  Rport& operator=(Rport const&) = delete;
  ~Rport();

  kesto::com::log::Generic_logger& logger() const noexcept;
  // 2 means connected; read with acquire ordering.
  std::uint8_t connection_state() const noexcept;
  // Sends one request. The response callback is called at most once, on a runtime thread.
  Call_future call_method(std::uint16_t method_index, fenra::com::runtime::Serialized_payload request,
                          Response_callback callback);

 private:
  struct Connection;
  std::shared_ptr<Connection> connection_;
};

}  // namespace proxy
}  // namespace kesto::com::cpp_binding
