#include "platform/log_dlt_daemon.h"

#include <arpa/inet.h>
#include <dlt/dlt_common.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "support/launcher.h"

extern char** environ;

namespace standin_test {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

std::string find_program(std::string const& name) {
  char const* path = std::getenv("PATH");
  std::string dirs = path != nullptr && *path != '\0' ? path : "/usr/local/bin:/usr/bin:/bin";
  dirs += ":/usr/sbin:/sbin";
  std::istringstream in(dirs);
  std::string dir;
  while (std::getline(in, dir, ':')) {
    if (dir.empty()) continue;
    auto const candidate = dir + "/" + name;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return {};
}

std::string read_file(std::string const& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Starts `argv` with standard output and error going to `output`; -1 on failure. The child is
// killed by the kernel if this thread ends first, so that a crashing test leaves no daemon behind.
pid_t spawn(std::vector<std::string> const& argv, std::string const& output) {
  std::vector<char*> args;
  for (auto const& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t const parent = ::getpid();
  pid_t const pid = ::fork();
  if (pid != 0) return pid;  // the parent, or -1 when fork failed
  // In the child only async-signal-safe calls until exec.
  if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || ::getppid() != parent) ::_exit(127);
  int const in = ::open("/dev/null", O_RDONLY);
  int const out = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (in < 0 || out < 0 || ::dup2(in, 0) < 0 || ::dup2(out, 1) < 0 || ::dup2(out, 2) < 0) ::_exit(127);
  ::execve(args[0], args.data(), environ);
  ::_exit(127);
}

// True while the child runs; reaps it (and sets `pid` to -1) once it has ended.
bool running(pid_t& pid) {
  if (pid <= 0) return false;
  int status = 0;
  pid_t const r = ::waitpid(pid, &status, WNOHANG);
  if (r == 0) return true;
  pid = -1;
  return false;
}

// SIGTERM, up to one second to end, then SIGKILL.
void stop(pid_t& pid) {
  if (pid <= 0) return;
  ::kill(pid, SIGTERM);
  auto const deadline = Clock::now() + 1s;
  while (Clock::now() < deadline) {
    if (!running(pid)) return;
    std::this_thread::sleep_for(10ms);
  }
  ::kill(pid, SIGKILL);
  int status = 0;
  ::waitpid(pid, &status, 0);
  pid = -1;
}

// A loopback address usable for the daemon's TCP port: IPv6 where the host has it (the daemon
// is built for IPv6 and only binds to IPv6 addresses), else any address with IPv4 loopback.
struct Endpoint {
  bool ipv6{true};
  int port{0};
};

bool free_port(Endpoint& ep) {
  for (bool v6 : {true, false}) {
    int const fd = ::socket(v6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) continue;
    sockaddr_storage ss{};
    socklen_t len = 0;
    if (v6) {
      auto* a = reinterpret_cast<sockaddr_in6*>(&ss);
      a->sin6_family = AF_INET6;
      a->sin6_addr = in6addr_loopback;
      len = sizeof(*a);
    } else {
      auto* a = reinterpret_cast<sockaddr_in*>(&ss);
      a->sin_family = AF_INET;
      a->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      len = sizeof(*a);
    }
    bool ok = ::bind(fd, reinterpret_cast<sockaddr*>(&ss), len) == 0 &&
              ::getsockname(fd, reinterpret_cast<sockaddr*>(&ss), &len) == 0;
    if (ok) {
      ep.ipv6 = v6;
      ep.port =
          ntohs(v6 ? reinterpret_cast<sockaddr_in6*>(&ss)->sin6_port : reinterpret_cast<sockaddr_in*>(&ss)->sin_port);
    }
    ::close(fd);
    if (ok) return true;
  }
  return false;
}

bool can_connect(Endpoint const& ep) {
  int const fd = ::socket(ep.ipv6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  sockaddr_storage ss{};
  socklen_t len = 0;
  if (ep.ipv6) {
    auto* a = reinterpret_cast<sockaddr_in6*>(&ss);
    a->sin6_family = AF_INET6;
    a->sin6_addr = in6addr_loopback;
    a->sin6_port = htons(static_cast<std::uint16_t>(ep.port));
    len = sizeof(*a);
  } else {
    auto* a = reinterpret_cast<sockaddr_in*>(&ss);
    a->sin_family = AF_INET;
    a->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a->sin_port = htons(static_cast<std::uint16_t>(ep.port));
    len = sizeof(*a);
  }
  bool const ok = ::connect(fd, reinterpret_cast<sockaddr*>(&ss), len) == 0;
  ::close(fd);
  return ok;
}

}  // namespace

int run_self(std::vector<std::string> const& extra_env, std::chrono::milliseconds timeout) {
  std::vector<std::string> env_strings(extra_env);
  for (char** e = environ; *e != nullptr; ++e) env_strings.emplace_back(*e);
  std::vector<char*> env;
  for (auto& e : env_strings) env.push_back(e.data());
  env.push_back(nullptr);
  // Natively the kernel starts /proc/self/exe, this program. Under the emulator that link leads
  // the kernel to the emulator, while reading it gives this target program, which is then
  // started through the launcher.
  std::vector<std::string> command{"/proc/self/exe"};
  if (!diag_test::target_launcher().empty()) {
    std::error_code error;
    auto const program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return -1;
    command = diag_test::launched({program.string()});
  }
  std::vector<char*> argv;
  for (auto& word : command) argv.push_back(word.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), env.data()) != 0) return -1;
  auto const deadline = Clock::now() + timeout;
  for (;;) {
    int status = 0;
    pid_t const r = ::waitpid(pid, &status, WNOHANG);
    if (r == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (r < 0) return -1;
    if (Clock::now() >= deadline) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(10ms);
  }
}

std::unique_ptr<Dlt_daemon_run> Dlt_daemon_run::start(std::string& why) {
  auto const daemon_path = find_program("dlt-daemon");
  if (daemon_path.empty()) {
    why = "dlt-daemon is not installed (Debian package dlt-daemon)";
    return nullptr;
  }
  auto const receive_path = find_program("dlt-receive");
  if (receive_path.empty()) {
    why = "dlt-receive is not installed (Debian package dlt-tools)";
    return nullptr;
  }

  std::unique_ptr<Dlt_daemon_run> run(new Dlt_daemon_run);
  char dir_template[] = "/tmp/standin_dlt_XXXXXX";
  if (::mkdtemp(dir_template) == nullptr) {
    why = std::string("cannot create a directory for the daemon: ") + std::strerror(errno);
    return nullptr;
  }
  run->dir_ = dir_template;
  run->ipc_dir_ = run->dir_ + "/ipc";

  Endpoint ep;
  if (!free_port(ep)) {
    why = "no free TCP port on the loopback interface";
    return nullptr;
  }
  run->port_ = ep.port;

  // Every path the daemon writes to lies in its own directory, so that it cannot disturb (or be
  // disturbed by) a system daemon or another test run.
  {
    std::ofstream conf(run->dir_ + "/dlt.conf");
    conf << "ECUId = TEST\n"
         << "SendContextRegistration = 1\n"
         << "ContextLogLevel = 6\n"
         << "LoggingMode = 2\n"
         << "LoggingLevel = 7\n"
         << "LoggingFilename = " << run->dir_ << "/daemon-internal.log\n"
         << "ControlSocketPath = " << run->dir_ << "/ctrl.sock\n"
         << "PersistanceStoragePath = " << run->dir_ << "\n"
         << "UDPConnectionSetup = 0\n";
    if (ep.ipv6) conf << "BindAddress = ::1\n";
    if (!conf) {
      why = "cannot write the daemon configuration";
      return nullptr;
    }
  }

  run->daemon_ = spawn({daemon_path, "-c", run->dir_ + "/dlt.conf", "-t", run->ipc_dir_, "-p", std::to_string(ep.port)},
                       run->dir_ + "/daemon.out");
  if (run->daemon_ < 0) {
    why = "cannot start " + daemon_path;
    return nullptr;
  }
  bool listening = false;
  auto const deadline = Clock::now() + 2s;
  while (Clock::now() < deadline) {
    if (!running(run->daemon_)) break;
    if (can_connect(ep)) {
      listening = true;
      break;
    }
    std::this_thread::sleep_for(20ms);
  }
  if (!listening) {
    why = "dlt-daemon did not start listening on port " + std::to_string(ep.port) + ": " + run->daemon_log();
    return nullptr;
  }

  std::string const host = ep.ipv6 ? "::1" : "127.0.0.1";
  run->receiver_ = spawn({receive_path, "-o", run->dir_ + "/received.dlt", "-p", std::to_string(ep.port), host},
                         run->dir_ + "/receiver.out");
  if (run->receiver_ < 0) {
    why = "cannot start " + receive_path;
    return nullptr;
  }
  // The daemon greets a new client with a few messages of its own: wait for them so that the
  // client is connected before the test logs.
  auto const connected_by = Clock::now() + 1500ms;
  while (Clock::now() < connected_by && run->received().empty() && running(run->receiver_)) {
    std::this_thread::sleep_for(20ms);
  }
  return run;
}

Dlt_daemon_run::~Dlt_daemon_run() {
  stop(receiver_);
  stop(daemon_);
  if (!dir_.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
}

// dlt-receive writes the messages unbuffered in DLT's file format; they are printed here the
// way its text mode would print them: header, then the payload in brackets.
std::string Dlt_daemon_run::received() const {
  std::string out;
  auto const path = dir_ + "/received.dlt";
  if (::access(path.c_str(), R_OK) != 0) return out;
  DltFile file;
  if (dlt_file_init(&file, 0) < DLT_RETURN_OK) return out;
  if (dlt_file_open(&file, path.c_str(), 0) >= DLT_RETURN_OK) {
    while (dlt_file_read(&file, 0) >= DLT_RETURN_OK) {
    }
    std::vector<char> header(1024);
    std::vector<char> payload(16384);
    for (int i = 0; i < file.counter; ++i) {
      if (dlt_file_message(&file, i, 0) < DLT_RETURN_OK) break;
      header[0] = '\0';
      payload[0] = '\0';
      dlt_message_header(&file.msg, header.data(), header.size(), 0);
      dlt_message_payload(&file.msg, payload.data(), payload.size(), DLT_OUTPUT_ASCII, 0);
      out += header.data();
      out += " [";
      out += payload.data();
      out += "]\n";
    }
  }
  dlt_file_free(&file, 0);
  return out;
}

std::string Dlt_daemon_run::daemon_log() const {
  return read_file(dir_ + "/daemon.out") + read_file(dir_ + "/daemon-internal.log");
}

bool Dlt_daemon_run::wait_for_received(std::string const& needle, std::chrono::milliseconds timeout) const {
  auto const deadline = Clock::now() + timeout;
  for (;;) {
    if (received().find(needle) != std::string::npos) return true;
    if (Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(20ms);
  }
}

}  // namespace standin_test
