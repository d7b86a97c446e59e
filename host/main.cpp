// diag-host: a stand-in for the diagnostic manager. It loads the extension library the way the
// diagnostic manager does (dlopen and the six exported functions), offers the services of a
// services file on the simulated service network and answers UDS requests through the
// library's extensions.
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "foundation/extension.h"
#include "host/calls_in_flight.h"
#include "host/options.h"
#include "host/services_file.h"
#include "host/uds.h"
#include "standin/log_control.h"
#include "standin/world.h"

#ifndef DIAG_HOST_DEFAULT_LIBRARY
#error "DIAG_HOST_DEFAULT_LIBRARY must name the built extension library"
#endif
#ifndef DIAG_HOST_DEFAULT_SERVICES
#error "DIAG_HOST_DEFAULT_SERVICES must name the shipped default services file"
#endif

namespace {

using kesto::dm::foundation::extension::Extension_data_identifier;
using kesto::dm::foundation::extension::Extension_routine_control;
using kesto::dm::foundation::extension::Meta;
using kesto::dm::types::UDSResponseCodeType;
using namespace diag_host;

constexpr int exit_ok = 0;
constexpr int exit_rejected_text = 1;
constexpr int exit_setup_failed = 2;
constexpr int exit_extension_hung = 3;
constexpr int exit_input_output_failed = 4;

// How long a cancelled request may still take before the stand-in gives up on it.
constexpr std::chrono::milliseconds cancel_grace{5000};
constexpr std::chrono::milliseconds settle_timeout{5000};
// How long the stand-in waits at exit for answers still due.
constexpr std::chrono::milliseconds exit_wait{1000};

// Descriptors 0, 1 and 2 as found at start. A closed one is opened on /dev/null at once, before
// anything else opens a file: otherwise the next file opened (the log file, libdlt's pipe) would
// take its number, and responses or messages would be written into it.
struct Standard_descriptors {
  bool input_closed{false};
  bool output_closed{false};
  int reserve_error{0};  // set when a closed one could not be opened on /dev/null
};

Standard_descriptors reserve_standard_descriptors() {
  Standard_descriptors found;
  bool closed[3];
  for (int fd = 0; fd < 3; ++fd) closed[fd] = fcntl(fd, F_GETFD) < 0 && errno == EBADF;
  found.input_closed = closed[0];
  found.output_closed = closed[1];
  // In ascending order, each open takes the lowest free number: the closed descriptor itself.
  for (int fd = 0; fd < 3; ++fd) {
    if (!closed[fd]) continue;
    int const opened = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    if (opened != fd) {
      found.reserve_error = opened < 0 ? errno : EBADF;
      if (opened >= 0) close(opened);
    }
  }
  return found;
}

// Where response lines go: the original standard output. Everything else the process writes to
// standard output (libdlt prints its own status lines there) is sent to standard error, so that
// standard output carries exactly one line per request.
FILE* responses = stdout;

void keep_standard_output_for_responses() {
  std::fflush(stdout);
  int const fd = dup(STDOUT_FILENO);
  if (fd < 0) return;
  FILE* const stream = fdopen(fd, "w");
  if (stream == nullptr) {
    close(fd);
    return;
  }
  if (dup2(STDERR_FILENO, STDOUT_FILENO) < 0) {
    std::fclose(stream);
    return;
  }
  responses = stream;
}

// Every message of the stand-in's own goes to standard error, never into a log sink; lines of
// concurrent writers (request threads, runtime threads printing the wire) never interleave.
std::mutex& stderr_mutex() {
  static std::mutex* const instance = new std::mutex;  // used until the process ends
  return *instance;
}

void write_stderr(std::string const& line) {
  std::lock_guard<std::mutex> lock(stderr_mutex());
  std::fputs(line.c_str(), stderr);
  std::fflush(stderr);
}

void error(std::string const& text) { write_stderr("diag-host: " + text + "\n"); }

// Writes `text` to `stream` and flushes it; 0 when it got through, else the error number.
int write_out(FILE* stream, std::string const& text) {
  errno = 0;
  if (std::fputs(text.c_str(), stream) == EOF || std::fflush(stream) != 0) return errno != 0 ? errno : EIO;
  return 0;
}

// Writes one response line; false (after a message) when it cannot be written.
bool print_response(Bytes const& response) {
  if (int const err = write_out(responses, to_hex(response) + "\n")) {
    error(std::string("cannot write a response to standard output: ") + std::strerror(err) +
          "; no further requests are read");
    return false;
  }
  return true;
}

// The six functions of the library, looked up by name.
struct Library {
  using Info_fn = std::uint16_t const* (*)(std::uint16_t*);
  using Construct_did_fn = Extension_data_identifier* (*)(std::uint16_t);
  using Construct_rid_fn = Extension_routine_control* (*)(std::uint16_t);
  using Destroy_did_fn = void (*)(Extension_data_identifier*);
  using Destroy_rid_fn = void (*)(Extension_routine_control*);

