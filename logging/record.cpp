// The text of one incident record and the JSON form of the incidents and runtime identifiers.
// This is the only place where the log data meets the JSON library.
//
// A record has a fixed shape, so its text is written in one pass, in exactly the form the
// JSON library dumps it: compact, members in ascending byte order of their keys, numbers as
// unsigned decimals. Every string that is not plain printable ASCII is escaped and checked by
// the JSON library itself, which also supplies the message that replaces the record when a
// string is not valid UTF-8. Building no value tree keeps a record down to a few allocations.
#include <algorithm>
#include <array>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <exception>
#include <map>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "logging/dlt_target.h"
#include "logging/incidents.h"
#include "logging/log_value.h"
#include "serialization/json_value.h"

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

// True when the JSON library would copy the text unchanged between its quotes: printable
// ASCII other than the quotation mark and the reverse solidus.
bool plain(std::string_view text) noexcept {
  for (unsigned char const c : text) {
    if (c < 0x20 || c > 0x7F || c == '"' || c == '\\') return false;
  }
  return true;
}

}  // namespace

// JSON text in the JSON library's compact form, appended piece by piece.
class Json_text {
 public:
  Json_text() { out_.reserve(512); }

  // Structural text, written as it stands.
  void raw(std::string_view text) { out_.append(text); }
  void raw(char c) { out_.push_back(c); }

  void string(std::string_view text) {
    if (plain(text)) {
      out_.push_back('"');
      out_.append(text);
      out_.push_back('"');
    } else {
      // Escaping and UTF-8 checking are the JSON library's; it throws for invalid UTF-8.
      out_.append(nlohmann::json(std::string(text)).dump(-1, ' ', false, nlohmann::json::error_handler_t::strict));
    }
  }

  void number(std::uint64_t n) {
    char digits[24];
    auto const end = std::to_chars(digits, digits + sizeof digits, n).ptr;
    out_.append(digits, end);
  }

  // `"key":`
  void key(std::string_view text) {
    string(text);
    out_.push_back(':');
  }

  std::string take() { return std::move(out_); }

 private:
  std::string out_;
};

}  // namespace kesto::com::json::serialization::detail

namespace {

using kesto::com::json::serialization::detail::Json_text;

}  // namespace

// ---- The runtime identifiers: one encoder each ------------------------------------------------

namespace fenra::com::runtime {

void write_json(Json_text& j, Instance_id const& id) {
  j.raw(R"({"1_id":"Instance_id","2_string":)");
  j.string(id.to_string());
  j.raw('}');
}

void write_json(Json_text& j, Service_id const& id) {
  j.raw(R"({"1_id":"Service_id","string":)");
  j.string(id.to_string());
  j.raw('}');
}

// The characters up to the NUL. A null pointer would be undefined to read; it is refused
// before any text is written (see the incidents that carry a literal).
void write_json(Json_text& j, Service_id_literal const& id) {
  j.raw(R"({"1_id":"Service_id","2_char const*":)");
  j.string(id.chars);
  j.raw('}');
}

void write_json(Json_text& j, Service_handle const& handle) {
  j.raw(R"({"1_id":"Service_handle","2_service_id":)");
  write_json(j, handle.service_id());
  j.raw(R"(,"3_instance_id":)");
  write_json(j, handle.instance_id());
  j.raw('}');
}

}  // namespace fenra::com::runtime

// ---- The incidents ----------------------------------------------------------------------------

