#pragma once
// A one-shot gate that threads of a test wait at until the test opens it. Every wait is bounded,
// so that a broken test fails instead of hanging.
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace diag_test {

class Gate {
 public:
  void open() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      open_ = true;
    }
    wake_.notify_all();
  }
  // True once the gate is open; false when `limit` passed first.
  bool wait(std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    std::unique_lock<std::mutex> lock(mutex_);
    return wake_.wait_for(lock, limit, [this] { return open_; });
  }
  bool is_open() {
    std::lock_guard<std::mutex> lock(mutex_);
    return open_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable wake_;
  bool open_{false};
};

}  // namespace diag_test
