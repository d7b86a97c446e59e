#pragma once
// Failures of a method call. Binding failures (no service, a transport error, an answer that
// cannot be decoded) derive from Infrastructure_exception; a service's refusal is its own
// application error, derived from Application_error_exception.
#include <cstdint>
#include <exception>
#include <stdexcept>
#include <string>

namespace kesto::com::someip::serialization {
class Serializer;
}  // namespace kesto::com::someip::serialization

namespace kesto::com {

class Infrastructure_exception : public std::logic_error {
 public:
  explicit Infrastructure_exception(std::string const& message);
  explicit Infrastructure_exception(char const* message);
  ~Infrastructure_exception() override;
};

// A transport failure: the runtime's return code (0x81, 0x82, 0x86), or 0x8A for an invalid
// return code and for an answer that cannot be decoded.
class Transport_exception : public Infrastructure_exception {
 public:
  explicit Transport_exception(std::uint8_t code);
  ~Transport_exception() override;

  std::uint8_t code() const noexcept { return code_; }

 private:
  std::uint8_t code_;
};

class Service_not_available_exception : public Infrastructure_exception {
 public:
  Service_not_available_exception();
  ~Service_not_available_exception() override;
};

}  // namespace kesto::com

namespace kesto::com::cpp_binding {

// Base of every service's UDSServiceFailed.
class Application_error_exception : public std::exception {
 public:
  ~Application_error_exception() override;

  char const* what() const noexcept override = 0;
  // The return code that carries this application error.
  virtual std::uint8_t error() const noexcept = 0;
  // Appends the error's record to a payload.
  virtual void serialize(kesto::com::someip::serialization::Serializer& serializer) const = 0;

 protected:
  Application_error_exception() noexcept = default;
  Application_error_exception(Application_error_exception const&) noexcept = default;
  Application_error_exception& operator=(Application_error_exception const&) noexcept = default;
};

}  // namespace kesto::com::cpp_binding
