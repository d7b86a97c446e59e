// Feeds arbitrary option bytes to the reading of a routine's Start arguments, as start does it:
// the meta map is copied, then each input is read in declaration order from the request
// (integers big-endian, byte arrays byte by byte, a trailing vector taking every remaining
// byte). Input: byte 0 picks the routine, the rest is the request.
//
// The arguments must equal what the request bytes hold; a request shorter than the fixed
// inputs must fail with std::out_of_range and nothing else, and a long enough one must never
// fail. Anything else aborts.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "frame/unit.h"
#include "fuzz/routine_inputs.h"

// Routines of the other shapes and input lists, declared here as units declare theirs (outside
// the anonymous namespace: their service names are declared and never used).
namespace routine_inputs_fuzz {

using Bytes = std::vector<std::uint8_t>;
using kesto::dm::frame::Inputs;
using kesto::dm::frame::Record;
using kesto::dm::frame::Sensitive_inputs;

struct Vector_only : kesto::dm::frame::Routine_a<Vector_only, Inputs<Bytes>, Record<std::uint8_t>> {
  static constexpr char service_name[] = "fuzz::Vector_only";
};
struct Byte_then_vector : kesto::dm::frame::Routine_b<Byte_then_vector, Inputs<std::uint8_t, Bytes>,
                                                      Record<std::uint8_t, std::uint8_t, Bytes>> {
  static constexpr char service_name[] = "fuzz::Byte_then_vector";
};
struct Fixed_mix
    : kesto::dm::frame::Routine_c<Fixed_mix, Inputs<std::uint16_t, std::array<std::uint8_t, 2>, std::uint8_t>,
                                  Record<std::uint8_t>> {
  static constexpr char service_name[] = "fuzz::Fixed_mix";
};
struct Secret_then_vector
    : kesto::dm::frame::Routine_a<Secret_then_vector,
                                  Sensitive_inputs<std::array<std::uint8_t, 4>, std::uint16_t, Bytes>,
                                  Record<std::uint8_t>> {
  static constexpr char service_name[] = "fuzz::Secret_then_vector";
};
struct No_inputs : kesto::dm::frame::Routine_b<No_inputs, Inputs<>, Record<std::uint8_t>> {
  static constexpr char service_name[] = "fuzz::No_inputs";
};

}  // namespace routine_inputs_fuzz

namespace {

using namespace routine_inputs_fuzz;

// The routine of every row (added by the generated files of each subsystem), then the shapes
// and input lists declared above.
std::vector<Target> all_targets() {
  std::vector<Target> targets;
#define DIAG_SUBSYSTEM(subsystem) add_routines_##subsystem(targets);
#include "units/subsystems.def"
#undef DIAG_SUBSYSTEM
  add_routine<Vector_only>(targets);
  add_routine<Byte_then_vector>(targets);
  add_routine<Fixed_mix>(targets);
  add_routine<Secret_then_vector>(targets);
  add_routine<No_inputs>(targets);
  return targets;
}

std::vector<Target> const targets = all_targets();

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
  if (size < 1) return 0;
  Target const target = targets[data[0] % targets.size()];
  target(Bytes(data + 1, data + size));
  return 0;
}
