#pragma once
// Asks the stand-in's service finder which instances it reports right now.
#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "fenra/com/runtime/ids.h"
#include "kesto/com/runtime/component_singleton.h"

namespace diag_test {

// The handles the finder reports for a service name and instance (empty after 5 s without a
// report).
inline std::vector<fenra::com::runtime::Service_handle> find_now(std::string const& service,
                                                                std::string const& instance) {
  auto finder = kesto::com::runtime::Component_singleton::get_service_finder();
  auto result = std::make_shared<std::promise<std::vector<fenra::com::runtime::Service_handle>>>();
  auto delivered = std::make_shared<std::once_flag>();
  auto subscription = finder->find_service(
      [result, delivered](std::vector<fenra::com::runtime::Service_handle> handles) {
        std::call_once(*delivered, [&] { result->set_value(std::move(handles)); });
        return true;
      },
      service, fenra::com::runtime::Instance_id(instance));
  auto future = result->get_future();
  if (future.wait_for(std::chrono::seconds(5)) != std::future_status::ready) return {};
  return future.get();
}

}  // namespace diag_test
