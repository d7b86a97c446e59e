#include "binding/strand.h"

#include <pthread.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>

namespace kesto::com {

namespace strand_detail {

using Task = std::function<void()>;
using Task_queue = std::deque<Task>;

struct Core {
  explicit Core(static_thread_pool* p) : pool(p) {}

  static_thread_pool* const pool;
  std::mutex mutex;
  std::uint8_t state{0};
  std::int32_t pending{0};
  std::condition_variable condition;
  // Written under the mutex by the runner; also read without it by running_in_this_thread.
  std::atomic<pthread_t> running_thread{pthread_t{}};
  Task_queue queue;
  // True while a runner drains the queue, so that a second caller of run() never runs a
  // task beside it.
  bool draining{false};

  bool on_running_thread() const noexcept {
    return pthread_equal(running_thread.load(), pthread_self()) != 0;
  }

  // Runs the queued tasks one after the other until none is pending.
  void run() {
    std::unique_lock<std::mutex> lock(mutex);
    if (draining || queue.empty()) return;
    draining = true;
    running_thread.store(pthread_self());
    for (;;) {
      Task task = std::move(queue.front());
      queue.pop_front();
      lock.unlock();
      try {
        task();
      } catch (...) {
        // A failing task counts as done; it must neither end the pool thread nor leave the
        // strand pending forever.
      }
      // Destroyed outside the lock: the task may hold the last reference to the strand.
      task = nullptr;
      lock.lock();
      if (--pending <= 0 || queue.empty()) break;
    }
    pending = 0;
    if (state == 1) state = 2;
    draining = false;
    running_thread.store(pthread_t{});
    condition.notify_all();
  }

  // The pool dropped the runner without running it: the queued tasks can never run. They
  // are destroyed unrun and the strand counts as stopped, so no stop waits for them.
  void abandon() noexcept {
    Task_queue dropped;
    try {
      std::lock_guard<std::mutex> lock(mutex);
      dropped.swap(queue);
      pending = 0;
      state = 2;
      condition.notify_all();
    } catch (...) {
      // The lock could not be taken; nothing more can be done here.
    }
  }
};

namespace {

// Owned by the runner posted to the pool. A runner that the pool destroys without running
// it (the pool has stopped) still holds the core here and abandons it.
struct Runner_token {
  explicit Runner_token(std::shared_ptr<Core> c) : core(std::move(c)) {}
  Runner_token(Runner_token const&) = delete;
  Runner_token& operator=(Runner_token const&) = delete;
  ~Runner_token() {
    if (core) core->abandon();
  }

  std::shared_ptr<Core> core;
};

}  // namespace

}  // namespace strand_detail

using strand_detail::Core;
using strand_detail::Runner_token;
using strand_detail::Task;
using strand_detail::Task_queue;

Strand::Strand(kesto::com::static_thread_pool* pool) : core_(std::make_shared<Core>(pool)) {}

Strand::~Strand() {
  Task_queue discarded;
  {
    std::unique_lock<std::mutex> lock(core_->mutex);
    core_->state = 2;
    if (!core_->on_running_thread()) {
      core_->condition.wait(lock, [this] { return core_->pending == 0; });
    }
    // On the strand's own thread the calling task stays counted; the runner ends it.
    discarded.swap(core_->queue);
    core_->pending -= static_cast<std::int32_t>(discarded.size());
    if (core_->pending <= 0) {
      core_->pending = 0;
      core_->condition.notify_all();
    }
  }
  // `discarded` goes here, outside the lock: the queued tasks are destroyed unrun.
}

void Strand::post_task(std::function<void()> task) {
  // Declared before the lock is taken so that each is destroyed after it is released: a
  // dropped task, a refused runner or the last reference to the runner's token may run
  // arbitrary code (or take the strand's lock) in its destructor.
  std::shared_ptr<Runner_token> token;
  Task runner;
  Task_queue dropped;
  std::unique_lock<std::mutex> lock(core_->mutex);
  if (core_->state == 2) return;  // dropped: `task` is destroyed unrun after the unlock
  core_->queue.push_back(std::move(task));
  if (++core_->pending != 1) return;  // a runner is already posted or running

  // The strand was idle: post one runner to the pool, still under the strand's lock (the
  // pool's lock is only ever taken inside it).
  bool accepted = false;
  try {
    token = std::make_shared<Runner_token>(core_);
    runner = [token] {
      std::shared_ptr<Core> core = std::move(token->core);
      if (core) core->run();
    };
    accepted = core_->pool->post(std::move(runner));
  } catch (...) {
    // Not queued: take the task back so that the strand is idle again, then report.
    if (token) token->core.reset();
    task = std::move(core_->queue.back());
    core_->queue.pop_back();
    core_->pending = 0;
    lock.unlock();
    throw;
  }
  if (!accepted) {
    // The pool has stopped: nothing queued here can ever run.
    token->core.reset();
    dropped.swap(core_->queue);
    core_->pending = 0;
    core_->state = 2;
    core_->condition.notify_all();
  }
  lock.unlock();
}

void Strand::run() {
  std::shared_ptr<Core> core = core_;
  core->run();
}

bool Strand::running_in_this_thread() const { return core_->on_running_thread(); }

void Strand::stop() {
  std::unique_lock<std::mutex> lock(core_->mutex);
  if (core_->state == 0) core_->state = core_->pending == 0 ? 2 : 1;
  // Asked through the dispatcher interface: a task of this strand must not wait for itself.
  Task_dispatcher const& dispatcher = *this;
  if (!dispatcher.running_in_this_thread()) {
    core_->condition.wait(lock, [this] { return core_->state == 2 && core_->pending == 0; });
  }
}

std::uint8_t Strand::state() const {
  std::lock_guard<std::mutex> lock(core_->mutex);
  return core_->state;
}

std::int32_t Strand::pending() const {
  std::lock_guard<std::mutex> lock(core_->mutex);
  return core_->pending;
}

}  // namespace kesto::com
