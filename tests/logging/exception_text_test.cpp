/*
 * Tests to_string on an exception pointer: a std::exception becomes "Exception: " followed by its
 * what() text, with fixed wording when what() is null and nothing after the prefix when the text
 * is empty. A non-standard exception is rethrown as it is, and an empty pointer raises
 * std::invalid_argument.
 */
#include "logging/exception_text.h"

#include <exception>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using kesto::com::cpp_binding::to_string;

// what() returns null, to reach the branch that writes fixed wording in place of the text.
struct Null_what : std::exception {
  char const* what() const noexcept override { return nullptr; }
};

// Shaped like the binding's transport failure: a fixed message and a code.
struct Transport_like : std::runtime_error {
  // Only the message reaches the text; the stored code 0x8A does not appear in it.
  explicit Transport_like(std::uint8_t c) : std::runtime_error("Transport exception"), code(c) {}
  std::uint8_t code;
};

struct Service_not_available_like : std::exception {
  char const* what() const noexcept override { return "Service not available exception"; }
};

TEST(Exception_text, DescribesStandardExceptions) {
  struct Case {
    std::exception_ptr error;
    std::string text;
  };
  std::vector<Case> const cases = {
      {std::make_exception_ptr(std::out_of_range("Read beyond the end of the data buffer")),
       "Exception: Read beyond the end of the data buffer"},
      {std::make_exception_ptr(Transport_like(0x8A)), "Exception: Transport exception"},
      {std::make_exception_ptr(Service_not_available_like{}), "Exception: Service not available exception"},
      {std::make_exception_ptr(Null_what{}), "Exception: what() returned null ptr"},
      {std::make_exception_ptr(std::runtime_error("")), "Exception: "},
  };
  for (auto const& c : cases) {
    EXPECT_EQ(to_string(c.error), c.text);
  }
}

TEST(Exception_text, NonStandardExceptionPassesThrough) {
  EXPECT_THROW(to_string(std::make_exception_ptr(42)), int);
}

TEST(Exception_text, NullPointerIsRejected) {
  EXPECT_THROW(to_string(std::exception_ptr{}), std::invalid_argument);
}

}  // namespace
