// A host that lets go of the shipped library while a service call is still open in the runtime:
// it destroys every extension and calls dlclose, and only then does the runtime answer or
// release that call. The runtime runs the call's response callback (or destroys it), which is
// the library's code, and it keeps pointing at the library's generator version text, so the
// library must still be mapped then: dlclose leaves it loaded. Exits 0 when every check holds;
// prints each failed check. A library that went away with dlclose ends this program with a
// crash on a runtime thread.
//
// A program of its own: once loaded, the library stays in the process, and a test that expects
// a fresh load must not find it there already.
#include <dlfcn.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "foundation/extension.h"
#include "kesto/com/runtime/generator_version.h"
#include "standin/log_control.h"
#include "standin/world.h"
#include "check.h"

namespace {

using kesto::dm::foundation::extension::Extension_data_identifier;
using Clock = std::chrono::steady_clock;

using dlopen_check::check;
using dlopen_check::failures;

char const library[] = DIAG_SHIPPED_LIBRARY;
char const did_service[] = "quorvel::services::diag::d_0102::DataIdentifier_BasicSettingsStatus";

template <class F>
F look_up(void* handle, char const* name) {
  void* const symbol = dlsym(handle, name);
  check(symbol != nullptr, std::string("dlsym found no ") + name);
  return reinterpret_cast<F>(symbol);
}

template <class Predicate>
bool within(std::chrono::milliseconds limit, Predicate done) {
  auto const deadline = Clock::now() + limit;
  while (!done()) {
    if (Clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

std::size_t reads_sent(standin::World const& world) {
  std::size_t count = 0;
  for (auto const& call : world.calls())
    if (call.method == "Read") ++count;
  return count;
}

// How the call left open at dlclose ends afterwards.
struct Case {
  char const* name;
  standin::Reply read_reply;
  bool withdraw;  // the runtime releases the call when the instance is withdrawn
};

// Loads the library, leaves a cancelled Read open in the runtime, destroys the extension,
// closes the library and then lets the runtime end the call.
void run(Case const& c) {
  std::string const label = std::string(c.name) + ": ";
  auto& world = standin::World::instance();
  void* const handle = dlopen(library, RTLD_NOW | RTLD_LOCAL);
  if (!check(handle != nullptr, label + "dlopen failed: " + (handle ? "" : dlerror()))) return;
  auto const construct = look_up<Extension_data_identifier* (*)(std::uint16_t)>(handle, "construct_extension_did");
  auto const destroy = look_up<void (*)(Extension_data_identifier*)>(handle, "destroy_extension_did");
  if (construct == nullptr || destroy == nullptr) return;

  auto service = world.offer(did_service, "1");
  service->on("Read", c.read_reply);
  auto* const did = construct(0x0102);
  if (!check(did != nullptr, label + "DID 0x0102 could not be constructed")) return;
  did->start_find_service("1");
  check(world.wait_idle(std::chrono::milliseconds(5000)), label + "discovery did not settle");

  std::size_t const reads_before = reads_sent(world);
  std::vector<std::uint8_t> response;
  std::thread reader([&] { did->read({}, response); });
  check(within(std::chrono::milliseconds(5000), [&] { return reads_sent(world) > reads_before; }),
        label + "the Read was not sent");
  did->cancel({});
  reader.join();
  did->stop_find_service();
  destroy(did);
  check(world.live_calls() > 0, label + "no call is left open in the runtime after the extension is destroyed");

  check(dlclose(handle) == 0, label + "dlclose failed");
  void* const still = dlopen(library, RTLD_NOW | RTLD_NOLOAD);
  check(still != nullptr, label + "dlclose unloaded the library");
  if (still != nullptr) dlclose(still);

  // The runtime ends the call now: it runs or destroys the library's response callback.
  if (c.withdraw) world.withdraw(did_service, "1");
  check(within(std::chrono::milliseconds(5000), [&] { return world.live_calls() == 0; }),
        label + "the open call did not end");
  check(world.wait_idle(std::chrono::milliseconds(5000)), label + "the world did not settle");
  // The published generator version is still the library's text.
  check(kesto::com::runtime::generator_version != nullptr && std::strlen(kesto::com::runtime::generator_version) == 29,
        label + "the generator version text is gone");
  world.reset();
}

}  // namespace

int main() {
  check(dlopen(library, RTLD_NOW | RTLD_NOLOAD) == nullptr, "the library is loaded before the first dlopen");
  standin::log::Scoped_capture capture(ara::log::LogLevel::kWarn);

  standin::Reply silent;
  silent.mode = standin::Reply::Mode::silent;
  standin::Reply late;
  late.payload = {0x5A};
  late.delay = std::chrono::milliseconds(500);
  for (Case const& c : {Case{"a silent service withdrawn after dlclose", silent, true},
                        Case{"an answer that arrives after dlclose", late, false}}) {
    run(c);
  }
  if (failures == 0) std::printf("calls the runtime ends after dlclose find the library still loaded\n");
  return failures == 0 ? 0 : 1;
}
