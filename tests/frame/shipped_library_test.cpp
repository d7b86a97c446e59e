// Checks on the shipped shared object itself: what it exports, what it needs, and that it
// loads with dlopen the way the diagnostic manager loads it.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <set>
#include <sstream>
#include <string>

#include "frame/entry_points.h"
#include "kesto/com/runtime/generator_version.h"

namespace {

std::string const library = DIAG_SHIPPED_LIBRARY;
// The binutils for the library's target (for a cross build the cross tools, e.g.
// aarch64-linux-gnu-nm), so that the file is read as the target's loader reads it.
std::string const nm = DIAG_NM;
std::string const readelf = DIAG_READELF;

// Output of a command (both streams) and its exit status.
std::string command_output(std::string const& command, int& status) {
  std::string output;
  FILE* const pipe = ::popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) {
    status = -1;
    return output;
  }
  char buffer[4096];
  std::size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
  status = ::pclose(pipe);
  return output;
}

// The last line of `output` that contains `marker`; empty when there is none.
std::string last_line_with(std::string const& output, std::string const& marker) {
  std::istringstream lines(output);
  std::string found;
  for (std::string line; std::getline(lines, line);) {
    if (line.find(marker) != std::string::npos) found = line;
  }
  return found;
}

bool from_a_sanitizer_runtime(std::string const& name) {
  for (char const* prefix : {"__asan", "__ubsan", "__tsan", "__lsan", "__sanitizer"}) {
    if (name.rfind(prefix, 0) == 0) return true;
  }
  return false;
}

// The libraries a C++ program needs on any Linux target: the C++ and C runtime and the
// dynamic loader (ld-linux-x86-64.so.2, ld-linux-aarch64.so.1, ...), and the sanitizer
// runtimes of a sanitized build.
bool from_the_language_runtime(std::string const& library_name) {
  for (char const* prefix : {"libstdc++.so", "libm.so", "libgcc_s.so", "libc.so", "ld-linux", "libasan.so",
                             "libubsan.so", "libtsan.so"}) {
    if (library_name.rfind(prefix, 0) == 0) return true;
  }
  return false;
}

TEST(Shipped_library, exports_exactly_the_six_entry_points) {
  int status = 0;
  std::string const output = command_output("'" + nm + "' -D --defined-only '" + library + "'", status);
  ASSERT_EQ(status, 0) << output;
  std::set<std::string> exported;
  std::istringstream lines(output);
  std::string line;
  while (std::getline(lines, line)) {
    // "<address> <type> <name>"
    std::istringstream fields(line);
    std::string address, type, name;
    if (!(fields >> address >> type >> name)) continue;
    if (from_a_sanitizer_runtime(name)) continue;
    exported.insert(name);
  }
  EXPECT_EQ(exported, (std::set<std::string>{"construct_extension_did", "construct_extension_rid",
                                             "destroy_extension_did", "destroy_extension_rid", "get_did_info",
                                             "get_rid_info"}))
      << output;
}

TEST(Shipped_library, has_its_soname_and_needs_only_the_platform_library_and_the_runtime) {
  int status = 0;
  std::string const output = command_output("'" + readelf + "' -d '" + library + "'", status);
  ASSERT_EQ(status, 0) << output;
  EXPECT_NE(output.find("(SONAME)"), std::string::npos) << output;
  EXPECT_NE(output.find("Library soname: [libdiag_shared_lib_TARQ.so]"), std::string::npos) << output;

  std::set<std::string> beyond_the_runtime;
  std::string const marker = "Shared library: [";
  for (auto at = output.find(marker); at != std::string::npos; at = output.find(marker, at)) {
    at += marker.size();
    auto const name = output.substr(at, output.find(']', at) - at);
    if (!from_the_language_runtime(name)) beyond_the_runtime.insert(name);
  }
  EXPECT_EQ(beyond_the_runtime, std::set<std::string>{"libplatform_standin.so"}) << output;
}

// dlclose leaves the library loaded (calls still open in the runtime run its code): the
// loader sees NODELETE among the file's flags.
TEST(Shipped_library, stays_loaded_after_dlclose) {
  int status = 0;
  std::string const output = command_output("'" + readelf + "' -d '" + library + "'", status);
  ASSERT_EQ(status, 0) << output;
  EXPECT_NE(last_line_with(output, "(FLAGS_1)").find("NODELETE"), std::string::npos) << output;
}

// The file is built for the machine this test program runs on (for a cross build: AArch64).
TEST(Shipped_library, is_built_for_the_target_machine) {
#if defined(__aarch64__)
  std::string const machine = "AArch64";
#elif defined(__x86_64__)
  std::string const machine = "Advanced Micro Devices X86-64";
#else
  GTEST_SKIP() << "no machine name known for this architecture";
  std::string const machine;
#endif
  int status = 0;
  std::string const output = command_output("'" + readelf + "' -h '" + library + "'", status);
  ASSERT_EQ(status, 0) << output;
  std::string const line = last_line_with(output, "Machine:");
  std::string const found = line.empty() ? line : line.substr(line.find_first_not_of(' ', line.find("Machine:") + 8));
  EXPECT_EQ(found, machine) << output;
}

// Loading the file publishes its generator version through the platform library this
// process already uses: the shipped library and its host share one platform instance.
TEST(Shipped_library, loads_with_dlopen_and_publishes_its_generator_version) {
  char const* const previous = kesto::com::runtime::generator_version;
  kesto::com::runtime::generator_version = nullptr;

  void* const handle = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
  char const* const published = kesto::com::runtime::generator_version;
  kesto::com::runtime::generator_version = previous;
  ASSERT_NE(handle, nullptr) << dlerror();

  ASSERT_NE(published, nullptr);
  EXPECT_EQ(std::strlen(published), 29u);
  EXPECT_STREQ(published, kesto::dm::frame::generator_version_text);
  EXPECT_NE(published, kesto::dm::frame::generator_version_text);  // the loaded file's own copy

  for (char const* name : {"get_did_info", "get_rid_info", "construct_extension_did", "construct_extension_rid",
                           "destroy_extension_did", "destroy_extension_rid"}) {
    EXPECT_NE(dlsym(handle, name), nullptr) << name;
  }
  auto const did_info = reinterpret_cast<std::uint16_t const* (*)(std::uint16_t*)>(dlsym(handle, "get_did_info"));
  auto const construct_rid = reinterpret_cast<decltype(&construct_extension_rid)>(dlsym(handle, "construct_extension_rid"));
  ASSERT_NE(did_info, nullptr);
  ASSERT_NE(construct_rid, nullptr);
  std::uint16_t count = 0;
  auto const* const table = did_info(&count);
  EXPECT_EQ(count, 54);
  EXPECT_EQ(table[0], 0x0401);
  EXPECT_EQ(construct_rid(0x0102), nullptr);
  // Nothing internal is reachable by name.
  EXPECT_EQ(dlsym(handle, "_ZN5kesto2dm5frame22generator_version_textE"), nullptr);
  // The library stays loaded: its generator version text may still be referred to.
}

}  // namespace
