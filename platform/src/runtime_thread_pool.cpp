// Worker pool of the runtime and the process-wide pool factory.
#include <map>
#include <memory>
#include <mutex>
#include <utility>

#include "kesto/com/runtime/component_singleton.h"
#include "kesto/com/static_thread_pool.h"
#include "runtime_internal.h"

namespace kesto::com {

static_thread_pool::static_thread_pool(std::size_t threads) {
  try {
    workers_.reserve(threads);
    for (std::size_t i = 0; i < threads; ++i) workers_.emplace_back([this] { work(); });
  } catch (...) {
    stop();
    throw;
  }
}

static_thread_pool::~static_thread_pool() { stop(); }

bool static_thread_pool::post(std::function<void()>&& task) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (stopped_) return false;  // `task` stays with the caller, untouched
    queue_.push_back(std::move(task));
    ++outstanding_;
  }
  wake_.notify_one();
  return true;
}

void static_thread_pool::sub_outstanding_work() noexcept {
  std::lock_guard<std::mutex> lock(mutex_);
  if (outstanding_ > 0) --outstanding_;
  if (outstanding_ == 0) idle_.notify_all();
}

void static_thread_pool::stop() {
  std::deque<std::function<void()>> dropped;
  std::vector<std::thread> workers;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopped_ = true;
    dropped.swap(queue_);
    outstanding_ -= dropped.size();
    workers.swap(workers_);
    if (outstanding_ == 0) idle_.notify_all();
  }
  wake_.notify_all();
  // Queued tasks are destroyed unrun here, without the lock: their destructors may take locks
  // of their own (a strand's, for example) or post again (and be refused).
  dropped.clear();
  for (auto& worker : workers) {
    if (worker.get_id() == std::this_thread::get_id()) {
      worker.detach();  // stop() called by a task: the worker leaves its loop when the task returns
    } else {
      worker.join();
    }
  }
}

bool static_thread_pool::stopped() const noexcept {
  std::lock_guard<std::mutex> lock(mutex_);
  return stopped_;
}

void static_thread_pool::wait_idle() {
  std::unique_lock<std::mutex> lock(mutex_);
  idle_.wait(lock, [&] { return outstanding_ == 0; });
}

bool static_thread_pool::wait_idle_for(std::chrono::milliseconds timeout) {
  std::unique_lock<std::mutex> lock(mutex_);
  return idle_.wait_for(lock, timeout, [&] { return outstanding_ == 0; });
}

void static_thread_pool::work() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    wake_.wait(lock, [&] { return stopped_ || !queue_.empty(); });
    if (stopped_) return;
    std::function<void()> task = std::move(queue_.front());
    queue_.pop_front();
    lock.unlock();
    try {
      task();
    } catch (...) {
      // A task's failure is its own; the worker goes on with the next one.
    }
    task = nullptr;
    sub_outstanding_work();
    lock.lock();
  }
}

Thread_pool_factory::~Thread_pool_factory() = default;

}  // namespace kesto::com

namespace standin::detail {
namespace {

// Pools by number, each with two workers, created on first request and never deleted.
class Pool_factory final : public kesto::com::Thread_pool_factory {
 public:
  kesto::com::static_thread_pool& get_thread_pool(unsigned id) override {
    std::lock_guard<std::mutex> lock(mutex_);
    auto& pool = pools_[id];
    if (!pool) pool = new kesto::com::static_thread_pool(2);
    return *pool;
  }

  std::vector<kesto::com::static_thread_pool*> pools() const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<kesto::com::static_thread_pool*> all;
    for (auto const& entry : pools_) all.push_back(entry.second);
    return all;
  }

 private:
  mutable std::mutex mutex_;
  std::map<unsigned, kesto::com::static_thread_pool*> pools_;
};

std::atomic<std::shared_ptr<Pool_factory>*> created_factory{nullptr};

std::shared_ptr<Pool_factory> const& factory() {
  static auto* const instance = [] {
    auto* made = new std::shared_ptr<Pool_factory>(std::make_shared<Pool_factory>());
    created_factory.store(made);
    return made;
  }();
  return *instance;
}

}  // namespace

void stop_thread_pools() {
  auto* made = created_factory.load();
  if (!made) return;
  for (auto* pool : (*made)->pools()) {
    run_bounded([pool] { pool->stop(); }, std::chrono::milliseconds(3000));
  }
}

}  // namespace standin::detail

namespace kesto::com::runtime {

std::shared_ptr<Thread_pool_factory> Component_singleton::get_thread_pool_factory() {
  return standin::detail::factory();
}

}  // namespace kesto::com::runtime
