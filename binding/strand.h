#pragma once
// A strand runs the tasks posted to it one at a time, oldest first, on the threads of the
// platform's thread pool. It can be stopped: a stop lets the queued tasks (and those posted
// while it waits) run, then the strand drops every later post.
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

#include "binding/interface.h"
#include "kesto/com/static_thread_pool.h"

namespace kesto::com {

// Tells whether the calling thread is the one that currently runs a dispatcher's tasks.
class Task_dispatcher : public fenra::com::Interface {
 public:
  ~Task_dispatcher() override = default;
  virtual bool running_in_this_thread() const = 0;
};

namespace strand_detail {
struct Core;
}  // namespace strand_detail

// The strand object is a handle over a shared core that holds the lock, the state, the
// pending count, the queue and the running thread. The runner posted to the pool holds the
// core, never the strand, so a strand may be destroyed from inside one of its own tasks or
// while its runner is still finishing.
class Strand : Task_dispatcher {
 public:
  // The pool is not owned; it must outlive every runner this strand posts to it.
  explicit Strand(kesto::com::static_thread_pool* pool);
  Strand(Strand const&) = delete;
  Strand& operator=(Strand const&) = delete;
  // Marks the strand stopped, waits until nothing is pending (unless called from one of its
  // own tasks) and destroys the tasks still queued without running them.
  ~Strand() override;

  // Queues the task. A stopped strand destroys it unrun. Throws std::system_error when the
  // lock cannot be taken.
  template <class F>
  void internal_post(F&& task) {
    post_task(std::function<void()>(std::forward<F>(task)));
  }

  // Runs the queued tasks until none is pending. Called by the runner task on a pool thread.
  void run();

  bool running_in_this_thread() const override;

  // Stops the strand: an idle strand is stopped at once, a busy one once its pending tasks
  // have run. Waits for that unless called from one of the strand's own tasks.
  void stop();

  // 0 open, 1 stop requested while tasks are pending, 2 stopped.
  std::uint8_t state() const;
  // Tasks queued or running.
  std::int32_t pending() const;

 private:
  void post_task(std::function<void()> task);

  std::shared_ptr<strand_detail::Core> core_;
};

}  // namespace kesto::com
