/*
 * Converts between text, bytes and UDS messages. parse_hex and to_hex go between hex text and
 * bytes, and shown_text makes any text fit for an error message. decode_request takes a request's
 * bytes apart, and positive_response and negative_response build the answer. decode_request
 * accepts ReadDataByIdentifier with exactly one identifier and RoutineControl with sub-function
 * 01, 02 or 03. Any other shape yields a negative response code instead of a Request.
 */
#include "host/uds.h"

#include <algorithm>

namespace diag_host {

namespace {

// -1 marks a non-hex character; parse_hex tests every character of a group this way before
// converting any of it.
int hex_value(char c) noexcept {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool is_space(char c) noexcept { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

// A character as it can be shown in an error message.
std::string printable(char c) {
  auto const u = static_cast<unsigned char>(c);
  // Printable ASCII is quoted; anything else, including bytes above 0x7F, is written as two hex
  // digits, so a tab becomes "byte 0x09".
  if (u >= 0x20 && u < 0x7F) return std::string("'") + c + "'";
  static char const digits[] = "0123456789ABCDEF";
  return std::string("byte 0x") + digits[u >> 4] + digits[u & 0x0F];
}

}  // namespace

// Scans whitespace-separated groups. The first bad character or odd-length group stops the scan
// with only error set, giving a 1-based position. "22f1 90" yields 22 F1 90. Empty or
// all-whitespace text yields an empty byte vector, not an error.
Hex_result parse_hex(std::string_view text) {
  Hex_result result;
  Bytes bytes;
  std::size_t i = 0;
  while (i < text.size()) {
    if (is_space(text[i])) {
      ++i;
      continue;
    }
    std::size_t const group_start = i;
    while (i < text.size() && !is_space(text[i])) {
      if (hex_value(text[i]) < 0) {
        result.error = printable(text[i]) + " at position " + std::to_string(i + 1) + " is not a hexadecimal digit";
        return result;
      }
      ++i;
    }
    std::string_view const group = text.substr(group_start, i - group_start);
    if (group.size() % 2 != 0) {
      result.error = "odd number of hex digits in '" + shown_text(group) + "'";
      return result;
    }
    for (std::size_t k = 0; k < group.size(); k += 2) {
      // High digit first: "F1" gives 15*16+1 = 241.
      bytes.push_back(static_cast<std::uint8_t>(hex_value(group[k]) * 16 + hex_value(group[k + 1])));
    }
  }
  result.bytes = std::move(bytes);
  return result;
}

std::string shown_text(std::string_view text) {
  static char const digits[] = "0123456789ABCDEF";
  std::string shown;
  // The cut counts input characters, and an escape can make one of them up to four output
  // characters.
  std::size_t const kept = std::min(text.size(), max_shown_characters);
  for (std::size_t i = 0; i < kept; ++i) {
    auto const u = static_cast<unsigned char>(text[i]);
    if (u == '\t') {
      shown += "\\t";
    } else if (u == '\r') {
      shown += "\\r";
    } else if (u == '\n') {
      shown += "\\n";
    } else if (u == '\\') {
      shown += "\\\\";
    } else if (u < 0x20 || u >= 0x7F) {
      shown += "\\x";
      shown += digits[u >> 4];
      shown += digits[u & 0x0F];
    } else {
      shown += static_cast<char>(u);
    }
  }
  // A 100-character text shows its first 64 characters followed by "... (100 characters)".
  if (kept < text.size()) shown += "... (" + std::to_string(text.size()) + " characters)";
  return shown;
}

std::string to_hex(Bytes const& bytes) {
  static char const digits[] = "0123456789ABCDEF";
  std::string text;
  text.reserve(bytes.size() * 3);
  for (auto const b : bytes) {
    if (!text.empty()) text += ' ';
    text += digits[b >> 4];
    text += digits[b & 0x0F];
  }
  return text;
}

Decoded decode_request(Bytes const& bytes) {
  Decoded decoded;
  // An empty request gets the length code with sid left 0.
  if (bytes.empty()) {
    decoded.nrc = nrc_incorrect_message_length;
    return decoded;
  }
  decoded.sid = bytes[0];
  switch (decoded.sid) {
    case sid_read_data_by_identifier: {
      // One data identifier per request.
      if (bytes.size() != 3) {
        decoded.nrc = nrc_incorrect_message_length;
        return decoded;
      }
      Request request;
      request.sid = decoded.sid;
      request.operation = Operation::read;
      // The identifier is big-endian: 22 F1 90 gives 0xF190.
      request.identifier = static_cast<std::uint16_t>((bytes[1] << 8) | bytes[2]);
      decoded.request = std::move(request);
      return decoded;
    }
    case sid_routine_control: {
      // SID, sub-function and the two bytes of the routine identifier at least.
      if (bytes.size() < 4) {
        decoded.nrc = nrc_incorrect_message_length;
        return decoded;
      }
      Request request;
      request.sid = decoded.sid;
      request.sub_function = bytes[1];
      switch (bytes[1]) {
        case 0x01:
          request.operation = Operation::start;
          break;
        case 0x02:
          request.operation = Operation::stop;
          break;
        case 0x03:
          request.operation = Operation::request_results;
          break;
        default:
          decoded.nrc = nrc_sub_function_not_supported;
          return decoded;
      }
      request.identifier = static_cast<std::uint16_t>((bytes[2] << 8) | bytes[3]);
      // Bytes after the RID become the options, so 31 01 02 03 has none.
      request.options.assign(bytes.begin() + 4, bytes.end());
      decoded.request = std::move(request);
      return decoded;
    }
    default:
      // sid stays set, so the caller can echo it in 7F sid 11.
      decoded.nrc = nrc_service_not_supported;
      return decoded;
  }
}

Bytes positive_response(Request const& request, Bytes const& data) {
  Bytes response;
  response.reserve(4 + data.size());
  // 0x22 becomes 0x62 and 0x31 becomes 0x71; RoutineControl also echoes the sub-function before
  // the identifier.
  response.push_back(static_cast<std::uint8_t>(request.sid + positive_response_offset));
  if (request.sid == sid_routine_control) response.push_back(request.sub_function);
  response.push_back(static_cast<std::uint8_t>(request.identifier >> 8));
  response.push_back(static_cast<std::uint8_t>(request.identifier & 0xFF));
  response.insert(response.end(), data.begin(), data.end());
  return response;
}

Bytes negative_response(std::uint8_t sid, std::uint8_t nrc) { return Bytes{negative_response_sid, sid, nrc}; }

}  // namespace diag_host
