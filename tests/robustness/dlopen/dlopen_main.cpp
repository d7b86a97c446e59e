// Loads the shipped library the way the diagnostic manager does, into a process that has only
// the platform stand-in: dlopen with RTLD_NOW must resolve every symbol the library needs, the
// six entry points must be found and work, and the dynamic symbol table must define exactly
// those six. Exits 0 when every check holds; prints each failed check.
#include <dlfcn.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/extension.h"
#include "kesto/com/runtime/generator_version.h"
#include "standin/log_control.h"
#include "standin/world.h"
#include "check.h"

namespace {

using kesto::dm::foundation::extension::Extension_data_identifier;
using kesto::dm::foundation::extension::Extension_routine_control;

using dlopen_check::check;
using dlopen_check::failures;

// The exact set of dynamic symbols the library may define; being a set, nm's output order does not
// matter and repeated names collapse.
std::set<std::string> const entry_points{"construct_extension_did",
                                         "construct_extension_rid",
                                         "destroy_extension_did",
                                         "destroy_extension_rid",
                                         "get_did_info",
                                         "get_rid_info"};

void check_defined_dynamic_symbols() {
  // Each path is single-quoted so the shell takes it as one word, and 2>&1 folds nm's own errors
  // into the captured output so a failure message shows them.
  std::string const command = std::string("'") + DIAG_NM + "' -D --defined-only '" + DIAG_SHIPPED_LIBRARY + "' 2>&1";
  FILE* const pipe = ::popen(command.c_str(), "r");
  if (!check(pipe != nullptr, "nm could not be run")) return;
  std::string output;
  char buffer[4096];
  std::size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
  // pclose returns the shell's exit status, so a missing nm or an unreadable library ends the
  // check here with nm's output printed.
  int const status = ::pclose(pipe);
  if (!check(status == 0, "nm -D --defined-only failed:\n" + output)) return;

  std::set<std::string> defined;
  std::istringstream lines(output);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);  // "<address> <type> <name>"
    std::string address, type, name;
    // Blank lines and lines with fewer than three fields are skipped, so only named symbols reach
    // the set.
    if (!(fields >> address >> type >> name)) continue;
    defined.insert(name);
  }
  // Set equality fails both ways: a missing entry point and any extra exported symbol each make
  // the check fail.
  check(defined == entry_points, "the library defines other dynamic symbols than the six entry points:\n" + output);
}

// A failed lookup is recorded as a failure, but the cast still returns a null function pointer;
// callers must test failures before calling any result.
template <class F>
F look_up(void* handle, char const* name) {
  void* const symbol = dlsym(handle, name);
  check(symbol != nullptr, std::string("dlsym found no ") + name);
  return reinterpret_cast<F>(symbol);
}

}  // namespace

int main() {
  // Nothing in this process provides an entry point before the library is loaded.
  check(dlsym(RTLD_DEFAULT, "construct_extension_did") == nullptr, "an entry point exists before loading");
  // The published version pointer must still be null here, so that only loading the library can
  // set it.
  check(kesto::com::runtime::generator_version == nullptr, "a generator version is published before loading");

  // RTLD_NOW makes dlopen itself fail if any symbol the library needs is unresolved in this
  // process, instead of failing later at a first call; RTLD_LOCAL keeps the library's symbols out
  // of the global scope.
  void* const handle = dlopen(DIAG_SHIPPED_LIBRARY, RTLD_NOW | RTLD_LOCAL);
  // dlerror is called only when dlopen failed, so the message carries the loader's reason.
  if (!check(handle != nullptr, std::string("dlopen(RTLD_NOW) failed: ") + (handle ? "" : dlerror()))) return 1;

  auto const get_did_info = look_up<std::uint16_t const* (*)(std::uint16_t*)>(handle, "get_did_info");
  auto const get_rid_info = look_up<std::uint16_t const* (*)(std::uint16_t*)>(handle, "get_rid_info");
  auto const construct_did = look_up<Extension_data_identifier* (*)(std::uint16_t)>(handle, "construct_extension_did");
  auto const construct_rid = look_up<Extension_routine_control* (*)(std::uint16_t)>(handle, "construct_extension_rid");
  auto const destroy_did = look_up<void (*)(Extension_data_identifier*)>(handle, "destroy_extension_did");
  auto const destroy_rid = look_up<void (*)(Extension_routine_control*)>(handle, "destroy_extension_rid");
  // Returns before any looked-up pointer is called, because a failed dlsym leaves it null.
  if (failures != 0) return 1;

  check(kesto::com::runtime::generator_version != nullptr && std::strlen(kesto::com::runtime::generator_version) == 29,
        "loading did not publish the 29-character generator version");

  std::uint16_t dids = 0;
  std::uint16_t rids = 0;
  // Each info function writes its count through the pointer and must also return a non-null table.
  check(get_did_info(&dids) != nullptr && dids == 54, "get_did_info does not report 54 identifiers");
  check(get_rid_info(&rids) != nullptr && rids == 29, "get_rid_info does not report 29 identifiers");
  check(construct_did(0x0000) == nullptr, "construct_extension_did(0x0000) is not null");
  // Both destroy functions must accept null without effect.
  destroy_did(nullptr);
  destroy_rid(nullptr);

  // One read and one routine start through the loaded library against the stand-in's services.
  standin::log::Scoped_capture capture(ara::log::LogLevel::kWarn);
  auto& world = standin::World::instance();
  standin::Reply answer;
  answer.payload = {0x5A};
  auto did_service = world.offer("quorvel::services::diag::d_0102::DataIdentifier_BasicSettingsStatus", "1");
  // Every Read on this service answers with the single byte 0x5A, which the read below must return
  // unchanged.
  did_service->on("Read", answer);
  // No handler is registered for the routine service; the start below expects code 0 and an empty
  // response from it.
  auto rid_service = world.offer("quorvel::services::diag::r_0366::RoutineService_ResetOfAllAdaptions", "1");
  auto* const did = construct_did(0x0102);
  auto* const rid = construct_rid(0x0366);
  if (check(did != nullptr && rid != nullptr, "DID 0x0102 or RID 0x0366 could not be constructed")) {
    did->start_find_service("1");
    rid->start_find_service("1");
    // Requests are made only after discovery settles, so both extensions have found their offered
    // services.
    check(world.wait_idle(std::chrono::milliseconds(5000)), "discovery did not settle");
    std::map<std::string, std::string> const meta;
    std::vector<std::uint8_t> response;
    check(did->read(meta, response) == 0 && response == std::vector<std::uint8_t>{0x5A},
          "read of DID 0x0102 did not answer the offered value");
    std::vector<std::uint8_t> request{1, 2, 3};
    response.clear();
    check(rid->start(request, meta, response) == 0 && response.empty(), "start of RID 0x0366 did not succeed");
    // Discovery is stopped before the extensions are destroyed.
    did->stop_find_service();
    rid->stop_find_service();
  }
  destroy_did(did);
  destroy_rid(rid);
  // The world is reset and allowed to settle before the live counts are read, so calls and
  // subscriptions still being torn down do not count as leftovers.
  world.reset();
  check(world.wait_idle(std::chrono::milliseconds(5000)), "the world did not settle");
  check(world.live_ports() == 0 && world.live_calls() == 0 && world.live_subscriptions() == 0,
        "ports, calls or subscriptions are left");

  // Reads the library file on disk with nm, so it does not depend on what this process has loaded.
  check_defined_dynamic_symbols();
  // The library stays loaded, as in the diagnostic manager.
  if (failures == 0) std::printf("the shipped library loads with only the platform and exports its six entry points\n");
  return failures == 0 ? 0 : 1;
}
