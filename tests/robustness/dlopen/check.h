#pragma once
// The checks of the programs that load the shipped library in a process of their own: each
// failed check is printed, and the program's exit status tells whether any failed.
#include <cstdio>
#include <string>

namespace dlopen_check {

inline int failures = 0;

inline bool check(bool condition, std::string const& what) {
  if (!condition) {
    std::fprintf(stderr, "FAILED: %s\n", what.c_str());
    ++failures;
  }
  return condition;
}

}  // namespace dlopen_check
