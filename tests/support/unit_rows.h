#pragma once
// The rows of frame/did_units.def and frame/rid_units.def as data, without the units' headers.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace diag_test {

struct Unit_row {
  bool routine;
  std::uint16_t id;
  char const* subsystem;
  char const* ns;
  char const* interface;

  std::string service_name() const { return std::string("quorvel::services::diag::") + ns + "::" + interface; }
  std::string extension_class() const { return service_name() + "_extension"; }
};

inline std::vector<Unit_row> const& unit_rows() {
  static std::vector<Unit_row> const rows = {
#define DIAG_DID_UNIT(id_value, subsystem, ns, Interface) {false, id_value, #subsystem, #ns, #Interface},
#define DIAG_RID_UNIT(id_value, subsystem, ns, Interface) {true, id_value, #subsystem, #ns, #Interface},
#include "frame/did_units.def"
#include "frame/rid_units.def"
#undef DIAG_DID_UNIT
#undef DIAG_RID_UNIT
  };
  return rows;
}

// The row of a data identifier (routine == false) or routine; throws when there is none.
inline Unit_row const& unit_row(bool routine, std::uint16_t id) {
  for (auto const& row : unit_rows()) {
    if (row.routine == routine && row.id == id) return row;
  }
  throw std::out_of_range("no unit row for identifier " + std::to_string(id));
}

}  // namespace diag_test
