// Deadline_guard: one watcher thread shared by every guard of the process.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "kesto/com/static_thread_pool.h"
#include "runtime_internal.h"

namespace standin::detail {
namespace {

enum class Watch_phase { armed, firing, over };

struct Watch_state {
  Clock::time_point start;
  Clock::time_point due;
  std::function<void(unsigned long)> on_expiry;
  Watch_phase phase{Watch_phase::armed};  // guarded by the watcher's mutex
  std::thread::id firing_thread;
};

class Deadline_watcher {
 public:
  static Deadline_watcher& instance() {
    static Deadline_watcher* const watcher = [] {
      auto* made = new Deadline_watcher;
      created_.store(made);
      return made;
    }();
    return *watcher;
  }
  static Deadline_watcher* created() noexcept { return created_.load(); }

  void arm(std::shared_ptr<Watch_state> const& watch) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (stopped_) {
        watch->phase = Watch_phase::over;  // the process is ending: nothing is watched any more
        return;
      }
      armed_.emplace(watch->due, watch);
    }
    wake_.notify_all();
  }

  // Ends the watch; waits for an expiry that runs right now on the watcher thread, unless the
  // caller is that expiry itself.
  void disarm(Watch_state& watch) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (watch.phase == Watch_phase::armed) {
      auto range = armed_.equal_range(watch.due);
      for (auto it = range.first; it != range.second; ++it) {
        if (it->second.get() == &watch) {
          armed_.erase(it);
          break;
        }
      }
      watch.phase = Watch_phase::over;
      return;
    }
    if (watch.phase == Watch_phase::firing && watch.firing_thread != std::this_thread::get_id()) {
      done_.wait(lock, [&] { return watch.phase == Watch_phase::over; });
    }
  }

  void shutdown() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stopped_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
  }

 private:
  Deadline_watcher() : thread_([this] { work(); }) {}

  void work() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!stopped_) {
      if (armed_.empty()) {
        wake_.wait(lock);
        continue;
      }
      auto first = armed_.begin();
      auto const now = Clock::now();
      if (first->first > now) {
        // A copy: the entry may be disarmed while the watcher waits.
        Clock::time_point const due = first->first;
        wake_.wait_until(lock, due);
        continue;
      }
      std::shared_ptr<Watch_state> watch = std::move(first->second);
      armed_.erase(first);
      watch->phase = Watch_phase::firing;
      watch->firing_thread = std::this_thread::get_id();
      lock.unlock();
      auto const elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(now - watch->start).count();
      try {
        watch->on_expiry(static_cast<unsigned long>(elapsed));
      } catch (...) {
      }
      // The guard waits for `over` and does not touch the function meanwhile; destroying it here
      // means it is gone by the time the guard's destructor returns.
      watch->on_expiry = nullptr;
      lock.lock();
      watch->phase = Watch_phase::over;
      done_.notify_all();
      lock.unlock();
      watch.reset();
      lock.lock();
    }
  }

  static std::atomic<Deadline_watcher*> created_;

  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable done_;
  std::multimap<Clock::time_point, std::shared_ptr<Watch_state>> armed_;
  bool stopped_{false};
  std::thread thread_;  // last: started once the fields above exist
};

std::atomic<Deadline_watcher*> Deadline_watcher::created_{nullptr};

}  // namespace

void stop_deadline_watcher() {
  if (auto* watcher = Deadline_watcher::created()) {
    run_bounded([watcher] { watcher->shutdown(); }, std::chrono::milliseconds(3000));
  }
}

}  // namespace standin::detail

namespace kesto::com {

struct Deadline_guard::Watch : standin::detail::Watch_state {};

Deadline_guard::Deadline_guard(unsigned long const& deadline_ms, std::function<void(unsigned long)> on_expiry)
    : watch_(std::make_shared<Watch>()) {
  watch_->start = standin::detail::Clock::now();
  // Deadlines beyond about a century are treated as "never" rather than overflowing the clock.
  constexpr unsigned long longest = 100ul * 365 * 24 * 3600 * 1000;
  watch_->due = watch_->start + std::chrono::milliseconds(static_cast<std::int64_t>(std::min(deadline_ms, longest)));
  watch_->on_expiry = std::move(on_expiry);
  if (!watch_->on_expiry) {
    watch_->phase = standin::detail::Watch_phase::over;
    return;
  }
  standin::detail::Deadline_watcher::instance().arm(watch_);
}

Deadline_guard::~Deadline_guard() {
  if (auto* watcher = standin::detail::Deadline_watcher::created()) watcher->disarm(*watch_);
}

}  // namespace kesto::com
