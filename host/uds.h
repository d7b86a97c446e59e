#pragma once
// UDS request parsing and response formatting for the diagnostic manager stand-in. Pure
// functions without any state, so that they can be tested and fuzzed on their own.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace diag_host {

using Bytes = std::vector<std::uint8_t>;

inline constexpr std::uint8_t sid_read_data_by_identifier = 0x22;
inline constexpr std::uint8_t sid_routine_control = 0x31;
inline constexpr std::uint8_t negative_response_sid = 0x7F;
inline constexpr std::uint8_t positive_response_offset = 0x40;

// Negative response codes the stand-in gives by itself.
inline constexpr std::uint8_t nrc_general_reject = 0x10;
inline constexpr std::uint8_t nrc_service_not_supported = 0x11;
inline constexpr std::uint8_t nrc_sub_function_not_supported = 0x12;
inline constexpr std::uint8_t nrc_incorrect_message_length = 0x13;
inline constexpr std::uint8_t nrc_request_out_of_range = 0x31;

// Text of hexadecimal bytes: whitespace-separated groups, each of an even number of hex
// digits ("22F190", "22 F1 90", "22f1 90"). Either the bytes or an error text is set.
struct Hex_result {
  std::optional<Bytes> bytes;
  std::string error;
};
Hex_result parse_hex(std::string_view text);

// Request text as it is echoed in a message: control characters and bytes outside printable
// ASCII written as \t, \r, \n or \xNN, and a text longer than max_shown_characters cut, with
// "... (N characters)" giving its full length.
inline constexpr std::size_t max_shown_characters = 64;
std::string shown_text(std::string_view text);

// "62 F1 90": upper-case hex bytes separated by single spaces; empty for no bytes.
std::string to_hex(Bytes const& bytes);

enum class Operation : std::uint8_t { read, start, stop, request_results };

// A request the stand-in hands to an extension.
struct Request {
  std::uint8_t sid{0};
  Operation operation{Operation::read};
  std::uint8_t sub_function{0};  // RoutineControl only
  std::uint16_t identifier{0};   // the DID or the RID
  Bytes options;                 // RoutineControl option bytes
};

// The outcome of looking at a request's bytes: either a request to hand on, or the negative
// response code the stand-in answers itself (nrc != 0).
struct Decoded {
  std::uint8_t sid{0};
  std::optional<Request> request;
  std::uint8_t nrc{0};
};

// Checks service, length and sub-function. The bytes must not be empty.
Decoded decode_request(Bytes const& bytes);

// 62 DIDhi DIDlo data... or 71 sub RIDhi RIDlo data...
Bytes positive_response(Request const& request, Bytes const& data);
// 7F SID NRC
Bytes negative_response(std::uint8_t sid, std::uint8_t nrc);

}  // namespace diag_host
