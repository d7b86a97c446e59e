/*
 * Turns the JSON text of a services file into a list of Service_script values, and refuses
 * anything the format does not allow with a Services_error whose text names the file, a path
 * inside the document and the problem. load_services_file reads the whole file through POSIX calls
 * and hands the text to parse_services. parse_services parses with Duplicate_key_finder as the
 * parser callback, then checks the top level, each service and each method. One Checker carries
 * the origin through every check. Services and methods come out in the sorted key order of
 * nlohmann::json objects, not in file order.
 */
#include "host/services_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <set>

#include <nlohmann/json.hpp>

#include "host/uds.h"

namespace diag_host {

namespace {

using nlohmann::json;

// The names parse_method accepts; its error text lists the same five by hand, so a change here
// needs one there too.
char const* const method_names[] = {"Cancel", "Read", "RequestResults", "Start", "Stop"};

// Paths in messages: a service by its discovery name in brackets, any other key after a dot.
std::string service_path(std::string const& name) { return "services[\"" + name + "\"]"; }
// An empty object path stands for the top level, so the key stands alone: ("", "services") gives
// services, and ("services[\"x\"]", "methods") gives services["x"].methods.
std::string member_path(std::string const& object_path, std::string const& key) {
  return object_path.empty() ? key : object_path + "." + key;
}

// Each check either returns the checked value or throws a Services_error prefixed with the origin,
// so a caller never continues with an unchecked value.
class Checker {
 public:
  explicit Checker(std::string origin) : origin_(std::move(origin)) {}

  // With an empty path the message is only origin and problem, as parse_services uses for JSON
  // syntax errors.
  [[noreturn]] void fail(std::string const& path, std::string const& problem) const {
    throw Services_error(origin_ + ": " + (path.empty() ? std::string() : path + ": ") + problem);
  }

  // Names the JSON type in "must be ..., not ..." messages. Signed and unsigned integers both read
  // as "an integer", since that split is only how the parser stores them.
  static char const* type_name(json const& value) {
    switch (value.type()) {
      case json::value_t::null:
        return "null";
      case json::value_t::object:
        return "an object";
      case json::value_t::array:
        return "an array";
      case json::value_t::string:
        return "a string";
      case json::value_t::boolean:
        return "a boolean";
      case json::value_t::number_integer:
      case json::value_t::number_unsigned:
        return "an integer";
      case json::value_t::number_float:
        return "a number with a fraction";
      default:
        return "an unsupported value";
    }
  }

  void expect_object(json const& value, std::string const& path) const {
    if (!value.is_object()) fail(path, std::string("must be an object, not ") + type_name(value));
  }

  void only_keys(json const& object, std::string const& path, std::vector<std::string> const& allowed) const {
    for (auto const& item : object.items()) {
      bool known = false;
      for (auto const& key : allowed) known = known || item.key() == key;
      if (!known) {
        std::string list;
        for (auto const& key : allowed) list += (list.empty() ? "" : ", ") + ("\"" + key + "\"");
        fail(path, "unknown key \"" + item.key() + "\" (allowed: " + list + ")");
      }
    }
  }

  // Accepts JSON integers only, so 5.0 fails as a number with a fraction. The parser stores a
  // non-negative literal as unsigned, so a value above the int64 range is compared as uint64_t
  // before any narrowing. For example, code 300 fails with "must be an integer from 0 to 255, not
  // 300".
  std::int64_t integer(json const& value, std::string const& path, std::int64_t low, std::int64_t high,
                       char const* what) const {
    std::string const range = std::string("must be ") + what + " from " + std::to_string(low) + " to " +
                              std::to_string(high);
    if (!value.is_number_integer()) fail(path, range + ", not " + type_name(value));
    if (value.is_number_unsigned()) {
      auto const v = value.get<std::uint64_t>();
      if (v > static_cast<std::uint64_t>(high)) fail(path, range + ", not " + std::to_string(v));
      return static_cast<std::int64_t>(v);
    }
    auto const v = value.get<std::int64_t>();
    if (v < low || v > high) fail(path, range + ", not " + std::to_string(v));
    return v;
  }

