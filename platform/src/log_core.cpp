// The ara::log front end of the platform stand-in: loggers, message streams, the process-wide
// threshold and the list of sinks every written message goes to.
//
// Every piece of process-wide state here is either a constant-initialised atomic or an
// intentionally leaked heap object, so that logging keeps working while static objects are
// being destroyed at process exit.
#include <atomic>
#include <exception>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "ara/log/logger.h"
#include "log_format.h"
#include "standin/log_control.h"

namespace standin::log {
namespace {

std::atomic<std::uint8_t> g_threshold{static_cast<std::uint8_t>(ara::log::LogLevel::kWarn)};

struct Sink_registry {
  std::mutex mutex;
  std::vector<std::shared_ptr<Sink>> sinks;
};

Sink_registry& registry() {
  static Sink_registry* const instance = new Sink_registry;  // leaked on purpose, see above
  return *instance;
}

// Replaces the whole sink list and returns the previous one; the caller releases the old sinks
// outside the lock, since destroying a sink may take a while (a DLT sink joins its writer).
std::vector<std::shared_ptr<Sink>> exchange_sinks(std::vector<std::shared_ptr<Sink>> next) {
  auto& r = registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  r.sinks.swap(next);
  return next;
}

}  // namespace

Sink::~Sink() = default;

void set_threshold(ara::log::LogLevel level) noexcept {
  g_threshold.store(static_cast<std::uint8_t>(level), std::memory_order_relaxed);
}

ara::log::LogLevel threshold() noexcept {
  return static_cast<ara::log::LogLevel>(g_threshold.load(std::memory_order_relaxed));
}

void add_sink(std::shared_ptr<Sink> sink) {
  if (!sink) return;
  auto& r = registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  r.sinks.push_back(std::move(sink));
}

void clear_sinks() {
  auto old = exchange_sinks({});
  old.clear();
}

std::vector<std::shared_ptr<Sink>> sinks() {
  auto& r = registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  return r.sinks;
}

Scoped_capture::Scoped_capture(ara::log::LogLevel level)
    : sink_(std::make_shared<Capture_sink>()), previous_threshold_(threshold()) {
  previous_sinks_ = exchange_sinks({sink_});
  set_threshold(level);
}

Scoped_capture::~Scoped_capture() {
  set_threshold(previous_threshold_);
  auto ours = exchange_sinks(std::move(previous_sinks_));
  ours.clear();
}

void Capture_sink::write(ara::log::LogLevel level, std::string const& context_id, std::string const& text) {
  std::lock_guard<std::mutex> lock(mutex_);
  lines_.push_back(Line{level, context_id, text});
}

std::vector<Capture_sink::Line> Capture_sink::lines() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return lines_;
}

std::vector<std::string> Capture_sink::texts() const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<std::string> out;
  out.reserve(lines_.size());
  for (auto const& line : lines_) out.push_back(line.text);
  return out;
}

void Capture_sink::clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  lines_.clear();
}

}  // namespace standin::log

namespace ara::log {

Logger::Logger(std::string context_id, std::string description)
    : context_id_(std::move(context_id)), description_(std::move(description)) {}

bool Logger::IsLogEnabled(LogLevel level) const noexcept {
  return level != LogLevel::kOff && level <= standin::log::threshold();
}

LogStream::LogStream(LogLevel level, Logger const& logger) : level_(level), logger_(logger) {}

LogStream& LogStream::operator<<(char const* text) {
  if (text != nullptr && logger_.IsLogEnabled(level_)) text_ += text;
  return *this;
}

LogStream::~LogStream() {
  try {
    if (!logger_.IsLogEnabled(level_)) return;
    auto const targets = standin::log::sinks();
    if (targets.empty()) {
      standin::log::detail::write_stderr_line(level_, logger_.context_id(), text_);
      return;
    }
    for (auto const& sink : targets) {
      // One failing sink must not keep the message from the others.
      try {
        sink->write(level_, logger_.context_id(), text_);
      } catch (...) {
      }
    }
  } catch (...) {
    // A message that cannot be delivered (e.g. no memory for the sink list) is dropped.
  }
}

}  // namespace ara::log
