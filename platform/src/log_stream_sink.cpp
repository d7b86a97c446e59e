// Sinks that write text lines: to standard error or appended to a file.
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <string>

#include "log_format.h"
#include "standin/log_control.h"

namespace standin::log {
namespace detail {
namespace {

// Shared by every writer to standard error; leaked so that it outlives static destruction.
std::mutex& stderr_mutex() {
  static std::mutex* const instance = new std::mutex;
  return *instance;
}

}  // namespace

std::string level_word(ara::log::LogLevel level) {
  switch (level) {
    case ara::log::LogLevel::kOff:
      return "OFF";
    case ara::log::LogLevel::kFatal:
      return "FATAL";
    case ara::log::LogLevel::kError:
      return "ERROR";
    case ara::log::LogLevel::kWarn:
      return "WARN";
    case ara::log::LogLevel::kInfo:
      return "INFO";
    case ara::log::LogLevel::kDebug:
      return "DEBUG";
    case ara::log::LogLevel::kVerbose:
      return "VERBOSE";
  }
  // A value that matches no case is written as its number, so an unknown level still yields a
  // readable word.
  return std::to_string(static_cast<unsigned>(level));
}

std::string format_line(ara::log::LogLevel level, std::string const& context_id, std::string const& text) {
  std::string line = level_word(level);
  // The 3 covers the two spaces and the final newline; each escaped line break adds one more
  // character, so the string may still grow past this.
  line.reserve(line.size() + context_id.size() + text.size() + 3);
  line += ' ';
  line += context_id;
  line += ' ';
  for (char c : text) {
    if (c == '\n') {
      line += "\\n";
    } else if (c == '\r') {
      line += "\\r";
    } else {
      line += c;
    }
  }
  line += '\n';
  return line;
}

bool write_all(int fd, std::string const& bytes) noexcept {
  char const* p = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    ssize_t const n = ::write(fd, p, left);
    if (n < 0) {
      // An interrupted write is retried with the same chunk; any other error gives up and leaves
      // whatever part was already written.
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  return true;
}

bool write_stderr_line(ara::log::LogLevel level, std::string const& context_id, std::string const& text) {
  auto const line = format_line(level, context_id, text);
  // The line is formatted before the lock is taken, so the shared mutex is held only for the write
  // itself.
  std::lock_guard<std::mutex> lock(stderr_mutex());
  return write_all(STDERR_FILENO, line);
}

}  // namespace detail

struct Stream_sink::Impl {
  int fd{-1};  // -1: standard error
  std::mutex mutex;
  std::atomic<int> first_error{0};

  void note_failure() noexcept {
    int expected = 0;
    // Only the first failure is kept, because the exchange succeeds only while the value is still
    // 0; an errno of 0 is recorded as EIO so that a failure is never reported as "none".
    first_error.compare_exchange_strong(expected, errno != 0 ? errno : EIO);
  }
};

Stream_sink::Stream_sink() : impl_(std::make_unique<Impl>()) {}

Stream_sink::Stream_sink(std::string const& path) : impl_(std::make_unique<Impl>()) {
  int const fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) {
    // errno is saved first, since building the message string may change it.
    int const err = errno;
    throw std::runtime_error("cannot open log file '" + path + "': " + std::strerror(err));
  }
  impl_->fd = fd;
}

Stream_sink::~Stream_sink() {
  // The standard error sink keeps fd at -1, so standard error itself is never closed.
  if (impl_->fd >= 0) ::close(impl_->fd);
}

void Stream_sink::write(ara::log::LogLevel level, std::string const& context_id, std::string const& text) {
  if (impl_->fd < 0) {
    // This uses the process-wide standard error mutex rather than the sink's own, so its lines
    // never interleave with the fallback writer's or with those of other standard error sinks.
    if (!detail::write_stderr_line(level, context_id, text)) impl_->note_failure();
    return;
  }
  // One write call per line on an append-mode descriptor, under the sink's lock: lines of
  // concurrent writers stay whole.
  auto const line = detail::format_line(level, context_id, text);
  std::lock_guard<std::mutex> lock(impl_->mutex);
  if (!detail::write_all(impl_->fd, line)) impl_->note_failure();
}

int Stream_sink::first_error() const noexcept { return impl_->first_error.load(); }

}  // namespace standin::log
