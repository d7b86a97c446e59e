#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "fenra/com/runtime/ids.h"
#include "platform_api.h"

namespace fenra::com::runtime {

// Finds offered service instances. While a subscription is held, the finder calls the
// report callback on its own thread with the current list of matching instances, once at
// the start and again whenever that list changes.
class PLATFORM_API Service_finder {
 public:
  class PLATFORM_API Subscription_handle {
   public:
    virtual ~Subscription_handle();
  };
  using Report_callback = std::function<bool(std::vector<Service_handle>)>;

  virtual ~Service_finder();
  virtual std::shared_ptr<Subscription_handle> find_service(Report_callback callback,
                                                            std::string const& service_name,
                                                            Instance_id const& instance) = 0;
};

}  // namespace fenra::com::runtime
