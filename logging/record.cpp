// JSON form of the incidents and runtime identifiers, and the text of one incident record.
// This is the only place where the log data meets the JSON library: the templates in the
// headers hand over light json::Value trees, which are converted and dumped here.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <map>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include "logging/dlt_target.h"
#include "logging/incidents.h"
#include "logging/log_value.h"
#include "serialization/json_value.h"

namespace {

// The JSON of a value of this library's or the runtime's types. Built into a complete local
// value: nlohmann's converting constructor does not release what a throwing to_json already
// allocated, so these types are never converted implicitly.
template <class T>
nlohmann::json json_of(T const& value) {
  nlohmann::json j;
  to_json(j, value);
  return j;
}

}  // namespace

namespace fenra::com::runtime {

void to_json(nlohmann::json& j, Instance_id const& id) {
  j = nlohmann::json::object();
  j["1_id"] = "Instance_id";
  j["2_string"] = id.to_string();
}

void to_json(nlohmann::json& j, Service_id const& id) {
  j = nlohmann::json::object();
  j["1_id"] = "Service_id";
  j["string"] = id.to_string();
}

void to_json(nlohmann::json& j, Service_id_literal const& id) {
  // A null pointer would be undefined to read; it drops the record like any failed build.
  if (id.chars == nullptr) throw std::invalid_argument("service id literal without characters");
  j = nlohmann::json::object();
  j["1_id"] = "Service_id";
  j["2_char const*"] = std::string(id.chars);
}

void to_json(nlohmann::json& j, Service_handle const& handle) {
  j = nlohmann::json::object();
  j["1_id"] = "Service_handle";
  j["2_service_id"] = json_of(handle.service_id());
  j["3_instance_id"] = json_of(handle.instance_id());
}

}  // namespace fenra::com::runtime

namespace kesto::com::cpp_binding::log::incidents {

namespace {

nlohmann::json head(char const* id, Service_info const& info) {
  nlohmann::json j = nlohmann::json::object();
  j["1_id"] = id;
  j["2_service_id"] = json_of(info.service_id);
  j["3_instance_id"] = json_of(info.instance_id);
  return j;
}

nlohmann::json head(char const* id, fenra::com::runtime::Service_id const& service,
                    fenra::com::runtime::Instance_id const& instance) {
  nlohmann::json j = nlohmann::json::object();
  j["1_id"] = id;
  j["2_service_id"] = json_of(service);
  j["3_instance_id"] = json_of(instance);
  return j;
}

template <class Incident>
nlohmann::json method_call(char const* id, Incident const& incident) {
  nlohmann::json j = head(id, incident.service_info);
  j["4_method_id"] = incident.method_id;
  return j;
}

template <class Incident>
nlohmann::json method_call_with_code(char const* id, Incident const& incident) {
  nlohmann::json j = method_call(id, incident);
  j["5_error_code"] = incident.error_code;
  return j;
}

}  // namespace

void to_json(nlohmann::json& j, Method_call_request_tx const& incident) {
  j = method_call("Method_call_request_tx", incident);
}
void to_json(nlohmann::json& j, Method_call_request_cancelled const& incident) {
  j = method_call("Method_call_request_cancelled", incident);
}
void to_json(nlohmann::json& j, Method_call_response_rx const& incident) {
  j = method_call_with_code("Method_call_response_rx", incident);
}
void to_json(nlohmann::json& j, Method_call_request_err const& incident) {
  j = method_call_with_code("Method_call_request_err", incident);
}
void to_json(nlohmann::json& j, Method_call_response_invalid_code const& incident) {
  j = method_call_with_code("Method_call_response_invalid_code", incident);
}
void to_json(nlohmann::json& j, Method_call_deserializer_exception const& incident) {
  j = method_call_with_code("Method_call_deserializer_exception", incident);
}
void to_json(nlohmann::json& j, Find_service_result const& incident) {
  j = head("Find_service_result", incident.service_id, incident.instance_id);
}
void to_json(nlohmann::json& j, Find_service_handler_exception const& incident) {
  j = head("Find_service_handler_exception", incident.service_id, incident.instance_id);
}
void to_json(nlohmann::json& j, Find_service_handler_performance const& incident) {
  j = head("Find_service_handler_performance", incident.service_id, incident.instance_id);
  j["4_time"] = incident.time;
}

// The two flag bytes are written as decimal text, not as numbers.
template <class T, std::enable_if_t<std::is_same_v<T, Service_proxy_constructed>, int> = 0>
void to_json(nlohmann::json& j, T const& incident) {
  j = head("Service_proxy_constructed", incident.service_info);
  j["4_struct4bytes"] = std::to_string(static_cast<unsigned>(incident.flag1));
  j["5_utf8simple"] = std::to_string(static_cast<unsigned>(incident.flag2));
}

}  // namespace kesto::com::cpp_binding::log::incidents

namespace ara::com::log::incidents {

void to_json(nlohmann::json& j, Find_service_start const& incident) {
  j = nlohmann::json::object();
  j["1_id"] = "Find_service_start";
  j["2_service_id"] = json_of(incident.service_id);
  j["3_instance_id"] = json_of(incident.instance_id);
}

void to_json(nlohmann::json& j, Find_service_stop const& incident) {
  j = nlohmann::json::object();
  j["1_id"] = "Find_service_stop";
  j["2_service_id"] = json_of(incident.service_id);
}

}  // namespace ara::com::log::incidents

