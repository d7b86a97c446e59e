// The DLT sink: hands messages to a dlt-daemon through libdlt.
//
// The caller's thread only appends the message to a bounded queue; a writer thread per sink
// passes it on to libdlt. When the queue is full (a burst, or libdlt stalls) messages are
// dropped and counted, and the count is reported in the log once there is room again, so a
// request is never held up by logging.
//
// libdlt keeps one registered application per process. The first sink registers it and the
// last one to go unregisters it and releases libdlt, so a later sink starts afresh (and reads
// libdlt's environment, e.g. DLT_PIPE_DIR, again). Each sink registers its own context.
//
// libdlt's message buffer holds 1390 bytes unless DLT_LOG_MSG_BUF_LEN says otherwise, and a
// longer text is cut. Incident records of long values run to many kilobytes, so the sink asks
// for the largest message DLT can carry, 65535 bytes, unless the user set the variable.
//
// At process exit libdlt tries to hand still-buffered messages to the daemon for a while; that
// time is bounded here so that a short-lived program without a daemon does not hang at exit.
// Sinks still installed at exit have their writers stopped by an exit handler that runs before
// libdlt's own.
#include <dlt/dlt.h>

#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "standin/log_control.h"

namespace standin::log {
namespace {

constexpr std::size_t kQueue_capacity = 4096;              // messages waiting for the writer
constexpr std::uint32_t kResend_timeout_at_exit_ms = 200;  // libdlt's flush attempts at exit
constexpr char kMessage_buffer_variable[] = "DLT_LOG_MSG_BUF_LEN";
constexpr char kMessage_buffer_default[] = "65535";  // the largest message the DLT protocol carries

struct Queued {
  DltLogLevelType level;
  std::string text;
};

bool valid_id(std::string const& id) {
  if (id.empty() || id.size() > 4) return false;
  for (char c : id) {
    if (c <= ' ' || c > '~') return false;
  }
  return true;
}

// One sink's queue, writer thread and DLT context.
struct Writer {
  DltContext context{};
  std::string context_id;

  std::mutex mutex;
  std::condition_variable wake;
  std::deque<Queued> queue;
  std::uint64_t dropped{0};
  bool stopping{false};
  std::thread writer;

  void push(DltLogLevelType level, std::string const& text) {
    {
      std::lock_guard<std::mutex> lock(mutex);
      if (stopping || queue.size() >= kQueue_capacity) {
        ++dropped;
        return;
      }
      queue.push_back(Queued{level, text});
    }
    wake.notify_one();
  }

  void send(DltLogLevelType level, char const* text) {
    DltContextData data;
    if (dlt_user_log_write_start(&context, &data, level) <= 0) return;  // filtered or failed
    // libdlt truncates a text longer than its message buffer (65535 bytes unless the user chose
    // less) and still sends the message.
    dlt_user_log_write_utf8_string(&data, text);
    dlt_user_log_write_finish(&data);
  }

  void run() {
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
      wake.wait(lock, [this] { return stopping || !queue.empty(); });
      if (queue.empty()) return;  // stopping, and everything queued has been sent
      std::deque<Queued> batch;
      batch.swap(queue);
      std::uint64_t const lost = dropped;
      dropped = 0;
      lock.unlock();
      if (lost > 0) {
        auto const note = std::to_string(lost) + " log messages dropped: DLT sink queue full";
        send(DLT_LOG_WARN, note.c_str());
      }
      for (auto const& item : batch) send(item.level, item.text.c_str());
      lock.lock();
    }
  }

  // Called with the process registration lock held, so that two callers never join at once.
  void stop_writer() {
    {
      std::lock_guard<std::mutex> lock(mutex);
      stopping = true;
    }
    wake.notify_one();
    if (writer.joinable() && writer.get_id() != std::this_thread::get_id()) writer.join();
  }
};

// libdlt's per-process registration, shared by all sinks. Leaked on purpose: sinks may be
// destroyed during static destruction.
struct Dlt_process {
  std::mutex mutex;
  std::string application_id;  // registered while `live` is not empty
  std::set<std::string> context_ids;
  std::vector<Writer*> live;
  bool exiting{false};  // set once the exit handler has run; libdlt is then left alone
};

Dlt_process& process() {
  static Dlt_process* const instance = new Dlt_process;
  return *instance;
}

void stop_writers_at_exit() {
  auto& p = process();
  std::lock_guard<std::mutex> lock(p.mutex);
  p.exiting = true;
  // Each writer first sends what is queued; libdlt's exit handler then flushes it to the
  // daemon within its bounded time.
  for (auto* writer : p.live) writer->stop_writer();
}

DltLogLevelType dlt_level(ara::log::LogLevel level) {
  switch (level) {
    case ara::log::LogLevel::kFatal:
      return DLT_LOG_FATAL;
    case ara::log::LogLevel::kError:
      return DLT_LOG_ERROR;
    case ara::log::LogLevel::kWarn:
      return DLT_LOG_WARN;
    case ara::log::LogLevel::kInfo:
      return DLT_LOG_INFO;
    case ara::log::LogLevel::kDebug:
      return DLT_LOG_DEBUG;
    case ara::log::LogLevel::kVerbose:
      return DLT_LOG_VERBOSE;
    case ara::log::LogLevel::kOff:
      break;
  }
  return DLT_LOG_OFF;
}

}  // namespace

