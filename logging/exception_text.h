#pragma once
// The text an incident carries for a stored exception.
#include <exception>
#include <string>

namespace kesto::com::cpp_binding {

// "Exception: " followed by what() of the held std::exception ("what() returned null ptr" when
// what() gives a null pointer). An exception that is not a std::exception is rethrown to the
// caller; a null pointer holds no exception and throws std::invalid_argument.
std::string to_string(std::exception_ptr const& e);

}  // namespace kesto::com::cpp_binding
