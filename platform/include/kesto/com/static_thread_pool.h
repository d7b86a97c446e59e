#pragma once
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform_api.h"

namespace kesto::com {

// A fixed set of worker threads running posted tasks, each exactly once.
class PLATFORM_API static_thread_pool {
 public:
  explicit static_thread_pool(std::size_t threads);
  static_thread_pool(static_thread_pool const&) = delete;
  static_thread_pool& operator=(static_thread_pool const&) = delete;
  ~static_thread_pool();

  // Queues the task and wakes one worker. A stopped pool refuses the task: it returns false
  // and leaves `task` untouched, so the caller decides when it is destroyed.
  bool post(std::function<void()>&& task);
  // Ends the work count that a successful post raised; the workers call it after each task.
  void sub_outstanding_work() noexcept;
  // Stops accepting work, lets the workers finish the task they run, destroys the tasks
  // still queued without running them (outside the pool's lock) and joins the workers.
  void stop();
  bool stopped() const noexcept;
  // Blocks until no posted task is queued or running.
  void wait_idle();
  // As wait_idle, but gives up after the timeout; true when the pool was idle.
  bool wait_idle_for(std::chrono::milliseconds timeout);

 private:
  void work();

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::deque<std::function<void()>> queue_;
  std::size_t outstanding_{0};
  bool stopped_{false};
  std::vector<std::thread> workers_;
};

class PLATFORM_API Thread_pool_factory {
 public:
  virtual ~Thread_pool_factory();
  // The pool with the given number; pool 0 runs the binding's strands.
  virtual static_thread_pool& get_thread_pool(unsigned id) = 0;
};

// Watches a scope: if it lasts longer than the deadline (milliseconds), calls the expiry
// function once, on a watcher thread, with the time elapsed so far in milliseconds.
class PLATFORM_API Deadline_guard {
 public:
  Deadline_guard(unsigned long const& deadline_ms, std::function<void(unsigned long)> on_expiry);
  Deadline_guard(Deadline_guard const&) = delete;
  Deadline_guard& operator=(Deadline_guard const&) = delete;
  ~Deadline_guard();

 private:
  struct Watch;
  std::shared_ptr<Watch> watch_;
};

}  // namespace kesto::com
