#include "logging/exception_text.h"

#include <stdexcept>

namespace kesto::com::cpp_binding {

std::string to_string(std::exception_ptr const& e) {
  // Rethrowing a null exception pointer is undefined; report it as bad input instead.
  if (!e) throw std::invalid_argument("no exception to describe");
  try {
    std::rethrow_exception(e);
  } catch (std::exception const& exception) {
    char const* what = exception.what();
    return std::string("Exception: ") + (what != nullptr ? what : "what() returned null ptr");
  }
}

}  // namespace kesto::com::cpp_binding
