/*
 * Renders a log record as one line of text, with UTC time, level, target, message and fields, and
 * with colours, thread name and source place as the style asks. LineFormatter::format assembles
 * the line from the helpers above it and can be called from several threads, sharing just the
 * thread column width between calls. The date and path helpers also stand alone for other callers.
 */
#include "gui/logger/line_format.h"

#include <ctime>
#include <fmt/format.h>

namespace merovane::logger {
namespace {

std::tm utc(Clock::time_point at) {
    std::time_t seconds = Clock::to_time_t(at);
    std::tm out{};
    // gmtime_r fills the caller's own struct, whereas gmtime would share one static buffer between
    // threads.
    gmtime_r(&seconds, &out);
    return out;
}

std::string_view level_colour(base::Level level) {
    switch (level) {
    case base::Level::Trace:
        return "\x1b[35m";
    case base::Level::Debug:
        return "\x1b[34m";
    case base::Level::Info:
        return "\x1b[32m";
    case base::Level::Warn:
        return "\x1b[33m";
    case base::Level::Error:
        return "\x1b[31m";
    }
    return "";
}

constexpr std::string_view dim = "\x1b[2m";
constexpr std::string_view reset = "\x1b[0m";

} // namespace

std::string utc_timestamp(Clock::time_point at) {
    std::tm t = utc(at);
    auto micros =
        std::chrono::duration_cast<std::chrono::microseconds>(at.time_since_epoch()).count() %
        1000000;
    if (micros < 0)
        micros += 1000000;
    return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}.{:06}Z", t.tm_year + 1900, t.tm_mon + 1,
                       t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec, micros);
}

std::string utc_date(Clock::time_point at) {
    std::tm t = utc(at);
    return fmt::format("{:04}-{:02}-{:02}", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday);
}

// Strips leading "./" and "../" in any mix, so "../../gui/src/a.cpp" becomes "gui/src/a.cpp". The
// result is a view into the argument and lives no longer than its text.
std::string_view source_path(std::string_view file) {
    // The compiler maps the tree's absolute root away (see the top-level
    // CMakeLists.txt); what is left may still climb out of the build folder.
    while (true) {
        if (file.starts_with("./"))
            file.remove_prefix(2);
        else if (file.starts_with("../"))
            file.remove_prefix(3);
        else
            return file;
    }
}

std::string LineFormatter::format(Clock::time_point at, const base::Record& record,
                                  std::string_view thread) const {
    const bool c = style_.colours;
    std::string line;
    line.reserve(96 + record.message.size());
    if (c)
        line += dim;
    line += utc_timestamp(at);
    if (c)
        line += reset;
    line += ' ';
    if (c)
        line += level_colour(record.level);
    line += fmt::format("{:>5}", base::to_string(record.level));
    if (c)
        line += reset;
    line += ' ';
    if (style_.thread_name) {
        std::size_t width = thread_width_.load(std::memory_order_relaxed);
        // The column grows to the longest name seen and never shrinks. A failed exchange reloads
        // width, so the loop ends once another thread has stored an equal or larger one. Relaxed
        // order is enough, as nothing but padding depends on the value.
        while (thread.size() > width && !thread_width_.compare_exchange_weak(
                                            width, thread.size(), std::memory_order_relaxed))
            ;
        // After a successful exchange width still holds the old value: with 4 stored and a name of
        // 10 characters, 10 is stored but width stays 4, so the maximum is taken here.
        width = std::max(width, thread.size());
        line += fmt::format("{:<{}} ", thread, width);
    }
    if (c)
        line += dim;
    line += record.target;
    line += ':';
    if (c)
        line += reset;
    line += ' ';
    if (style_.source && record.where.line() != 0 && record.where.file_name() != nullptr &&
        record.where.file_name()[0] != '\0') {
        line += source_path(record.where.file_name());
        line += fmt::format(":{}: ", record.where.line());
    }
    line += record.message;
    for (const auto& field : record.fields) {
        line += ' ';
        line += field.name;
        line += '=';
        line += base::field_text(field.value);
    }
    // The newline belongs to the line, since write_stdout writes exactly what it is given.
    line += '\n';
    return line;
}

} // namespace merovane::logger
