/*
 * Turns diag-host's command-line arguments into an Options value and supplies its help text.
 * parse_options walks the arguments once, left to right. Bare words become requests, known flags
 * set booleans, and value options take their value from after '=' or from the next argument, each
 * value checked as it is stored. The first error ends the walk with a message and no options,
 * which main reports before exiting with status 2. usage only splices the two default paths into
 * fixed text, so the numbers it states must be kept in step by hand with the values main.cpp and
 * Options actually use.
 */
#include "host/options.h"

#include <utility>

namespace diag_host {

namespace {

// One row of the --log-level table: the exact, case-sensitive word a user types and the threshold
// it selects.
struct Level_name {
  char const* name;
  ara::log::LogLevel level;
};

// Each name appears once, so at most one row matches. The list of names in the invalid-level
// message is written out separately and must be kept in step with this table.
Level_name const level_names[] = {
    {"off", ara::log::LogLevel::kOff},       {"fatal", ara::log::LogLevel::kFatal},
    {"error", ara::log::LogLevel::kError},   {"warn", ara::log::LogLevel::kWarn},
    {"info", ara::log::LogLevel::kInfo},     {"debug", ara::log::LogLevel::kDebug},
    {"verbose", ara::log::LogLevel::kVerbose},
};

// Accepts only plain decimal digits, with no sign, spaces or suffix, and writes `value` only on
// success. The 12-character cap keeps the running total below 10^12, far inside int64, so the loop
// cannot overflow before the range check. For example "250" gives 250, while "0", "+5" and "5ms"
// are refused.
bool parse_milliseconds(std::string const& text, std::int64_t& value) {
  if (text.empty() || text.size() > 12) return false;
  std::int64_t v = 0;
  for (char const c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  // The range check follows the length cap, so leading zeros count against the cap: "000000000001"
  // (12 characters) is accepted as 1, while "0000000000001" (13 characters) is refused although
  // its value is small.
  if (v < 1 || v > max_timeout_ms) return false;
  value = v;
  return true;
}

}  // namespace

Options_result parse_options(std::vector<std::string> const& arguments) {
  Options_result result;
  Options options;
  // Returns a copy of `result` whose options stay empty, which is how the caller tells failure
  // apart. The partly filled `options` is dropped.
  auto fail = [&result](std::string error) {
    result.error = std::move(error);
    return result;
  };

  // Set by "--": every later argument is a request, even one that starts with '-'.
  bool only_requests = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    std::string const& argument = arguments[i];
    // An empty argument, or one not starting with '-', is a request text, so requests and options
    // may be mixed in any order. A lone "-" is not a request and falls through to the
    // unknown-option error.
    if (only_requests || argument.empty() || argument[0] != '-') {
      options.requests.push_back(argument);
      continue;
    }
    if (argument == "--") {
      only_requests = true;
      continue;
    }
    // Help does not end the walk: a bad option after it still fails, and main acts on help only
    // after a successful parse.
    if (argument == "-h" || argument == "--help") {
      options.help = true;
      continue;
    }
    if (argument == "--dlt") {
      options.dlt = true;
      continue;
    }
    if (argument == "--show-wire") {
      options.show_wire = true;
      continue;
    }

    // Options with a value: "--name value" or "--name=value".
    std::string name = argument;
    std::string value;
    bool has_value = false;
    // Only the first '=' splits, so "--log-file=a=b" names the file "a=b". A flag written with '='
    // (for instance "--dlt=1") keeps that whole name and is then rejected as unknown.
    if (auto const equals = argument.find('='); equals != std::string::npos) {
      name = argument.substr(0, equals);
      value = argument.substr(equals + 1);
      has_value = true;
    }
    bool const takes_value = name == "--library" || name == "--services" || name == "--instance" ||
                             name == "--log-level" || name == "--log-file" || name == "--timeout-ms";
    if (!takes_value) return fail("unknown option '" + argument + "'");
    // The next argument is taken as the value whatever it looks like, so "--library --dlt" loads a
    // library named "--dlt" rather than setting the flag.
    if (!has_value) {
      if (i + 1 >= arguments.size()) return fail("option '" + name + "' needs a value");
      value = arguments[++i];
    }

    // A repeated option overwrites the earlier value, so the last one wins.
    if (name == "--library") {
      if (value.empty()) return fail("--library needs a path");
      options.library = value;
    } else if (name == "--services") {
      if (value.empty()) return fail("--services needs a file name");
      options.services = value;
    } else if (name == "--instance") {
      if (value.empty()) return fail("--instance needs an instance id");
      options.instance = value;
    } else if (name == "--log-file") {
      if (value.empty()) return fail("--log-file needs a file name");
      options.log_file = value;
    } else if (name == "--log-level") {
      // --log-level has no separate empty check: an empty value matches no name and gets the
      // invalid-level message.
      bool found = false;
      for (auto const& level : level_names) {
        if (value == level.name) {
          options.log_level = level.level;
          found = true;
        }
      }
      if (!found) {
        return fail("invalid --log-level '" + value + "' (use off, fatal, error, warn, info, debug or verbose)");
      }
    } else {  // --timeout-ms
      // On failure options.timeout_ms keeps whatever it held, but the whole result is discarded
      // anyway.
      if (!parse_milliseconds(value, options.timeout_ms)) {
        return fail("invalid --timeout-ms '" + value + "' (a whole number of milliseconds from 1 to " +
                    std::to_string(max_timeout_ms) + ")");
      }
    }
  }
  // Reached only when every argument was accepted. A list with no requests is valid here, and main
  // then reads requests from standard input instead.
  result.options = std::move(options);
  return result;
}

// Returns the text only. main writes it to standard output and turns a write failure into exit
// status 4.
std::string usage(std::string const& default_library, std::string const& default_services) {
  return "Usage: diag-host [--library PATH] [--services FILE] [--instance ID]\n"
         "                 [--log-level off|fatal|error|warn|info|debug|verbose] [--log-file FILE] [--dlt]\n"
         "                 [--timeout-ms N] [--show-wire] [REQUEST...]\n"
         "\n"
         "Stand-in for the diagnostic manager. Loads the diagnostic extension library with dlopen,\n"
         "reads its DID and RID tables, creates an extension for every identifier the library serves,\n"
         "starts service discovery on a simulated service network (the services file) and hands UDS\n"
         "requests to the extensions. At exit it stops discovery and destroys every extension.\n"
         "\n"
         "REQUEST: one UDS request as hex bytes; spaces between bytes are optional, either case:\n"
         "  22F190              ReadDataByIdentifier of DID 0xF190 (exactly one DID per request)\n"
         "  31010366010203      RoutineControl start (01) of RID 0x0366, option bytes 01 02 03\n"
         "  31020366            RoutineControl stop (02) of RID 0x0366\n"
         "  31030366            RoutineControl request results (03) of RID 0x0366\n"
         "Option bytes beyond a routine's fixed inputs are ignored; a routine whose last input is a\n"
         "byte vector takes all the rest. Without a REQUEST argument one request per line is read\n"
         "from standard input; blank lines are skipped.\n"
         "\n"
         "Output: one line per request on standard output, the UDS response as upper-case hex bytes\n"
         "separated by spaces: \"62 F1 90 ...\", \"71 01 03 66 ...\", or a negative response\n"
         "\"7F <SID> <NRC>\". The stand-in itself answers:\n"
         "  7F <SID> 11   service not supported (a SID other than 22 and 31)\n"
         "  7F 31 12      sub-function not supported (RoutineControl other than 01, 02, 03)\n"
         "  7F <SID> 13   incorrect length (22 without exactly one 2-byte DID; 31 shorter than 4 bytes)\n"
         "  7F <SID> 31   request out of range (a DID or RID the library does not serve)\n"
         "  7F <SID> 10   general reject (no answer within --timeout-ms: the request was cancelled)\n"
         "Any other negative response carries the code the extension returned. Text that is not hex\n"
         "bytes is rejected with a message on standard error and gives no output line; the message\n"
         "shows the text with control characters escaped, cut after 64 characters, and gives the\n"
         "line number when requests come from standard input.\n"
         "\n"
         "Messages of diag-host itself (errors, warnings, what it waits for) go to standard error\n"
         "only, never to --log-file or DLT, which carry the library's log records alone. With\n"
         "standard error closed they are dropped, and so are --show-wire lines and log records meant\n"
         "for standard error; standard output still carries the responses alone. It says once\n"
         "per identifier when a request goes to an identifier whose service was not found (the\n"
         "services file does not offer its discovery name on --instance); such requests answer\n"
         "7F <SID> 10.\n"
         "\n"
         "At exit diag-host waits at most about 1 s for answers still due (a Cancel sent on a\n"
         "timeout, an answer arriving late), naming them; an answer arriving then is still handled\n"
         "and logged. Then it stops discovery, destroys the extensions and withdraws the services:\n"
         "answers scripted for later are discarded.\n"
         "\n"
         "Options (also written --name=value):\n"
         "  --library PATH     extension library to load\n"
         "                     (default: " +
         default_library +
         ")\n"
         "  --services FILE    services the simulated network offers, as JSON (see below)\n"
         "                     (default: " +
         default_services +
         ")\n"
         "  --instance ID      instance id given to every extension's start_find_service (default: 1)\n"
         "  --log-level LEVEL  threshold of the log records written (default: warn)\n"
         "  --log-file FILE    append log records to FILE, one per line: \"LEVEL CONTEXT {json}\"\n"
         "  --dlt              send log records to the DLT daemon (application DIAG, context COM)\n"
         "                     Without --log-file and --dlt log records go to standard error.\n"
         "  --timeout-ms N     time a request may take; then the extension's cancel is called and\n"
         "                     the request answers 7F <SID> 10 (default: 5000)\n"
         "  --show-wire        print each service method call to standard error, every byte as sent\n"
         "                     (credentials included), one line when it is sent and one when it ends:\n"
         "                       wire: <discovery name> method <index> (<Method>) request <payload>\n"
         "                       wire: <discovery name> method <index> (<Method>) -> code <cc> response <payload>\n"
         "                     or \"-> dropped\" (released unanswered) or \"-> no answer before exit\";\n"
         "                     payloads as upper-case hex bytes, \"-\" when empty\n"
         "  -h, --help         print this text and exit\n"
         "\n"
         "Services file: a service absent from it is not offered. Each method answers with a return\n"
         "code (0..255, default 0) and the exact SOME/IP response payload (hex, default empty), after\n"
         "delay_ms milliseconds; \"silent\": true never answers, \"drop\": true releases the call\n"
         "unanswered. Methods not listed answer code 0 with an empty payload.\n"
         "  {\"services\": {\"<discovery name>\": {\"instance\": \"1\", \"methods\": {\n"
         "      \"Read\": {\"code\": 0, \"payload\": \"00 00 00 11 57 ...\"},\n"
         "      \"Start\": {\"code\": 2, \"payload\": \"22 31 33\", \"delay_ms\": 5},\n"
         "      \"Stop\": {\"silent\": true}}}}}\n"
         "Method names: Cancel, Read, RequestResults, Start, Stop. \"instance\" defaults to \"1\".\n"
         "\n"
         "Exit status:\n"
         "  0 every request was answered (positive or negative answers, timeouts, services not found\n"
         "    and dropped calls included)\n"
         "  1 some REQUEST text was rejected\n"
         "  2 bad option, services file, log file or library (for instance one whose tables are null)\n"
         "  3 an extension did not return within 5 s after it was cancelled\n"
         "  4 a response line, a log record or this text could not be written (standard output full\n"
         "    or closed, a broken pipe with SIGPIPE ignored, a log file that refuses writes), or\n"
         "    standard input could not be read (closed included); no request is sent after such a\n"
         "    failure, while the answer of a request already sent is still printed. Standard output\n"
         "    closed at start ends the run at once, before any file is opened.\n";
}

}  // namespace diag_host