  Info_fn get_did_info{nullptr};
  Info_fn get_rid_info{nullptr};
  Construct_did_fn construct_extension_did{nullptr};
  Construct_rid_fn construct_extension_rid{nullptr};
  Destroy_did_fn destroy_extension_did{nullptr};
  Destroy_rid_fn destroy_extension_rid{nullptr};
};

template <typename Fn>
bool look_up(void* handle, char const* name, Fn& function, std::string const& path) {
  dlerror();
  void* const symbol = dlsym(handle, name);
  if (symbol == nullptr) {
    char const* const reason = dlerror();
    error("cannot use the library '" + path + "': no function " + name + (reason ? std::string(": ") + reason : ""));
    return false;
  }
  function = reinterpret_cast<Fn>(symbol);
  return true;
}

bool open_library(std::string const& path, Library& library) {
  // The library stays loaded until the process ends: the runtime keeps a pointer to its
  // generator version text.
  void* const handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    char const* const reason = dlerror();
    error("cannot load the library '" + path + "': " + (reason ? reason : "unknown error"));
    return false;
  }
  return look_up(handle, "get_did_info", library.get_did_info, path) &&
         look_up(handle, "get_rid_info", library.get_rid_info, path) &&
         look_up(handle, "construct_extension_did", library.construct_extension_did, path) &&
         look_up(handle, "construct_extension_rid", library.construct_extension_rid, path) &&
         look_up(handle, "destroy_extension_did", library.destroy_extension_did, path) &&
         look_up(handle, "destroy_extension_rid", library.destroy_extension_rid, path);
}

standin::Reply to_reply(Method_script const& method) {
  standin::Reply reply;
  reply.code = method.code;
  reply.payload = method.payload;
  reply.delay = method.delay;
  switch (method.mode) {
    case Method_script::Mode::answer:
      reply.mode = standin::Reply::Mode::answer;
      break;
    case Method_script::Mode::silent:
      reply.mode = standin::Reply::Mode::silent;
      break;
    case Method_script::Mode::drop:
      reply.mode = standin::Reply::Mode::drop;
      break;
  }
  return reply;
}

// Which service each extension looks for, and whether the services file offers it; tells the
// user once per identifier when requests go to a service that cannot be found.
class Searches {
 public:
  explicit Searches(std::vector<Service_script> const& services) {
    for (auto const& service : services) offered_.emplace(service.name, service.instance);
  }

  // Find observer: runs on the thread that starts the search, inside start_find_service.
  void started(std::string const& service_name, std::string const& instance) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!current_.empty()) searched_[current_] = {service_name, instance};
  }
  void starting(std::string label) {
    std::lock_guard<std::mutex> lock(mutex_);
    current_ = std::move(label);
  }

  void note_request(std::string const& label, std::uint8_t sid) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto const found = searched_.find(label);
    if (found == searched_.end() || offered_.count(found->second) != 0) return;
    if (!noted_.insert(label).second) return;
    error(label + ": no service found: the services file does not offer '" + found->second.first +
          "' on instance '" + found->second.second + "', so its requests answer " +
          to_hex(negative_response(sid, nrc_general_reject)));
  }

 private:
  std::mutex mutex_;
  std::set<std::pair<std::string, std::string>> offered_;             // (discovery name, instance)
  std::map<std::string, std::pair<std::string, std::string>> searched_;  // by identifier label
  std::set<std::string> noted_;
  std::string current_;
};

std::string hex4(std::uint16_t id) {
  char text[5];
  std::snprintf(text, sizeof text, "%04X", id);
  return text;
}
std::string did_label(std::uint16_t id) { return "DID 0x" + hex4(id); }
std::string rid_label(std::uint16_t id) { return "RID 0x" + hex4(id); }