  bool boolean(json const& value, std::string const& path) const {
    if (!value.is_boolean()) fail(path, std::string("must be true or false, not ") + type_name(value));
    return value.get<bool>();
  }

  // Returns a reference into the JSON value, valid only while the document lives; callers copy it
  // into their scripts.
  std::string const& string(json const& value, std::string const& path) const {
    if (!value.is_string()) fail(path, std::string("must be a string, not ") + type_name(value));
    return value.get_ref<std::string const&>();
  }

 private:
  std::string origin_;
};

// Follows the parser through the document and refuses a key given a second time in the same
// object: the parsed document would keep only the later value, silently. Runs as the parser's
// callback, so a duplicate is found wherever it is, also in values the file does not allow.
class Duplicate_key_finder {
 public:
  explicit Duplicate_key_finder(Checker const& check) : check_(check) {}

  // Returning true keeps every parsed value, because the callback only tracks position. Object and
  // array starts push an Open_value and ends pop it, so open_ mirrors the nesting. A repeated key
  // throws a Services_error, which is not a json::exception, so it passes the catch in
  // parse_services unchanged.
  bool operator()(int /*depth*/, json::parse_event_t event, json& parsed) {
    switch (event) {
      case json::parse_event_t::object_start:
      case json::parse_event_t::array_start:
        open(event == json::parse_event_t::array_start);
        break;
      case json::parse_event_t::object_end:
      case json::parse_event_t::array_end:
        open_.pop_back();
        break;
      case json::parse_event_t::key: {
        auto& object = open_.back();
        object.key = parsed.get_ref<std::string const&>();
        if (!object.keys.insert(object.key).second) check_.fail(child_path(object), "duplicate key");
        break;
      }
      case json::parse_event_t::value:
        // A scalar array element advances the index here. An object or array element has already
        // advanced it in child_path when open ran.
        if (!open_.empty() && open_.back().array) ++open_.back().next_index;
        break;
    }
    return true;
  }

 private:
  // State of one object or array whose end has not been reached yet.
  struct Open_value {
    bool array{false};
    bool service_map{false};  // the object of "services": its keys are discovery names
    std::string path;
    std::set<std::string> keys;  // of an object: the keys seen so far
    std::string key;             // of an object: the key whose value comes next
    std::size_t next_index{0};   // of an array: the index of the next element
  };

  // The path of the value that comes next in parent. For an array it consumes the index, so it
  // runs once per element: in ["a", {...}] the object opens as path[1] after the string moved the
  // index to 1.
  std::string child_path(Open_value& parent) const {
    if (parent.array) return parent.path + "[" + std::to_string(parent.next_index++) + "]";
    if (parent.service_map) return service_path(parent.key);
    return member_path(parent.path, parent.key);
  }

  void open(bool array) {
    Open_value value;
    value.array = array;
    if (!open_.empty()) {
      auto& parent = open_.back();
      // Only the object directly under the top-level key "services" is a service map, and a size
      // of 1 means the parent is the document itself. Its children get the bracketed paths that
      // parse_services also uses, so both report a place the same way.
      value.service_map = !array && open_.size() == 1 && !parent.array && parent.key == "services";
      value.path = child_path(parent);
    }
    open_.push_back(std::move(value));
  }

