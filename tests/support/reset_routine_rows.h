#pragma once
// Table rows for a shape-C routine without Start inputs whose RequestResults answers one byte
// (the counter and statistics reset routines): every operation sends the meta map alone,
// whatever the option bytes hold, and each operation answers an application error with its
// own code byte (RequestResults, Start, Stop in that order).
#include <cstdint>
#include <vector>

#include "support/unit_table.h"

namespace diag_test {

// The rows every such routine must pass. `result_byte` is the byte RequestResults answers.
inline std::vector<Rid_case> reset_routine_rows(std::uint16_t id, std::uint8_t result_byte) {
  Bytes const meta_only{};
  Bytes const errors{0x22, 0x31, 0x24};  // RequestResults, Start, Stop
  return {
      {"start without option bytes",
       id,
       Op::start,
       {},
       0,
       {},
       0,
       {},
       meta_only,
       R"("4_method_id":2,"5_error_code":0}})"},
      {"start ignores option bytes", id, Op::start, {1, 2, 3}, 0, {}, 0, {}, meta_only, ""},
      {"stop", id, Op::stop, {9}, 0, {}, 0, {}, meta_only, R"("4_method_id":3,"5_error_code":0}})"},
      {"results",
       id,
       Op::results,
       {},
       0,
       {result_byte},
       0,
       {result_byte},
       meta_only,
       R"("2_data":{"1_generated_type":{"1_uint8":)" + std::to_string(result_byte) + "}}"},
      {"results application error", id, Op::results, {}, 2, errors, 0x22, {}, meta_only, ""},
      {"start application error", id, Op::start, {}, 2, errors, 0x31, {}, meta_only, ""},
      {"stop application error", id, Op::stop, {}, 2, errors, 0x24, {}, meta_only, ""},
  };
}

// Edge rows that need running for one such routine only: the frame code is shared.
inline std::vector<Rid_case> reset_routine_edge_rows(std::uint16_t id) {
  Bytes const meta_only{};
  return {
      {"start with 200 option bytes", id, Op::start, run(200), 0, {}, 0, {}, meta_only, ""},
      {"start answer payload ignored", id, Op::start, {}, 0, {0xAA, 0xBB}, 0, {}, meta_only, ""},
      {"results surplus bytes ignored", id, Op::results, {}, 0, {0x01, 0xFF, 0xFF}, 0, {0x01}, meta_only, ""},
      {"results empty answer", id, Op::results, {}, 0, {}, 0x10, {}, meta_only, read_beyond},
      {"start application error of two bytes", id, Op::start, {}, 2, {0x22, 0x31}, 0x10, {}, meta_only, read_beyond},
      {"results application error with five bytes",
       id,
       Op::results,
       {},
       2,
       {0x7F, 0x31, 0x24, 1, 2},
       0x7F,
       {},
       meta_only,
       ""},
      {"stop application error code 0", id, Op::stop, {}, 2, {0x22, 0x31, 0x00}, 0x10, {}, meta_only, ""},
      {"stop transport error", id, Op::stop, {}, 0x86, {}, 0x10, {}, meta_only, R"("5_error_code":134)"},
      {"results service gone", id, Op::results, {}, 0xFF, {}, 0x10, {}, meta_only, R"("5_error_code":255)"},
      {"start invalid return code",
       id,
       Op::start,
       {},
       0x7F,
       {},
       0x10,
       {},
       meta_only,
       "Method_call_response_invalid_code"},
  };
}

}  // namespace diag_test