// The extensions the library created, by identifier.
struct Extensions {
  Library const* library{nullptr};
  std::map<std::uint16_t, Extension_data_identifier*> dids;
  std::map<std::uint16_t, Extension_routine_control*> rids;

  void stop_and_destroy() {
    for (auto const& [id, extension] : dids) extension->stop_find_service();
    for (auto const& [id, extension] : rids) extension->stop_find_service();
    for (auto const& [id, extension] : dids) library->destroy_extension_did(extension);
    for (auto const& [id, extension] : rids) library->destroy_extension_rid(extension);
    dids.clear();
    rids.clear();
  }
};

// What a request thread hands back.
struct Outcome {
  std::mutex mutex;
  std::condition_variable finished;
  bool done{false};
  UDSResponseCodeType code{0};
  Bytes data;
  std::string failure;  // set when the extension threw
};

// The stand-in's answer to one decoded request.
Bytes run_request(Extensions const& extensions, Searches& searches, Request const& request, Meta const& meta,
                  std::chrono::milliseconds timeout) {
  Extension_data_identifier* did = nullptr;
  Extension_routine_control* rid = nullptr;
  if (request.operation == Operation::read) {
    auto const found = extensions.dids.find(request.identifier);
    if (found != extensions.dids.end()) did = found->second;
  } else {
    auto const found = extensions.rids.find(request.identifier);
    if (found != extensions.rids.end()) rid = found->second;
  }
  if (did == nullptr && rid == nullptr) return negative_response(request.sid, nrc_request_out_of_range);
  searches.note_request(did != nullptr ? did_label(request.identifier) : rid_label(request.identifier), request.sid);

  auto const outcome = std::make_shared<Outcome>();
  std::thread worker([outcome, did, rid, request, &meta]() {
    UDSResponseCodeType code = nrc_general_reject;
    Bytes data;
    std::string failure;
    try {
      Bytes options = request.options;
      switch (request.operation) {
        case Operation::read:
          code = did->read(meta, data);
          break;
        case Operation::start:
          code = rid->start(options, meta, data);
          break;
        case Operation::stop:
          code = rid->stop(options, meta, data);
          break;
        case Operation::request_results:
          code = rid->request_results(options, meta, data);
          break;
      }
    } catch (std::exception const& e) {
      failure = e.what();
    } catch (...) {
      failure = "unknown exception";
    }
    std::lock_guard<std::mutex> lock(outcome->mutex);
    outcome->code = code;
    outcome->data = std::move(data);
    outcome->failure = std::move(failure);
    outcome->done = true;
    outcome->finished.notify_all();
  });

  auto const is_done = [&outcome] { return outcome->done; };
  bool in_time = false;
  {
    std::unique_lock<std::mutex> lock(outcome->mutex);
    in_time = outcome->finished.wait_for(lock, timeout, is_done);
  }
  if (!in_time) {
    // No answer in time: cancel like the diagnostic manager does and wait for the request to
    // give up.
    if (did != nullptr) {
      did->cancel(meta);
    } else {
      rid->cancel(meta);
    }
    bool returned = false;
    {
      std::unique_lock<std::mutex> lock(outcome->mutex);
      returned = outcome->finished.wait_for(lock, cancel_grace, is_done);
    }
    if (!returned) {
      print_response(negative_response(request.sid, nrc_general_reject));
      error("the extension did not return within " + std::to_string(cancel_grace.count()) +
            " ms after cancel; giving up");
      worker.detach();
      std::_Exit(exit_extension_hung);
    }
    worker.join();
    return negative_response(request.sid, nrc_general_reject);
  }
  worker.join();

  if (!outcome->failure.empty()) {
    error("the extension failed: " + outcome->failure);
    return negative_response(request.sid, nrc_general_reject);
  }
  if (outcome->code != 0) return negative_response(request.sid, outcome->code);
  return positive_response(request, outcome->data);
}

enum class Handled { answered, rejected, output_failed };

// Handles one request text. `line` is its line number on standard input, 0 for an argument.
Handled handle(std::string const& text, std::size_t line, Extensions const& extensions, Searches& searches,
               Meta const& meta, std::chrono::milliseconds timeout) {
  std::string const where = line > 0 ? "line " + std::to_string(line) + ": " : std::string();
  auto const parsed = parse_hex(text);
  if (!parsed.bytes) {
    error(where + "invalid request '" + shown_text(text) + "': " + parsed.error);
    return Handled::rejected;
  }
  if (parsed.bytes->empty()) {
    error(where + "invalid request '" + shown_text(text) + "': no bytes");
    return Handled::rejected;
  }
  auto const decoded = decode_request(*parsed.bytes);
  Bytes const response = decoded.request ? run_request(extensions, searches, *decoded.request, meta, timeout)
                                         : negative_response(decoded.sid, decoded.nrc);
  return print_response(response) ? Handled::answered : Handled::output_failed;
}

