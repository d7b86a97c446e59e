#pragma once
// Expected incident lines, built from their parts so tests compare whole records.
#include <cstdint>
#include <string>

namespace diag_test {

inline std::string service_id_json(std::string const& service) {
  return R"({"1_id":"Service_id","string":")" + service + R"("})";
}
inline std::string instance_id_json(std::string const& instance) {
  return R"({"1_id":"Instance_id","2_string":")" + instance + R"("})";
}

// A method-call incident: "1_incident" with the method id and, where given, the error code.
inline std::string method_incident(std::string const& id, std::string const& service, std::string const& instance,
                                   unsigned method, int error_code = -1) {
  std::string text = R"({"1_id":")" + id + R"(","2_service_id":)" + service_id_json(service) +
                     R"(,"3_instance_id":)" + instance_id_json(instance) + R"(,"4_method_id":)" +
                     std::to_string(method);
  if (error_code >= 0) text += R"(,"5_error_code":)" + std::to_string(error_code);
  return text + "}";
}

inline std::string record(std::string const& incident, std::string const& data = {}) {
  return R"({"1_incident":)" + incident + (data.empty() ? std::string() : R"(,"2_data":)" + data) + "}";
}

}  // namespace diag_test
