#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform_api.h"

namespace fenra::com::runtime {

class Instance_id {
 public:
  Instance_id() = default;
  explicit Instance_id(std::string text) : text_(std::move(text)) {}
  std::string const& to_string() const noexcept { return text_; }
  friend bool operator==(Instance_id const& a, Instance_id const& b) { return a.text_ == b.text_; }

 private:
  std::string text_;
};

class Service_id {
 public:
  Service_id() = default;
  explicit Service_id(std::string text) : text_(std::move(text)) {}
  std::string const& to_string() const noexcept { return text_; }
  friend bool operator==(Service_id const& a, Service_id const& b) { return a.text_ == b.text_; }

 private:
  std::string text_;
};

// A service interface name held as a literal: size counts the terminating NUL.
struct Service_id_literal {
  std::uint64_t size;
  char const* chars;
};

class Offered_instance;  // the runtime's record of one offered service instance

// Shared handle on one found service instance.
class PLATFORM_API Service_handle {
 public:
  Service_handle(Service_id service, Instance_id instance, std::shared_ptr<Offered_instance> target)
      : service_(std::move(service)), instance_(std::move(instance)), target_(std::move(target)) {}
  Service_id const& service_id() const noexcept { return service_; }
  Instance_id const& instance_id() const noexcept { return instance_; }
  std::shared_ptr<Offered_instance> const& target() const noexcept { return target_; }

 private:
  Service_id service_;
  Instance_id instance_;
  std::shared_ptr<Offered_instance> target_;
};

// A payload handed to or received from a port: a view of bytes in a shared buffer.
struct Serialized_payload {
  std::uint32_t reserved{0};
  std::shared_ptr<std::vector<std::uint8_t>> buffer;
  std::uint8_t const* begin_ptr{nullptr};
  std::uint8_t const* end_ptr{nullptr};

  std::uint8_t const* begin() const noexcept { return begin_ptr; }
  std::uint8_t const* end() const noexcept { return end_ptr; }
  std::size_t size() const noexcept { return static_cast<std::size_t>(end_ptr - begin_ptr); }
};

// The runtime's record of one method call in flight; opaque to the binding.
class PLATFORM_API Method_call {
 public:
  virtual ~Method_call();
};

}  // namespace fenra::com::runtime
