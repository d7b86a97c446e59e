/*
 * Defines the failure exceptions' constructors and destructors out of line, each with its fixed
 * message, and the payload reader behind UDS_service_failed's codes.
 */
#include "binding/exceptions.h"

#include <cstddef>
#include <stdexcept>
#include <vector>

#include "binding/application_error.h"

namespace kesto::com {

Infrastructure_exception::Infrastructure_exception(std::string const& message) : std::logic_error(message) {}

Infrastructure_exception::Infrastructure_exception(char const* message) : std::logic_error(message) {}

Infrastructure_exception::~Infrastructure_exception() = default;

// The message is the same for every code; the code itself is kept only in code_.
Transport_exception::Transport_exception(std::uint8_t code)
    : Infrastructure_exception("Transport exception"), code_(code) {}

Transport_exception::~Transport_exception() = default;

Service_not_available_exception::Service_not_available_exception()
    : Infrastructure_exception("Service not available exception") {}

Service_not_available_exception::~Service_not_available_exception() = default;

}  // namespace kesto::com

namespace kesto::com::cpp_binding {

Application_error_exception::~Application_error_exception() = default;

namespace detail {

void read_error_codes(std::vector<std::uint8_t> const& payload, kesto::dm::types::UDSResponseCodeType* codes,
                      std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    // The length is checked before each byte. With count 3 and a 2-byte payload, codes[0] and
    // codes[1] are written and i = 2 throws, leaving codes partly filled.
    if (payload.size() < i + 1) throw std::out_of_range("Read beyond the end of the data buffer");
    codes[i] = payload[i];
  }
}

}  // namespace detail

}  // namespace kesto::com::cpp_binding
