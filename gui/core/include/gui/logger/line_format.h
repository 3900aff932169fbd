// The text of one log line, for the terminal and for the log file.
#pragma once

#include "base/log.h"

#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace merovane::logger {

using Clock = std::chrono::system_clock;

// "2026-12-15T03:34:34.123456Z": the instant in UTC with microseconds.
[[nodiscard]] std::string utc_timestamp(Clock::time_point at);
// "2026-12-15": the UTC date of the instant.
[[nodiscard]] std::string utc_date(Clock::time_point at);

struct LineStyle {
    bool colours = false;     // ANSI colours for the level, dimmed other parts
    bool thread_name = false; // the file shows which thread logged
    bool source = false;      // the file shows where in the source it was logged
};

// The source path a log line shows: the compiler's path from the source
// root, without the build's absolute source folder or the leading "./" and
// "../" parts a build folder adds ("gui/src/app/update.cpp").
[[nodiscard]] std::string_view source_path(std::string_view file);

// Formats events as lines: timestamp, the level right-aligned in five
// characters, [thread name,] target and ":", [source path, ":", line and
// ":",] the message and the fields as name=value, separated by single blanks,
// ending with a line break. A record without a source place shows none. Keeps
// the widest thread name seen so far to pad to; thread-safe.
class LineFormatter {
public:
    explicit LineFormatter(LineStyle style) : style_(style) {}

    [[nodiscard]] std::string format(Clock::time_point at, const base::Record& record,
                                     std::string_view thread) const;

private:
    LineStyle style_;
    mutable std::atomic<std::size_t> thread_width_{0};
};

} // namespace merovane::logger
