#pragma once
// Runs a private dlt-daemon on the loopback interface for a test, with a dlt-receive client
// storing everything the daemon forwards in a file. Both are stopped (SIGTERM, then SIGKILL)
// and the working directory is removed when the object goes away.
#include <sys/types.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace standin_test {

// Starts this test program afresh with `extra_env` added to the current environment and waits
// up to `timeout` for it to end. Returns its exit code; -1 when it could not start, was killed
// by a signal or had to be killed after the timeout.
int run_self(std::vector<std::string> const& extra_env, std::chrono::milliseconds timeout);

class Dlt_daemon_run {
 public:
  // Starts daemon and receiver in a fresh directory under /tmp. Returns null and sets `why`
  // when the daemon is not installed or does not start.
  static std::unique_ptr<Dlt_daemon_run> start(std::string& why);

  Dlt_daemon_run(Dlt_daemon_run const&) = delete;
  Dlt_daemon_run& operator=(Dlt_daemon_run const&) = delete;
  ~Dlt_daemon_run();

  // The directory of the daemon's FIFOs: applications find this daemon through DLT_PIPE_DIR.
  std::string const& ipc_dir() const noexcept { return ipc_dir_; }
  int port() const noexcept { return port_; }

  // What dlt-receive has stored so far, one line per message: "<header> [<payload as text>]",
  // the header holding ECU id, application id, context id and e.g. "log error".
  std::string received() const;
  // Waits until the received text contains `needle`; false after `timeout`.
  bool wait_for_received(std::string const& needle, std::chrono::milliseconds timeout) const;
  // The daemon's own log, for failure messages.
  std::string daemon_log() const;

 private:
  Dlt_daemon_run() = default;

  std::string dir_;
  std::string ipc_dir_;
  int port_{0};
  pid_t daemon_{-1};
  pid_t receiver_{-1};
};

}  // namespace standin_test
