#pragma once
// Test support: a clean simulated service world and a capture of every log line per test.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "fenra/com/runtime/ids.h"
#include "kesto/com/runtime/component_singleton.h"
#include "standin/log_control.h"
#include "support/service_lookup.h"
#include "standin/world.h"

namespace diag_test {

using Bytes = std::vector<std::uint8_t>;

class World_test : public ::testing::Test {
 protected:
  World_test() { world.reset(); }
  ~World_test() override {
    world.reset();
    world.wait_idle();
  }

  // Captured log lines, with their levels, whose text contains `needle`.
  std::vector<standin::log::Capture_sink::Line> records_with(std::string const& needle) const {
    std::vector<standin::log::Capture_sink::Line> found;
    for (auto const& line : capture.sink().lines()) {
      if (line.text.find(needle) != std::string::npos) found.push_back(line);
    }
    return found;
  }
  // The texts of those lines.
  std::vector<std::string> lines_with(std::string const& needle) const {
    std::vector<std::string> found;
    for (auto& line : records_with(needle)) found.push_back(std::move(line.text));
    return found;
  }
  std::size_t count_of(std::string const& needle) const { return lines_with(needle).size(); }

  // Waits until the finder has delivered its reports and the pool has run them.
  void settle() { ASSERT_TRUE(world.wait_idle()); }

  standin::World& world = standin::World::instance();
  mutable standin::log::Scoped_capture capture{ara::log::LogLevel::kVerbose};
};

// Runs `work` on another thread and fails (instead of hanging) when it takes too long.
template <class F>
auto within(std::chrono::milliseconds limit, F&& work) -> decltype(work()) {
  auto task = std::async(std::launch::async, std::forward<F>(work));
  if (task.wait_for(limit) != std::future_status::ready) {
    ADD_FAILURE() << "did not finish within " << limit.count() << " ms";
    std::abort();  // a hang must not stall the whole suite
  }
  return task.get();
}

inline std::string hex(Bytes const& bytes) {
  static char const digits[] = "0123456789ABCDEF";
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i) out += ' ';
    out += digits[bytes[i] >> 4];
    out += digits[bytes[i] & 0xF];
  }
  return out;
}

}  // namespace diag_test
