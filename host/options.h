#pragma once
// Command line of the diagnostic manager stand-in.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ara/log/logger.h"

namespace diag_host {

struct Options {
  std::string library;   // empty: the built library
  std::string services;  // empty: the shipped default services file
  std::string instance{"1"};
  ara::log::LogLevel log_level{ara::log::LogLevel::kWarn};
  std::string log_file;  // empty: no file sink
  bool dlt{false};
  std::int64_t timeout_ms{5000};
  bool show_wire{false};
  bool help{false};
  std::vector<std::string> requests;  // empty: read requests from standard input
};

inline constexpr std::int64_t max_timeout_ms = 86'400'000;  // one day

// Either the options or an error text naming the offending argument.
struct Options_result {
  std::optional<Options> options;
  std::string error;
};
Options_result parse_options(std::vector<std::string> const& arguments);

// The --help text; the defaults are shown as given.
std::string usage(std::string const& default_library, std::string const& default_services);

}  // namespace diag_host
