#pragma once
// Text form of one log message for the stream sinks and the standard error fallback.
#include <string>

#include "ara/log/logger.h"

namespace standin::log::detail {

// "FATAL", "ERROR", "WARN", "INFO", "DEBUG", "VERBOSE"; "OFF" for 0 and the number otherwise.
std::string level_word(ara::log::LogLevel level);

// "<LEVEL> <context> <text>\n"; line breaks inside the text are written as \n and \r so that
// every message stays on one line.
std::string format_line(ara::log::LogLevel level, std::string const& context_id, std::string const& text);

// Writes the whole buffer to the descriptor, retrying after interruptions and short writes.
// Returns false when the descriptor refuses it.
bool write_all(int fd, std::string const& bytes) noexcept;

// Writes one formatted line to standard error; lines of concurrent writers never interleave.
// Returns false when standard error refuses it.
bool write_stderr_line(ara::log::LogLevel level, std::string const& context_id, std::string const& text);

}  // namespace standin::log::detail
