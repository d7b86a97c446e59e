/*
 * Returns a single logger, shared by all tests and built on its first call.
 */
#include "capture_target.h"

namespace logging_test {

ara::log::Logger& test_logger() {
  static ara::log::Logger logger("TLOG", "logging tests");
  return logger;
}

}  // namespace logging_test
