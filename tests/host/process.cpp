/*
 * Starts a child with posix_spawn, connects its standard input, output and error to three pipes,
 * and polls them until both output pipes reach end of file or the deadline passes. Input is
 * written in non-blocking chunks as the pipe accepts it while output is being read, so a child
 * that fills its output before reading its input cannot stall the parent. Afterwards the child is
 * reaped, being killed first if it ran out of time, and its exit code or signal becomes one status
 * number.
 */
#include "process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "support/launcher.h"

extern char** environ;

namespace diag_host_test {

namespace {

// Owns both ends of one pipe, where an end of -1 is closed; close_end keeps closing idempotent,
// and the polling loop tests for -1. O_CLOEXEC keeps these ends out of the child, which only
// receives the copies that the spawn actions place on 0, 1 and 2.
struct Pipe {
  int fd[2]{-1, -1};
  Pipe() {
    if (pipe2(fd, O_CLOEXEC) != 0) throw std::runtime_error(std::string("pipe2: ") + std::strerror(errno));
  }
  ~Pipe() {
    close_end(0);
    close_end(1);
  }
  void close_end(int i) {
    if (fd[i] >= 0) ::close(fd[i]);
    fd[i] = -1;
  }
};

}  // namespace

namespace {

Process_result run_command(std::vector<std::string> const& command, std::string const& input,
                           std::chrono::milliseconds timeout);

}  // namespace

Process_result run_process(std::vector<std::string> const& argv, std::string const& input,
                           std::chrono::milliseconds timeout) {
  return run_command(diag_test::launched(argv), input, timeout);
}

Process_result run_shell(std::string const& script, std::vector<std::string> const& target) {
  // With sh -c, the word after the script becomes $0, so "sh" fills that slot and the launched
  // target words arrive as $1 onward, which the script reads as "$@".
  std::vector<std::string> command{"/bin/sh", "-c", script, "sh"};
  for (auto const& word : diag_test::launched(target)) command.push_back(word);
  return run_command(command, {}, std::chrono::seconds(60));
}

namespace {

Process_result run_command(std::vector<std::string> const& command, std::string const& input,
                           std::chrono::milliseconds timeout) {
  Pipe in;
  Pipe out;
  Pipe err;

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in.fd[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out.fd[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err.fd[1], 2);

  std::vector<char*> args;
  for (auto const& a : command) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);

  pid_t pid = -1;
  // posix_spawn does not search PATH, so command[0] must be a path. It returns an error number
  // instead of setting errno, hence strerror(spawned).
  int const spawned = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) throw std::runtime_error(std::string("posix_spawn: ") + std::strerror(spawned));

  // The parent must close the child's ends; otherwise its own open write ends would stop out and
  // err from ever reaching end of file, and the loop would run until the deadline.
  in.close_end(0);
  out.close_end(1);
  err.close_end(1);
  // Non-blocking writes: a child that does not read its input must not block the test.
  fcntl(in.fd[1], F_SETFL, fcntl(in.fd[1], F_GETFL) | O_NONBLOCK);
  std::size_t written = 0;
  // With no input, the child sees end of file at once.
  if (input.empty()) in.close_end(1);

  Process_result result;
  auto const deadline = std::chrono::steady_clock::now() + timeout;
  while (out.fd[0] >= 0 || err.fd[0] >= 0) {
    auto const left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      result.timed_out = true;
      break;
    }
    pollfd fds[3];
    nfds_t count = 0;
    int out_index = -1, err_index = -1, in_index = -1;
    if (out.fd[0] >= 0) {
      out_index = static_cast<int>(count);
      fds[count++] = {out.fd[0], POLLIN, 0};
    }
    if (err.fd[0] >= 0) {
      err_index = static_cast<int>(count);
      fds[count++] = {err.fd[0], POLLIN, 0};
    }
    if (in.fd[1] >= 0) {
      in_index = static_cast<int>(count);
      fds[count++] = {in.fd[1], POLLOUT, 0};
    }
    // The wait is capped at one second and recomputed from the deadline on every pass.
    int const ready = ::poll(fds, count, static_cast<int>(std::min<long long>(left.count(), 1000)));
    if (ready < 0 && errno != EINTR) break;
    if (ready <= 0) continue;
    // Reads at most one 4096-byte buffer per ready pipe per pass. End of file or a hard error
    // closes the read end, and once both outputs are closed the loop ends.
    auto drain = [](int index, pollfd const* all, Pipe& pipe, std::string& sink) {
      if (index < 0 || all[index].revents == 0) return;
      char buffer[4096];
      ssize_t const n = ::read(pipe.fd[0], buffer, sizeof buffer);
      if (n > 0) {
        sink.append(buffer, static_cast<std::size_t>(n));
      } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
        pipe.close_end(0);
      }
    };
    drain(out_index, fds, out, result.out);
    drain(err_index, fds, err, result.err);
    if (in_index >= 0 && fds[in_index].revents != 0) {
      // POLLERR or POLLHUP means the child closed its input, so the rest is abandoned. Partial
      // writes advance written until the whole input is sent.
      if (fds[in_index].revents & (POLLERR | POLLHUP)) {
        in.close_end(1);
      } else {
        ssize_t const n = ::write(in.fd[1], input.data() + written, input.size() - written);
        if (n > 0) written += static_cast<std::size_t>(n);
        if (n < 0 && errno != EAGAIN && errno != EINTR) in.close_end(1);
        if (written == input.size()) in.close_end(1);
      }
    }
  }

  if (result.timed_out) ::kill(pid, SIGKILL);
  int status = 0;
  for (;;) {
    // A timed-out child is killed and then waited for with blocking waitpid. Otherwise the child
    // is checked every 2 ms until the deadline, and setting timed_out makes the next waitpid
    // block.
    pid_t const done = ::waitpid(pid, &status, result.timed_out ? 0 : WNOHANG);
    if (done == pid) break;
    if (done < 0 && errno != EINTR) break;
    if (done == 0 && std::chrono::steady_clock::now() >= deadline) {
      // Output closed but the child lingers past the deadline.
      result.timed_out = true;
      ::kill(pid, SIGKILL);
      continue;
    }
    if (done == 0) ::usleep(2000);
  }
  if (WIFEXITED(status)) result.exit_status = WEXITSTATUS(status);
  // A death by signal maps to 128 plus the signal number; for example, SIGKILL (9) gives 137.
  if (WIFSIGNALED(status)) result.exit_status = 128 + WTERMSIG(status);
  return result;
}

}  // namespace

// A newline ends a line and is dropped, and text after the last newline forms a final line. So
// "a\nb" and "a\nb\n" both give {"a", "b"}, "a\n\n" gives {"a", ""}, and "" gives no lines.
std::vector<std::string> lines_of(std::string const& text) {
  std::vector<std::string> lines;
  std::string line;
  for (char const c : text) {
    if (c == '\n') {
      lines.push_back(line);
      line.clear();
    } else {
      line += c;
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

}  // namespace diag_host_test
