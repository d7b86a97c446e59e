// diag-host: a stand-in for the diagnostic manager. It loads the extension library the way the
// diagnostic manager does (dlopen and the six exported functions), offers the services of a
// services file on the simulated service network and answers UDS requests through the
// library's extensions.
#include <dlfcn.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "foundation/extension.h"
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

// How long a cancelled request may still take before the stand-in gives up on it.
constexpr std::chrono::milliseconds cancel_grace{5000};
constexpr std::chrono::milliseconds settle_timeout{5000};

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

void print_response(Bytes const& response) {
  std::string const line = to_hex(response) + "\n";
  std::fputs(line.c_str(), responses);
  std::fflush(responses);
}

void error(std::string const& text) {
  std::string const line = "diag-host: " + text + "\n";
  std::fputs(line.c_str(), stderr);
  std::fflush(stderr);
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

std::string hex_or_dash(Bytes const& bytes) { return bytes.empty() ? std::string("-") : to_hex(bytes); }

void print_wire(standin::Call_record const& call) {
  std::string line = "wire: " + call.service + " method " + std::to_string(call.method_index) + " (" +
                     (call.method.empty() ? std::string("?") : call.method) + ") request " +
                     hex_or_dash(call.request) + " -> ";
  if (call.answered) {
    line += "code " + to_hex(Bytes{call.code}) + " response " + hex_or_dash(call.response);
  } else {
    line += "no answer";
  }
  line += '\n';
  std::fputs(line.c_str(), stderr);
}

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
Bytes run_request(Extensions const& extensions, Request const& request, Meta const& meta,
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

// Handles one request text; false when the text was rejected.
bool handle(std::string const& text, Extensions const& extensions, Meta const& meta,
            std::chrono::milliseconds timeout) {
  auto const parsed = parse_hex(text);
  if (!parsed.bytes) {
    error("invalid request '" + text + "': " + parsed.error);
    return false;
  }
  if (parsed.bytes->empty()) {
    error("invalid request '" + text + "': no bytes");
    return false;
  }
  auto const decoded = decode_request(*parsed.bytes);
  Bytes const response = decoded.request ? run_request(extensions, *decoded.request, meta, timeout)
                                         : negative_response(decoded.sid, decoded.nrc);
  print_response(response);
  return true;
}

bool is_blank(std::string const& line) { return line.find_first_not_of(" \t\r\n\v\f") == std::string::npos; }

int run(Options const& options) {
  // Logging first, so that everything the library logs goes to the chosen sink.
  standin::log::set_threshold(options.log_level);
  standin::log::clear_sinks();
  try {
    if (!options.log_file.empty()) standin::log::add_sink(std::make_shared<standin::log::Stream_sink>(options.log_file));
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
  if (options.show_wire) world.set_wire_observer(print_wire);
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
  for (std::uint16_t i = 0; i < did_count; ++i) {
    if (auto* const extension = library.construct_extension_did(did_table[i])) extensions.dids[did_table[i]] = extension;
  }
  for (std::uint16_t i = 0; i < rid_count; ++i) {
    if (auto* const extension = library.construct_extension_rid(rid_table[i])) extensions.rids[rid_table[i]] = extension;
  }
  for (auto const& [id, extension] : extensions.dids) extension->start_find_service(options.instance);
  for (auto const& [id, extension] : extensions.rids) extension->start_find_service(options.instance);
  if (!world.wait_idle(settle_timeout)) {
    error("service discovery did not settle within " + std::to_string(settle_timeout.count()) + " ms");
  }

  Meta const meta;
  auto const timeout = std::chrono::milliseconds(options.timeout_ms);
  bool all_accepted = true;
  if (!options.requests.empty()) {
    for (auto const& text : options.requests) all_accepted = handle(text, extensions, meta, timeout) && all_accepted;
  } else {
    std::string line;
    while (std::getline(std::cin, line)) {
      if (is_blank(line)) continue;
      all_accepted = handle(line, extensions, meta, timeout) && all_accepted;
    }
  }

  // Let the answers still on their way (a Cancel sent on a timeout, say) arrive and show on the
  // wire before the extensions go.
  world.wait_idle(settle_timeout);
  extensions.stop_and_destroy();
  world.set_wire_observer({});
  offered.clear();
  world.reset();
  world.wait_idle(settle_timeout);
  return all_accepted ? exit_ok : exit_rejected_text;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> arguments(argv + 1, argv + argc);
  auto const parsed = parse_options(arguments);
  if (!parsed.options) {
    error(parsed.error);
    std::fputs("Try 'diag-host --help'.\n", stderr);
    return exit_setup_failed;
  }
  if (parsed.options->help) {
    std::cout << usage(DIAG_HOST_DEFAULT_LIBRARY, DIAG_HOST_DEFAULT_SERVICES);
    return exit_ok;
  }
  keep_standard_output_for_responses();
  try {
    return run(*parsed.options);
  } catch (std::exception const& e) {
    error(std::string("unexpected failure: ") + e.what());
  } catch (...) {
    error("unexpected failure");
  }
  return exit_setup_failed;
}