  Checker const& check_;
  std::vector<Open_value> open_;  // from the document down to the innermost value being parsed
};

// The name is checked before the value, so an unknown method is reported even when its value is
// malformed. Absent keys keep the Method_script defaults: code 0, empty payload, no delay, answer
// mode. A payload such as "62 F1 90" becomes three bytes through parse_hex.
Method_script parse_method(Checker const& check, std::string const& name, json const& value,
                         std::string const& path) {
  bool known = false;
  for (auto const* m : method_names) known = known || name == m;
  if (!known) {
    check.fail(path, "unknown method \"" + name + "\" (methods: Cancel, Read, RequestResults, Start, Stop)");
  }
  check.expect_object(value, path);
  check.only_keys(value, path, {"code", "payload", "delay_ms", "silent", "drop"});

  Method_script method;
  method.name = name;
  if (value.contains("code")) {
    // The 0 to 255 check makes the narrowing cast exact.
    method.code = static_cast<std::uint8_t>(check.integer(value["code"], path + ".code", 0, 255, "an integer"));
  }
  if (value.contains("payload")) {
    auto const& text = check.string(value["payload"], path + ".payload");
    auto parsed = parse_hex(text);
    if (!parsed.bytes) check.fail(path + ".payload", "not hex bytes: " + parsed.error);
    method.payload = std::move(*parsed.bytes);
  }
  if (value.contains("delay_ms")) {
    method.delay = std::chrono::milliseconds(
        check.integer(value["delay_ms"], path + ".delay_ms", 0, max_delay_ms, "a whole number of milliseconds"));
  }
  // A missing key counts as false and is never read.
  bool const silent = value.contains("silent") && check.boolean(value["silent"], path + ".silent");
  bool const drop = value.contains("drop") && check.boolean(value["drop"], path + ".drop");
  // Both flags true is refused rather than letting one win. With neither flag, the mode stays
  // answer.
  if (silent && drop) check.fail(path, "\"silent\" and \"drop\" cannot both be true");
  if (silent) method.mode = Method_script::Mode::silent;
  if (drop) method.mode = Method_script::Mode::drop;
  return method;
}

}  // namespace

// Duplicates are refused during parsing, before any structural check. Syntax errors arrive as
// json::exception and are reported under the origin with no path.
std::vector<Service_script> parse_services(std::string const& text, std::string const& origin) {
  Checker const check(origin);
  json document;
  try {
    document = json::parse(text, Duplicate_key_finder(check));
  } catch (json::exception const& e) {
    check.fail("", std::string("invalid JSON: ") + e.what());
  }

  check.expect_object(document, "top level");
  check.only_keys(document, "top level", {"services"});
  // only_keys has already refused other keys, so the only object that fails here is an empty one.
  if (!document.contains("services")) check.fail("top level", "missing key \"services\"");
  auto const& services = document["services"];
  check.expect_object(services, "services");

  std::vector<Service_script> result;
  // A service needs a non-empty name. Its "instance" keeps the default "1" when absent but may not
  // be given empty. A missing "methods" gives a service without methods.
  for (auto const& item : services.items()) {
    std::string const path = service_path(item.key());
    if (item.key().empty()) check.fail(path, "the service name must not be empty");
    auto const& value = item.value();
    check.expect_object(value, path);
    check.only_keys(value, path, {"instance", "methods"});

    Service_script service;
    service.name = item.key();
    if (value.contains("instance")) {
      service.instance = check.string(value["instance"], path + ".instance");
      if (service.instance.empty()) check.fail(path + ".instance", "must not be empty");
    }
    if (value.contains("methods")) {
      auto const& methods = value["methods"];
      check.expect_object(methods, path + ".methods");
      for (auto const& method : methods.items()) {
        // Method paths use dots, matching member_path in Duplicate_key_finder, e.g.
        // services["x"].methods.Read.
        service.methods.push_back(parse_method(check, method.key(), method.value(), path + ".methods." + method.key()));
      }
    }
    result.push_back(std::move(service));
  }
  return result;
}

// Closer closes the descriptor on every exit, including every throw, and only after parse_services
// has returned.
std::vector<Service_script> load_services_file(std::string const& path) {
  auto const cannot = [&path](char const* what, int error) {
    return Services_error(path + ": cannot " + what + " the services file: " + std::strerror(error));
  };
  int const fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw cannot("open", errno);
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } const closer{fd};
  // A directory opens for reading: name it as the problem before trying to read it.
  struct stat status {};
  // An fstat failure is reported as failing to open.
  if (::fstat(fd, &status) != 0) throw cannot("open", errno);
  if (S_ISDIR(status.st_mode)) throw cannot("open", EISDIR);

  std::string text;
  char buffer[65536];
  // Reads 64 KiB chunks until read returns 0 and retries a read interrupted by a signal. Any other
  // error throws with the strerror text. An empty file yields empty text, which parse_services
  // reports as invalid JSON.
  for (;;) {
    ssize_t const n = ::read(fd, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      throw cannot("read", errno);
    }
    text.append(buffer, static_cast<std::size_t>(n));
  }
  return parse_services(text, path);
}

}  // namespace diag_host
