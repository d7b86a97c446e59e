#pragma once
// Runs a program as a child process with bounded time, feeding its standard input and
// collecting its standard output and standard error.
#include <chrono>
#include <string>
#include <vector>

namespace diag_host_test {

struct Process_result {
  bool timed_out{false};  // the child was killed at the deadline
  int exit_status{-1};    // exit code, or 128 + signal number
  std::string out;
  std::string err;
};

// argv[0] is a program built for the target; a cross build starts it through the emulator.
Process_result run_process(std::vector<std::string> const& argv, std::string const& input = {},
                           std::chrono::milliseconds timeout = std::chrono::seconds(60));

// Runs a shell script of the build machine, `/bin/sh -c script sh target...`, where `target` is
// a target program and its arguments, started through the target launcher (the script refers
// to it as "$@").
Process_result run_shell(std::string const& script, std::vector<std::string> const& target);

// Splits text into lines (without the newline characters).
std::vector<std::string> lines_of(std::string const& text);

}  // namespace diag_host_test
