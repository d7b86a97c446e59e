#pragma once
// Table tests of identifier units: each row offers the unit's service in the simulated world
// with one scripted answer, constructs the unit's extension through the exported factory, runs
// one operation and checks the result, the exact UDS bytes, the exact SOME/IP request (routines)
// and, where given, one log line. A table registered with table() marks its units as covered;
// the unit-row tests fail for any unit that no table covers.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "frame/entry_points.h"
#include "support/unit_rows.h"
#include "support/world_fixture.h"

namespace diag_test {

// One read of a data identifier whose service answers Read with `code` and `payload`.
struct Did_case {
  char const* name;
  std::uint16_t id;
  std::uint8_t code;  // return code of the service's answer
  Bytes payload;      // the answer's SOME/IP payload
  std::uint8_t result;
  Bytes appended;      // the bytes read appends after 62 <id>
  std::string logged;  // text that exactly one log line holds, if not empty
};

enum class Op : std::uint8_t { start = 1, stop = 2, results = 3 };

// One RoutineControl operation of a routine whose service answers the operation's method with
// `code` and `payload` (its other methods answer code 0 with an empty payload).
struct Rid_case {
  char const* name;
  std::uint16_t id;
  Op op;
  Bytes options;  // the request's option bytes
  std::uint8_t code;
  Bytes payload;
  std::uint8_t result;
  Bytes appended;  // the bytes the operation appends after 71 <sub-function> <id>
  // The SOME/IP request of the operation's method after the (empty) meta map, or std::nullopt
  // when the operation must not call the service at all (0x13, or a method the shape lacks).
  std::optional<Bytes> request;
  std::string logged;
};

// The identifiers that registered tables cover, per family (false: data identifiers).
inline std::set<std::pair<bool, std::uint16_t>>& covered_units() {
  static std::set<std::pair<bool, std::uint16_t>> covered;
  return covered;
}

inline std::vector<Did_case> table(std::vector<Did_case> cases) {
  for (auto const& c : cases) covered_units().insert({false, c.id});
  return cases;
}
inline std::vector<Rid_case> table(std::vector<Rid_case> cases) {
  for (auto const& c : cases) covered_units().insert({true, c.id});
  return cases;
}

inline char const* method_of(Op op) {
  switch (op) {
    case Op::start:
      return "Start";
    case Op::stop:
      return "Stop";
    case Op::results:
      return "RequestResults";
  }
  return "";
}

// n bytes counting up from `first` (wrapping), so every position is recognisable.
inline Bytes run(std::size_t n, std::uint8_t first = 0x30) {
  Bytes bytes(n);
  for (std::size_t i = 0; i < n; ++i) bytes[i] = static_cast<std::uint8_t>(first + i);
  return bytes;
}
// A SOME/IP length field followed by the given bytes.
// (Built byte by byte: GCC 12 at -O3 warns falsely about inserting a range into a short vector.)
inline Bytes field(std::uint32_t length, Bytes const& bytes) {
  Bytes out;
  out.reserve(4 + bytes.size());
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(std::uint8_t(length >> shift));
  for (auto byte : bytes) out.push_back(byte);
  return out;
}
inline Bytes join(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (auto const& part : parts) {
    for (auto byte : part) out.push_back(byte);
  }
  return out;
}

// The "2_data" of a response record with the given members, and of a request record with the
// given inputs after an empty meta map.
inline std::string generated(std::string const& members) {
  return R"("2_data":{"1_generated_type":{)" + members + "}}";
}
inline std::string sent(std::string const& inputs) { return R"("2_data":{"1_map":{})" + inputs + "}"; }

// Texts of the decoders' failures, as they appear in the Error records.
inline std::string const record_length_smaller =
    "Violation of [PRS_SOMEIP_00900]: Record length provided by sender is smaller than expected.";
inline std::string const read_beyond = "Read beyond the end of the data buffer";
inline std::string const invalid_end = "Deserialization calculated invalid end position.";

class Unit_table_test : public World_test {
 protected:
  void run_cases(std::vector<Did_case> const& cases) {
    for (auto const& c : cases) {
      SCOPED_TRACE(c.name);
      prepare(unit_row(false, c.id), "Read", c.code, c.payload);
      auto* extension = construct_extension_did(c.id);
      ASSERT_NE(extension, nullptr);
      extension->start_find_service("1");
      settle();
      Bytes const prefix{0x62, std::uint8_t(c.id >> 8), std::uint8_t(c.id)};
      Bytes response = prefix;
      EXPECT_EQ(within(std::chrono::seconds(10), [&] { return extension->read({}, response); }), c.result);
      EXPECT_EQ(hex(response), hex(join({prefix, c.appended})));
      check_logged(c.logged);
      Bytes data{9};
      EXPECT_EQ(extension->write({}, data), 0);  // no data identifier is writable
      EXPECT_EQ(data, Bytes{9});
      extension->stop_find_service();
      destroy_extension_did(extension);
    }
  }

  void run_cases(std::vector<Rid_case> const& cases) {
    for (auto const& c : cases) {
      SCOPED_TRACE(c.name);
      std::string const method = method_of(c.op);
      prepare(unit_row(true, c.id), method, c.code, c.payload);
      auto* extension = construct_extension_rid(c.id);
      ASSERT_NE(extension, nullptr);
      extension->start_find_service("1");
      settle();
      Bytes const prefix{0x71, std::uint8_t(c.op), std::uint8_t(c.id >> 8), std::uint8_t(c.id)};
      Bytes response = prefix;
      Bytes request = c.options;
      auto const result = within(std::chrono::seconds(10), [&] {
        switch (c.op) {
          case Op::start:
            return extension->start(request, {}, response);
          case Op::stop:
            return extension->stop(request, {}, response);
          case Op::results:
            return extension->request_results(request, {}, response);
        }
        return std::uint8_t{0xEE};
      });
      EXPECT_EQ(result, c.result);
      EXPECT_EQ(hex(response), hex(join({prefix, c.appended})));
      EXPECT_EQ(hex(request), hex(c.options)) << "the option bytes were changed";
      settle();
      std::vector<Bytes> sent;
      for (auto const& call : world.calls()) {
        if (call.method == method) sent.push_back(call.request);
      }
      if (c.request) {
        ASSERT_EQ(sent.size(), 1u) << method << " was not called exactly once";
        EXPECT_EQ(hex(sent.front()), hex(join({Bytes{0, 0, 0, 0}, *c.request})));
      } else {
        EXPECT_TRUE(sent.empty()) << method << " was called";
      }
      check_logged(c.logged);
      extension->stop_find_service();
      destroy_extension_rid(extension);
    }
  }

 private:
  void prepare(Unit_row const& row, std::string const& method, std::uint8_t code, Bytes const& payload) {
    world.reset();
    capture.sink().clear();
    world.offer(row.service_name(), "1")->on(method, standin::Reply{code, payload});
  }

  void check_logged(std::string const& logged) {
    if (!logged.empty()) {
      EXPECT_EQ(count_of(logged), 1u) << "no single log line holds " << logged;
    }
  }
};

}  // namespace diag_test