namespace kesto::com::cpp_binding::log::incidents {

namespace {

using fenra::com::runtime::write_json;

// {"1_id":<id>,"2_service_id":…,"3_instance_id":…  (left open)
void head(Json_text& j, char const* id, fenra::com::runtime::Service_id const& service,
          fenra::com::runtime::Instance_id const& instance) {
  j.raw(R"({"1_id":)");
  j.string(id);
  j.raw(R"(,"2_service_id":)");
  write_json(j, service);
  j.raw(R"(,"3_instance_id":)");
  write_json(j, instance);
}

// The head of a method-call incident with its method id  (left open)
template <class Incident>
void method_call_head(Json_text& j, char const* id, Incident const& incident) {
  head(j, id, incident.service_info.service_id, incident.service_info.instance_id);
  j.raw(R"(,"4_method_id":)");
  j.number(incident.method_id);
}

template <class Incident>
void method_call(Json_text& j, char const* id, Incident const& incident) {
  method_call_head(j, id, incident);
  j.raw('}');
}

template <class Incident>
void method_call_with_code(Json_text& j, char const* id, Incident const& incident) {
  method_call_head(j, id, incident);
  j.raw(R"(,"5_error_code":)");
  j.number(incident.error_code);
  j.raw('}');
}

}  // namespace

void write_json(Json_text& j, Method_call_request_tx const& incident) {
  method_call(j, "Method_call_request_tx", incident);
}
void write_json(Json_text& j, Method_call_request_cancelled const& incident) {
  method_call(j, "Method_call_request_cancelled", incident);
}
void write_json(Json_text& j, Method_call_response_rx const& incident) {
  method_call_with_code(j, "Method_call_response_rx", incident);
}
void write_json(Json_text& j, Method_call_request_err const& incident) {
  method_call_with_code(j, "Method_call_request_err", incident);
}
void write_json(Json_text& j, Method_call_response_invalid_code const& incident) {
  method_call_with_code(j, "Method_call_response_invalid_code", incident);
}
void write_json(Json_text& j, Method_call_deserializer_exception const& incident) {
  method_call_with_code(j, "Method_call_deserializer_exception", incident);
}
void write_json(Json_text& j, Find_service_result const& incident) {
  head(j, "Find_service_result", incident.service_id, incident.instance_id);
  j.raw('}');
}
void write_json(Json_text& j, Find_service_handler_exception const& incident) {
  head(j, "Find_service_handler_exception", incident.service_id, incident.instance_id);
  j.raw('}');
}
void write_json(Json_text& j, Find_service_handler_performance const& incident) {
  head(j, "Find_service_handler_performance", incident.service_id, incident.instance_id);
  j.raw(R"(,"4_time":)");
  j.number(incident.time);
  j.raw('}');
}
// The two flag bytes are written as decimal text, not as numbers.
void write_json(Json_text& j, Service_proxy_constructed const& incident) {
  head(j, "Service_proxy_constructed", incident.service_info.service_id, incident.service_info.instance_id);
  j.raw(R"(,"4_struct4bytes":)");
  j.string(std::to_string(static_cast<unsigned>(incident.flag1)));
  j.raw(R"(,"5_utf8simple":)");
  j.string(std::to_string(static_cast<unsigned>(incident.flag2)));
  j.raw('}');
}

// Every incident but those with a service id literal can always be written.
template <class Incident>
void check(Incident const&) {}

}  // namespace kesto::com::cpp_binding::log::incidents

namespace ara::com::log::incidents {

using fenra::com::runtime::write_json;

void write_json(Json_text& j, Find_service_start const& incident) {
  j.raw(R"({"1_id":"Find_service_start","2_service_id":)");
  write_json(j, incident.service_id);
  j.raw(R"(,"3_instance_id":)");
  write_json(j, incident.instance_id);
  j.raw('}');
}

void write_json(Json_text& j, Find_service_stop const& incident) {
  j.raw(R"({"1_id":"Find_service_stop","2_service_id":)");
  write_json(j, incident.service_id);
  j.raw('}');
}

// A literal without characters cannot be read; the record is dropped.
template <class Incident>
void check(Incident const& incident) {
  if (incident.service_id.chars == nullptr) throw std::invalid_argument("service id literal without characters");
}

}  // namespace ara::com::log::incidents

// ---- The "2_data" arguments ---------------------------------------------------------------------