// Reads one line of standard input without its line break. False at the end of the input or
// on a read error (`error_number` is then set).
bool read_line(std::string& line, int& error_number) {
  line.clear();
  error_number = 0;
  for (;;) {
    errno = 0;
    int const c = std::getc(stdin);
    if (c == EOF) {
      if (std::ferror(stdin)) {
        error_number = errno != 0 ? errno : EIO;
        return false;
      }
      return !line.empty();
    }
    if (c == '\n') return true;
    line += static_cast<char>(c);
  }
}

bool is_blank(std::string const& line) { return line.find_first_not_of(" \t\r\n\v\f") == std::string::npos; }

int run(Options const& options, bool input_closed) {
  // Logging first, so that everything the library logs goes to the chosen sink.
  standin::log::set_threshold(options.log_level);
  standin::log::clear_sinks();
  std::shared_ptr<standin::log::Stream_sink> log_file;
  try {
    if (!options.log_file.empty()) {
      log_file = std::make_shared<standin::log::Stream_sink>(options.log_file);
      standin::log::add_sink(log_file);
    }
    if (options.dlt) standin::log::add_sink(std::make_shared<standin::log::Dlt_sink>("DIAG", "COM"));
    if (options.log_file.empty() && !options.dlt) standin::log::add_sink(std::make_shared<standin::log::Stream_sink>());
  } catch (std::exception const& e) {
    error(std::string("cannot set up logging: ") + e.what());
    return exit_setup_failed;
  }

  std::string const services_path = options.services.empty() ? DIAG_HOST_DEFAULT_SERVICES : options.services;
  std::vector<Service_script> services;
  try {
    services = load_services_file(services_path);
  } catch (Services_error const& e) {
    error(e.what());
    return exit_setup_failed;
  }

  auto& world = standin::World::instance();
  Calls_in_flight calls(options.show_wire, services, write_stderr);
  Searches searches(services);
  calls.attach(world);
  world.set_find_observer([&searches](std::string const& name, std::string const& instance) {
    searches.started(name, instance);
  });
  // The observers refer to the two objects above: removed on every way out.
  struct Observers_removed {
    standin::World& world;
    Calls_in_flight& calls;
    ~Observers_removed() {
      calls.detach(world);
      world.set_find_observer({});
    }
  } const observers_removed{world, calls};
  std::vector<std::shared_ptr<standin::Offered_service>> offered;
  for (auto const& service : services) {
    auto instance = world.offer(service.name, service.instance);
    for (auto const& method : service.methods) instance->on(method.name, to_reply(method));
    offered.push_back(std::move(instance));
  }

  std::string const library_path = options.library.empty() ? DIAG_HOST_DEFAULT_LIBRARY : options.library;
  Library library;
  if (!open_library(library_path, library)) return exit_setup_failed;

  Extensions extensions;
  extensions.library = &library;
  std::uint16_t did_count = 0;
  std::uint16_t rid_count = 0;
  std::uint16_t const* const did_table = library.get_did_info(&did_count);
  std::uint16_t const* const rid_table = library.get_rid_info(&rid_count);
  for (auto const& [function, count, table] : {std::make_tuple("get_did_info", did_count, did_table),
                                               std::make_tuple("get_rid_info", rid_count, rid_table)}) {
    if (count > 0 && table == nullptr) {
      error("cannot use the library '" + library_path + "': " + function + " reports " + std::to_string(count) +
            " entries but no table");
      return exit_setup_failed;
    }
  }
  for (std::uint16_t i = 0; i < did_count; ++i) {
    if (auto* const extension = library.construct_extension_did(did_table[i])) extensions.dids[did_table[i]] = extension;
  }
  for (std::uint16_t i = 0; i < rid_count; ++i) {
    if (auto* const extension = library.construct_extension_rid(rid_table[i])) extensions.rids[rid_table[i]] = extension;
  }
  for (auto const& [id, extension] : extensions.dids) {
    searches.starting(did_label(id));
    extension->start_find_service(options.instance);
  }
  for (auto const& [id, extension] : extensions.rids) {
    searches.starting(rid_label(id));
    extension->start_find_service(options.instance);
  }
  searches.starting({});
  if (!world.wait_idle(settle_timeout)) {
    error("service discovery did not settle within " + std::to_string(settle_timeout.count()) + " ms");
  }

  Meta const meta;
  auto const timeout = std::chrono::milliseconds(options.timeout_ms);
  bool all_accepted = true;
  bool input_output_failed = false;
  auto take = [&](Handled handled) {
    if (handled == Handled::rejected) all_accepted = false;
    if (handled == Handled::output_failed) input_output_failed = true;
    return handled != Handled::output_failed;
  };
  // A record the log file refused, wherever it came from (discovery included), stops the
  // requests: checked before each one, so none is sent after it; the answer of a request already
  // sent is still printed. Told once.
  bool log_file_failed = false;
  auto log_file_refused = [&](char const* consequence) {
    if (log_file_failed) return true;
    int const err = log_file ? log_file->first_error() : 0;
    if (err == 0) return false;
    error("cannot write the log file '" + options.log_file + "': " + std::strerror(err) + consequence);
    log_file_failed = true;
    input_output_failed = true;
    return true;
  };
  char const* const no_further_requests = "; no further requests are read";
  if (!options.requests.empty()) {
    for (auto const& text : options.requests) {
      if (log_file_refused(no_further_requests)) break;
      if (!take(handle(text, 0, extensions, searches, meta, timeout))) break;
    }
  } else {
    std::string line;
    std::size_t number = 0;
    // Standard input closed at start is read as the closed descriptor it was.
    int read_error = input_closed ? EBADF : 0;
    while (read_error == 0 && !log_file_refused(no_further_requests) && read_line(line, read_error)) {
      ++number;
      if (is_blank(line)) continue;
      if (!take(handle(line, number, extensions, searches, meta, timeout))) break;
    }
    if (read_error != 0) {
      error("cannot read standard input after line " + std::to_string(number) + ": " + std::strerror(read_error));
      input_output_failed = true;
    }
  }

  // Answers still on their way (a Cancel sent on a timeout, a late answer) are handled while the
  // extensions still exist, for a bounded time.
  calls.wait_for_due(exit_wait);
  extensions.stop_and_destroy();
  // Withdrawing the services ends every call still open without an answer: scripted answers
  // not given yet are discarded and their callbacks never run. Those calls are reported once the
  // releases are done, in the order sent.
  calls.set_exiting();
  for (auto const& service : services) world.withdraw(service.name, service.instance);
  world.wait_idle(exit_wait);
  calls.end_remaining();
  offered.clear();
  world.reset();
  world.wait_idle(exit_wait);

  log_file_refused("");
  if (input_output_failed) return exit_input_output_failed;
  return all_accepted ? exit_ok : exit_rejected_text;
}

}  // namespace

