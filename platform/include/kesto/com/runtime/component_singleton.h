/*
 * Gives the binding static access to the runtime's thread pool factory and service finder, each
 * handed out as a shared pointer.
 */
#pragma once
#include <memory>

#include "fenra/com/runtime/service_finder.h"
#include "kesto/com/static_thread_pool.h"
#include "platform_api.h"

namespace kesto::com::runtime {

class PLATFORM_API Component_singleton {
 public:
  static std::shared_ptr<Thread_pool_factory> get_thread_pool_factory();
  static std::shared_ptr<fenra::com::runtime::Service_finder> get_service_finder();
};

}  // namespace kesto::com::runtime
