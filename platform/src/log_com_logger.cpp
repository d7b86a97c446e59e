// The communication binding's process-wide logger: a Generic_logger over a DLT target over an
// ara::log logger with context "COM".
//
// The three objects are created on first use and never destroyed, so the binding may log from
// destructors of static objects and from threads still running while the process exits.
#include "ara/com/logger.h"
#include "ara/log/logger.h"
#include "kesto/com/log/generic_logger.h"
#include "logging/log_target.h"

namespace ara::com {

kesto::com::log::Generic_logger& logger() {
  static kesto::com::log::Generic_logger* const instance = [] {
    auto* const log_context = new ara::log::Logger("COM", "Communication binding");
    auto* const target = new kesto::com::log::target::Dlt(*log_context);
    return new kesto::com::log::Generic_logger(*target);
  }();
  return *instance;
}

}  // namespace ara::com
