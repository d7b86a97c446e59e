#pragma once
// The services file of the diagnostic manager stand-in: which application services the
// simulated vehicle network offers and how each of their methods answers.
//
//   {"services": {"<discovery name>": {"instance": "1",
//                                      "methods": {"Read": {"code": 0, "payload": "01"},
//                                                  "Stop": {"silent": true}}}}}
#include <chrono>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace diag_host {

struct Method_script {
  enum class Mode : std::uint8_t { answer, silent, drop };
  std::string name;  // "Read", "Cancel", "Start", "Stop" or "RequestResults"
  std::uint8_t code{0};
  std::vector<std::uint8_t> payload;  // the exact SOME/IP response payload
  std::chrono::milliseconds delay{0};
  Mode mode{Mode::answer};
};

struct Service_script {
  std::string name;  // discovery name, e.g. "quorvel::services::diag::d_0102::DataIdentifier_BasicSettingsStatus"
  std::string instance{"1"};
  std::vector<Method_script> methods;
};

// A services file that cannot be used; what() names the file, the place in it and the problem.
class Services_error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

inline constexpr std::int64_t max_delay_ms = 86'400'000;  // one day

// Parses the JSON text of a services file; origin names it in error messages.
std::vector<Service_script> parse_services(std::string const& text, std::string const& origin);
// Reads and parses a services file.
std::vector<Service_script> load_services_file(std::string const& path);

}  // namespace diag_host