namespace kesto::com::json::serialization::detail {

namespace {

using Map = std::map<std::string, std::string>;
using Handles = std::vector<fenra::com::runtime::Service_handle>;

// The arguments refuse to be written only for a null text pointer; that drops the record.
void check(Arg const* args, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    if (args[i].kind == Arg::Kind::c_string && args[i].data == nullptr) {
      throw std::invalid_argument("null text argument");
    }
  }
}

void write_value(Json_text& j, Arg const& arg, Arg const* members);

// An object of numbered members "1_<word>", "2_<word>", ... in the byte order of the keys,
// which is their numeric order up to nine members.
void write_numbered(Json_text& j, Arg const* items, std::size_t count, Arg const* members) {
  j.raw('{');
  if (count <= 9) {
    for (std::size_t i = 0; i < count; ++i) {
      if (i != 0) j.raw(',');
      char const number[] = {static_cast<char>('1' + i), '_', '\0'};
      j.raw('"');
      j.raw(number);
      j.raw(items[i].word);
      j.raw("\":");
      write_value(j, items[i], members);
    }
  } else {
    std::vector<std::string> keys(count);
    std::vector<std::size_t> order(count);
    for (std::size_t i = 0; i < count; ++i) {
      keys[i] = std::to_string(i + 1) + "_" + items[i].word;
      order[i] = i;
    }
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });
    for (std::size_t k = 0; k < count; ++k) {
      if (k != 0) j.raw(',');
      j.key(keys[order[k]]);
      write_value(j, items[order[k]], members);
    }
  }
  j.raw('}');
}

void write_value(Json_text& j, Arg const& arg, Arg const* members) {
  switch (arg.kind) {
    case Arg::Kind::map: {
      // The map's own order is the byte order of its keys, as in a JSON object.
      j.raw('{');
      bool first = true;
      for (auto const& [key, value] : *static_cast<Map const*>(arg.data)) {
        if (!first) j.raw(',');
        first = false;
        j.key(key);
        j.string(value);
      }
      j.raw('}');
      return;
    }
    case Arg::Kind::string:
      j.string(*static_cast<std::string const*>(arg.data));
      return;
    case Arg::Kind::c_string:
      j.string(static_cast<char const*>(arg.data));
      return;
    case Arg::Kind::number:
      j.number(arg.number);
      return;
    case Arg::Kind::bytes: {
      auto const* bytes = static_cast<std::uint8_t const*>(arg.data);
      j.raw('[');
      for (std::size_t i = 0; i < arg.size; ++i) {
        if (i != 0) j.raw(',');
        j.number(bytes[i]);
      }
      j.raw(']');
      return;
    }
    case Arg::Kind::handles: {
      j.raw('[');
      bool first = true;
      for (auto const& handle : *static_cast<Handles const*>(arg.data)) {
        if (!first) j.raw(',');
        first = false;
        fenra::com::runtime::write_json(j, handle);
      }
      j.raw(']');
      return;
    }
    case Arg::Kind::record:
      write_numbered(j, members + arg.number, arg.size, members);
      return;
    case Arg::Kind::redacted:
      j.string(std::to_string(arg.size) + " bytes, not logged");
      return;
  }
  throw std::logic_error("unknown argument kind");
}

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

}  // namespace
}  // namespace kesto::com::json::serialization::detail

// ---- Whole records --------------------------------------------------------------------------

namespace kesto::com::log::target::detail {

namespace {

using json::serialization::detail::Arg;

// What fails while the text is written (a string that is not valid UTF-8) gives the text of
// the failure in place of the record, as a failing dump of the JSON library does; what fails
// before (a value that cannot be read) drops the record.
template <class Write>
std::string written(Write&& write) {
  try {
    Json_text j;
    write(j);
    return j.take();
  } catch (std::exception const& e) {
    char const* what = e.what();
    return what != nullptr ? std::string(what) : std::string();
  }
}

template <class Incident>
std::string text_of(Incident const& incident, Arg const* data, std::size_t count, Arg const* members) {
  check(incident);
  json::serialization::detail::check(data, count);
  return written([&](Json_text& j) {
    j.raw(R"({"1_incident":)");
    write_json(j, incident);
    if (data != nullptr) {
      j.raw(R"(,"2_data":)");
      json::serialization::detail::write_numbered(j, data, count, members);
    }
    j.raw('}');
  });
}

template <class Incident>
std::string text_of(Incident const& incident, json::Value const* data) {
  if (data == nullptr) return text_of(incident, nullptr, 0, nullptr);
  check(incident);
  nlohmann::json const converted = json::serialization::detail::to_nlohmann(*data);
  return written([&](Json_text& j) {
    j.raw(R"({"1_incident":)");
    write_json(j, incident);
    j.raw(R"(,"2_data":)");
    j.raw(converted.dump(-1, ' ', false, nlohmann::json::error_handler_t::strict));
    j.raw('}');
  });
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