namespace kesto::com::json::serialization::detail {

// Compact text: no indentation, no spaces, non-ASCII copied unchanged. Text that is not valid
// UTF-8 makes the dump throw; the line then carries the JSON library's message instead.
std::string get_json_dump(nlohmann::json const& j) {
  try {
    return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::strict);
  } catch (std::exception const& e) {
    char const* what = e.what();
    return what != nullptr ? std::string(what) : std::string();
  }
}

namespace {

nlohmann::json to_nlohmann(Value const& value) {
  switch (value.kind()) {
    case Value::Kind::null:
      return nullptr;
    case Value::Kind::number:
      return nlohmann::json(static_cast<std::uint64_t>(value.as_number()));
    case Value::Kind::string:
      return nlohmann::json(value.as_string());
    case Value::Kind::array: {
      nlohmann::json array = nlohmann::json::array();
      for (auto const& item : value.items()) array.push_back(to_nlohmann(item));
      return array;
    }
    case Value::Kind::object: {
      nlohmann::json object = nlohmann::json::object();
      // A later member of the same key replaces the earlier one.
      for (auto const& [key, item] : value.members()) object[key] = to_nlohmann(item);
      return object;
    }
  }
  throw std::logic_error("unknown JSON value kind");
}

// The "N_word" key of the argument or member numbered N.
std::string numbered_key(std::size_t number, char const* word) { return std::to_string(number) + "_" + word; }

nlohmann::json byte_array(Arg const& arg) {
  nlohmann::json array = nlohmann::json::array();
  auto const* bytes = static_cast<std::uint8_t const*>(arg.data);
  array.get_ref<nlohmann::json::array_t&>().reserve(arg.size);
  for (std::size_t i = 0; i < arg.size; ++i) array.push_back(static_cast<std::uint64_t>(bytes[i]));
  return array;
}

nlohmann::json json_of_arg(Arg const& arg, Arg const* members) {
  switch (arg.kind) {
    case Arg::Kind::map: {
      nlohmann::json object = nlohmann::json::object();
      for (auto const& [key, value] : *static_cast<std::map<std::string, std::string> const*>(arg.data)) {
        object[key] = value;
      }
      return object;
    }
    case Arg::Kind::string:
      return nlohmann::json(*static_cast<std::string const*>(arg.data));
    case Arg::Kind::c_string:
      if (arg.data == nullptr) throw std::invalid_argument("null text argument");
      return nlohmann::json(static_cast<char const*>(arg.data));
    case Arg::Kind::number:
      return nlohmann::json(arg.number);
    case Arg::Kind::bytes:
      return byte_array(arg);
    case Arg::Kind::handles: {
      nlohmann::json array = nlohmann::json::array();
      for (auto const& handle : *static_cast<std::vector<fenra::com::runtime::Service_handle> const*>(arg.data)) {
        array.push_back(json_of(handle));
      }
      return array;
    }
    case Arg::Kind::record: {
      nlohmann::json object = nlohmann::json::object();
      for (std::size_t i = 0; i < arg.size; ++i) {
        Arg const& member = members[arg.number + i];
        object[numbered_key(i + 1, member.word)] = json_of_arg(member, members);
      }
      return object;
    }
    case Arg::Kind::redacted:
      return nlohmann::json(std::to_string(arg.size) + " bytes, not logged");
  }
  throw std::logic_error("unknown argument kind");
}

// The "2_data" object: one member per argument, numbered from 1.
nlohmann::json data_of(Arg const* args, std::size_t count, Arg const* members) {
  nlohmann::json data = nlohmann::json::object();
  for (std::size_t i = 0; i < count; ++i) data[numbered_key(i + 1, args[i].word)] = json_of_arg(args[i], members);
  return data;
}

}  // namespace
}  // namespace kesto::com::json::serialization::detail

namespace kesto::com::log::target::detail {

namespace {

template <class Incident>
std::string text_of(Incident const& incident, json::Value const* data) {
  nlohmann::json record = nlohmann::json::object();
  record["1_incident"] = json_of(incident);
  if (data != nullptr) record["2_data"] = json::serialization::detail::to_nlohmann(*data);
  return json::serialization::detail::get_json_dump(record);
}

template <class Incident>
std::string text_of(Incident const& incident, json::serialization::detail::Arg const* data, std::size_t count,
                    json::serialization::detail::Arg const* members) {
  nlohmann::json record = nlohmann::json::object();
  record["1_incident"] = json_of(incident);
  record["2_data"] = json::serialization::detail::data_of(data, count, members);
  return json::serialization::detail::get_json_dump(record);
}

}  // namespace

#define KESTO_INCIDENT_TEXT(NS, TYPE)                                                                         \
  std::string record_text(NS::TYPE const& incident, json::Value const* data) { return text_of(incident, data); } \
  std::string record_text(NS::TYPE const& incident, json::serialization::detail::Arg const* data, std::size_t count, \
                          json::serialization::detail::Arg const* members) {                                   \
    return text_of(incident, data, count, members);                                                            \
  }
KESTO_FOR_EACH_INCIDENT(KESTO_INCIDENT_TEXT)
#undef KESTO_INCIDENT_TEXT

}  // namespace kesto::com::log::target::detail