int main(int argc, char** argv) {
  // Before anything else: with standard error closed the stand-in's own lines are dropped; with
  // standard output closed there is nowhere to write the responses (or the help text).
  auto const standard = reserve_standard_descriptors();
  if (standard.output_closed) {
    error("standard output is closed: there is nowhere to write the responses");
    return exit_input_output_failed;
  }
  if (standard.reserve_error != 0) {
    error(std::string("cannot open /dev/null in place of a closed standard descriptor: ") +
          std::strerror(standard.reserve_error));
    return exit_input_output_failed;
  }
  std::vector<std::string> arguments(argv + 1, argv + argc);
  auto const parsed = parse_options(arguments);
  if (!parsed.options) {
    error(parsed.error);
    std::fputs("Try 'diag-host --help'.\n", stderr);
    return exit_setup_failed;
  }
  if (parsed.options->help) {
    if (int const err = write_out(stdout, usage(DIAG_HOST_DEFAULT_LIBRARY, DIAG_HOST_DEFAULT_SERVICES))) {
      error(std::string("cannot write the help text to standard output: ") + std::strerror(err));
      return exit_input_output_failed;
    }
    return exit_ok;
  }
  keep_standard_output_for_responses();
  try {
    return run(*parsed.options, standard.input_closed);
  } catch (std::exception const& e) {
    error(std::string("unexpected failure: ") + e.what());
  } catch (...) {
    error("unexpected failure");
  }
  return exit_setup_failed;
}
