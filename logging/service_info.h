#pragma once
#include "fenra/com/runtime/ids.h"

namespace kesto::com::cpp_binding {

// Identity of a port: which service and which instance it talks to. Copied by value into
// every incident and callback of a call, so none of them refers back to the port.
struct Service_info {
  fenra::com::runtime::Service_id service_id;
  fenra::com::runtime::Instance_id instance_id;
};

}  // namespace kesto::com::cpp_binding
