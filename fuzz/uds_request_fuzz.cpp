// Feeds arbitrary input to the request parser of the diagnostic manager stand-in. Input: byte 0
// chooses the path, the rest is either request bytes (decode_request and the answers built for
// it) or request text (parse_hex and to_hex).
//
// Nothing may throw or crash. A decoded request echoes its service and carries exactly the
// identifier and option bytes the request holds, or else a negative response code is given;
// parsed text gives exactly the bytes its hexadecimal digits spell, or else an error text;
// to_hex output parses back to the same bytes. Anything else aborts.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/uds.h"

namespace {

using diag_host::Bytes;

[[noreturn]] void fail(char const* what) {
  std::fprintf(stderr, "fuzz check failed: %s\n", what);
  std::abort();
}

void check(bool condition, char const* what) {
  if (!condition) fail(what);
}

void decode(Bytes const& bytes) {
  diag_host::Decoded const decoded = diag_host::decode_request(bytes);
  check(decoded.request.has_value() != (decoded.nrc != 0), "neither or both of a request and a negative code");
  if (bytes.empty()) {
    check(!decoded.request.has_value(), "an empty request was accepted");
    return;
  }
  check(decoded.sid == bytes[0], "the service is not echoed");
  if (!decoded.request) {
    Bytes const negative = diag_host::negative_response(decoded.sid, decoded.nrc);
    check(negative == Bytes({0x7F, decoded.sid, decoded.nrc}), "negative response layout");
    return;
  }
  diag_host::Request const& request = *decoded.request;
  check(request.sid == bytes[0], "request service");
  if (request.sid == diag_host::sid_read_data_by_identifier) {
    check(bytes.size() == 3, "a read of another length than one identifier was accepted");
    check(request.operation == diag_host::Operation::read, "read operation");
    check(request.identifier == (bytes[1] << 8 | bytes[2]), "read identifier");
    check(request.options.empty(), "a read carries option bytes");
  } else if (request.sid == diag_host::sid_routine_control) {
    check(bytes.size() >= 4, "a routine request without its identifier was accepted");
    check(request.sub_function == bytes[1], "sub-function");
    static constexpr diag_host::Operation by_sub_function[] = {diag_host::Operation::start, diag_host::Operation::stop,
                                                               diag_host::Operation::request_results};
    check(bytes[1] >= 1 && bytes[1] <= 3 && request.operation == by_sub_function[bytes[1] - 1], "routine operation");
    check(request.identifier == (bytes[2] << 8 | bytes[3]), "routine identifier");
    check(request.options == Bytes(bytes.begin() + 4, bytes.end()), "option bytes");
  } else {
    fail("a request of another service was accepted");
  }

  Bytes const data(bytes.rbegin(), bytes.rend());
  Bytes const positive = diag_host::positive_response(request, data);
  Bytes expected{static_cast<std::uint8_t>(request.sid + 0x40)};
  if (request.sid == diag_host::sid_routine_control) expected.push_back(request.sub_function);
  expected.push_back(static_cast<std::uint8_t>(request.identifier >> 8));
  expected.push_back(static_cast<std::uint8_t>(request.identifier & 0xFF));
  expected.insert(expected.end(), data.begin(), data.end());
  check(positive == expected, "positive response layout");
}

int digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The bytes the text spells: whitespace-separated groups of an even number of hex digits.
std::optional<Bytes> spelled(std::string_view text) {
  Bytes bytes;
  std::size_t i = 0;
  while (i < text.size()) {
    if (std::isspace(static_cast<unsigned char>(text[i]))) {
      ++i;
      continue;
    }
    std::size_t const start = i;
    while (i < text.size() && !std::isspace(static_cast<unsigned char>(text[i]))) {
      if (digit(text[i]) < 0) return std::nullopt;
      ++i;
    }
    if ((i - start) % 2 != 0) return std::nullopt;
    for (std::size_t k = start; k < i; k += 2) {
      bytes.push_back(static_cast<std::uint8_t>(digit(text[k]) << 4 | digit(text[k + 1])));
    }
  }
  return bytes;
}

void parse(std::string_view text) {
  diag_host::Hex_result const result = diag_host::parse_hex(text);
  check(result.bytes.has_value() == result.error.empty(), "neither or both of bytes and an error");
  std::optional<Bytes> const expected = spelled(text);
  check(result.bytes.has_value() == expected.has_value(), "text accepted or refused wrongly");
  if (!result.bytes) return;
  check(*result.bytes == *expected, "parsed bytes differ from the text");
  std::string const hex = diag_host::to_hex(*result.bytes);
  check(hex.size() == (result.bytes->empty() ? 0 : result.bytes->size() * 3 - 1), "to_hex length");
  diag_host::Hex_result const again = diag_host::parse_hex(hex);
  check(again.bytes.has_value() && *again.bytes == *result.bytes, "to_hex does not parse back");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
  if (size < 1) return 0;
  try {
    if (data[0] & 1) {
      parse(std::string_view(reinterpret_cast<char const*>(data + 1), size - 1));
    } else {
      decode(Bytes(data + 1, data + size));
    }
  } catch (std::exception const& e) {
    std::fprintf(stderr, "%s\n", e.what());
    fail("the parser threw");
  } catch (...) {
    fail("the parser threw");
  }
  return 0;
}
