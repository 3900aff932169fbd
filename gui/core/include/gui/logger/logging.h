// Setting up the application's logging: the terminal and daily file outputs,
// the level filters that change at run time, and flushing at the end.
#pragma once

#include "gui/config/environment.h"
#include "gui/logger/pipeline.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <unistd.h>

namespace merovane::logger {

inline constexpr std::string_view application_version = "26.9.1";

// The level MEROVANE_LOG names (ASCII capitals folded, nothing trimmed), or
// "warn" when it is unset, not UTF-8 or not a level name.
[[nodiscard]] std::string_view env_log_level(const config::Environment& env);

// Merovane/logs under XDG_DATA_HOME when that is absolute, else under the
// home folder's .local/share; nothing without a home folder.
[[nodiscard]] std::optional<std::filesystem::path> log_folder_for(const config::Environment& env);

// A pipeline made but not installed, with what init_logging reports of it.
struct LoggingSetup {
    std::shared_ptr<LogPipeline> pipeline;
    std::optional<std::filesystem::path> log_folder;
    // Why file logging is off, when it is.
    std::optional<std::string> file_error;
};

struct LoggingOptions {
    // Standard output when empty.
    LogPipeline::LineSink terminal;
    std::function<Clock::time_point()> now = [] { return Clock::now(); };
    std::size_t queue_capacity = NonBlockingWriter::default_capacity;
    std::optional<std::thread::id> main_thread;
    // Whether the terminal output reaches a terminal: colour codes would
    // only clutter a file or a pipe it is redirected to.
    bool terminal_is_tty = ::isatty(STDOUT_FILENO) == 1;
};

// Builds the outputs at the level of MEROVANE_LOG: the terminal (coloured
// when it is a terminal, unless NO_COLOR is set and not empty) and, when the log folder can be made
// and today's file opened, the daily file behind the non-blocking writer.
[[nodiscard]] LoggingSetup build_logging(const config::Environment& env, LoggingOptions options);

// Called once, first thing on the main thread: records the main thread,
// builds and installs the pipeline as the process-wide subscriber, logs the
// start event (and the file-logging warning), installs the panic hook and
// returns the log folder. A second call is a broken invariant and panics.
std::optional<std::filesystem::path> init_logging(const config::Environment& env);

// Replaces the filters for the named level, or for MEROVANE_LOG's level when
// given nothing. Safe from any thread after init_logging; before it, nothing.
void set_log_level(std::optional<std::string_view> level);

// Writes every queued file line and ends file logging; later events reach
// the terminal only. Safe from any thread, any number of times.
void flush_log();

// The thread that ran init_logging, when it has run.
[[nodiscard]] std::optional<std::thread::id> main_thread_id();

} // namespace merovane::logger
