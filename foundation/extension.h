#pragma once
// The interfaces through which the diagnostic manager drives an extension. The slot order of
// the virtual operations is part of the host interface and must not change.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace kesto::dm::types {
// One byte: 0 for a positive response, otherwise the negative response code.
using UDSResponseCodeType = std::uint8_t;
}  // namespace kesto::dm::types

namespace kesto::dm::foundation::extension {

using Meta = std::map<std::string, std::string>;
using Bytes = std::vector<std::uint8_t>;
using kesto::dm::types::UDSResponseCodeType;

class Extension {
 public:
  virtual ~Extension() = default;
};

class Extension_data_identifier : public Extension {
 public:
  ~Extension_data_identifier() override = default;
  virtual void start_find_service(std::string const& instance) = 0;
  virtual void stop_find_service() = 0;
  virtual UDSResponseCodeType read(Meta const& /*meta*/, Bytes& /*response*/) { return 0; }
  // No data identifier is writable: a write answers 0 and changes nothing.
  virtual UDSResponseCodeType write(Meta const& /*meta*/, Bytes& /*data*/) { return 0; }
  virtual bool cancel(Meta const& /*meta*/) { return false; }
};

class Extension_routine_control : public Extension {
 public:
  ~Extension_routine_control() override = default;
  virtual void start_find_service(std::string const& instance) = 0;
  virtual void stop_find_service() = 0;
  virtual UDSResponseCodeType start(Bytes& /*request*/, Meta const& /*meta*/, Bytes& /*response*/) { return 0; }
  virtual UDSResponseCodeType stop(Bytes& /*request*/, Meta const& /*meta*/, Bytes& /*response*/) { return 0; }
  virtual UDSResponseCodeType request_results(Bytes& /*request*/, Meta const& /*meta*/, Bytes& /*response*/) {
    return 0;
  }
  virtual bool cancel(Meta const& /*meta*/) { return false; }
};

}  // namespace kesto::dm::foundation::extension
