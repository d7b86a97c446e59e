// Feeds arbitrary answers to the decoders of every identifier unit's answers: the Output record
// of each method with a result, each method's application error, and the response callback
// that classifies a whole answer. Input: byte 0 picks the unit's method, byte 1 the return
// code, the rest is the payload.
//
// Every decoded record is compared member by member with an independent reading of the wire
// format (integers big-endian without length field; byte arrays and vectors behind a 4-byte
// length field, an array's surplus skipped); a payload the decoder rejects must be one the
// format rejects, and only the documented exception types may leave a decoder. The response
// callback must complete its promise with exactly the outcome the return code and payload call
// for. Anything else aborts.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "fuzz/output_records.h"
#include "standin/log_control.h"

namespace {

using namespace output_records_fuzz;

// Every unit of every row: the generated files of each subsystem add their units' methods.
std::vector<Target> unit_targets() {
  std::vector<Target> targets;
#define DIAG_SUBSYSTEM(subsystem) add_units_##subsystem(targets);
#include "units/subsystems.def"
#undef DIAG_SUBSYSTEM
  return targets;
}

std::vector<Target> const targets = unit_targets();

// Takes every log line so that the JSON of each decoded answer is built, and drops it.
class Null_sink : public standin::log::Sink {
 public:
  void write(ara::log::LogLevel, std::string const&, std::string const&) override {}
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  standin::log::clear_sinks();
  standin::log::add_sink(std::make_shared<Null_sink>());
  standin::log::set_threshold(ara::log::LogLevel::kVerbose);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
  if (size < 2) return 0;
  Target const target = targets[data[0] % targets.size()];
  // Mostly the codes that carry a payload, then the runtime's failure codes, then any code.
  static constexpr std::uint8_t failures[] = {0x81, 0x82, 0x86, 0xFF};
  std::uint8_t const pick = data[1];
  std::uint8_t const code = pick < 0x50   ? 0
                            : pick < 0xA0 ? 2
                            : pick < 0xB0 ? failures[pick & 3]
                                          : static_cast<std::uint8_t>(pick - 0xB0);
  Bytes const payload(data + 2, data + size);
  target(code, payload);
  return 0;
}