struct Dlt_sink::Impl : Writer {};

Dlt_sink::Dlt_sink(std::string const& application_id, std::string const& context_id) : impl_(std::make_unique<Impl>()) {
  if (!valid_id(application_id)) {
    throw std::invalid_argument("DLT application id must be 1 to 4 printable characters: '" + application_id + "'");
  }
  if (!valid_id(context_id)) {
    throw std::invalid_argument("DLT context id must be 1 to 4 printable characters: '" + context_id + "'");
  }
  impl_->context_id = context_id;

  auto& p = process();
  std::lock_guard<std::mutex> lock(p.mutex);
  if (p.exiting) throw std::runtime_error("DLT sink created during process exit");
  bool const first = p.live.empty();
  if (!first && application_id != p.application_id) {
    throw std::invalid_argument("DLT application '" + p.application_id +
                                "' is already registered in this process; cannot register '" + application_id + "'");
  }
  if (p.context_ids.count(context_id) != 0) {
    throw std::invalid_argument("DLT context '" + context_id + "' is already registered in this process");
  }
  if (first) {
    // libdlt's own status messages go to standard error, never into a program's output.
    dlt_log_init(DLT_LOG_TO_STDERR);
    // libdlt reads its message buffer size from the environment when the application
    // registers; a value the user set is kept.
    ::setenv(kMessage_buffer_variable, kMessage_buffer_default, 0);
    if (dlt_register_app(application_id.c_str(), "platform log") < DLT_RETURN_OK) {
      dlt_free();
      throw std::runtime_error("cannot register DLT application '" + application_id + "'");
    }
    dlt_set_resend_timeout_atexit(kResend_timeout_at_exit_ms);
    // Installed after each initialisation of libdlt, which installs libdlt's own exit handler,
    // so that ours runs before it. Running it more than once does no harm.
    std::atexit(stop_writers_at_exit);
    p.application_id = application_id;
  }
  // The level filter is ara::log's threshold; DLT is asked to pass every level it receives.
  if (dlt_register_context_ll_ts(&impl_->context, context_id.c_str(), "platform log context", DLT_LOG_VERBOSE,
                                 DLT_TRACE_STATUS_OFF) < DLT_RETURN_OK) {
    if (first) {
      dlt_unregister_app();
      dlt_free();
    }
    throw std::runtime_error("cannot register DLT context '" + context_id + "'");
  }
  try {
    impl_->writer = std::thread([impl = impl_.get()] { impl->run(); });
  } catch (...) {
    dlt_unregister_context(&impl_->context);
    if (first) {
      dlt_unregister_app();
      dlt_free();
    }
    throw;
  }
  p.context_ids.insert(context_id);
  p.live.push_back(impl_.get());
}

Dlt_sink::~Dlt_sink() {
  auto& p = process();
  std::lock_guard<std::mutex> lock(p.mutex);
  impl_->stop_writer();
  for (auto it = p.live.begin(); it != p.live.end(); ++it) {
    if (*it == impl_.get()) {
      p.live.erase(it);
      break;
    }
  }
  p.context_ids.erase(impl_->context_id);
  if (p.exiting) return;  // libdlt's exit handler cleans up after itself
  dlt_unregister_context(&impl_->context);
  if (p.live.empty()) {
    dlt_unregister_app_flush_buffered_logs();
    dlt_free();
    p.application_id.clear();
  }
}

void Dlt_sink::write(ara::log::LogLevel level, std::string const& /*context_id*/, std::string const& text) {
  auto const mapped = dlt_level(level);
  if (mapped == DLT_LOG_OFF) return;
  impl_->push(mapped, text);
}

}  // namespace standin::log
