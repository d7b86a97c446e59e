#pragma once
// Starting another program built for the target. A native build runs it directly. A cross
// build's test programs run under an emulator, and the build machine cannot run a target
// program by itself, so such a program is started through the same emulator command, which the
// build passes in as DIAG_TEST_LAUNCHER (a list of string literals).
#include <string>
#include <vector>

namespace diag_test {

// The words to put before a target program's path and arguments; empty for a native build.
inline std::vector<std::string> target_launcher() {
#ifdef DIAG_TEST_LAUNCHER
  return {DIAG_TEST_LAUNCHER};
#else
  return {};
#endif
}

// The command line that starts `argv` (a target program and its arguments).
inline std::vector<std::string> launched(std::vector<std::string> const& argv) {
  auto command = target_launcher();
  command.insert(command.end(), argv.begin(), argv.end());
  return command;
}

}  // namespace diag_test
