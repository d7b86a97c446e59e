#pragma once
#include "platform_api.h"

namespace kesto::com::log {
namespace target {
class Dlt;
}

// The runtime's handle on a log target; the binding reaches its Dlt target through it.
class PLATFORM_API Generic_logger {
 public:
  explicit Generic_logger(target::Dlt& target) noexcept : target_(&target) {}
  target::Dlt& target() const noexcept { return *target_; }

 private:
  target::Dlt* target_;
};

}  // namespace kesto::com::log
