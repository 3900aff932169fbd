// The application's log subscriber: a terminal output and an optional file
// output, each behind its own level filter that can be replaced at run time.
#pragma once

#include "base/log.h"
#include "gui/logger/directives.h"
#include "gui/logger/line_format.h"
#include "gui/logger/non_blocking_writer.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace merovane::logger {

// The name the log shows for the calling thread: its own name, "main" for
// the main thread, "<unnamed>" for a thread that was never named.
[[nodiscard]] std::string current_thread_name(std::optional<std::thread::id> main_thread);

// Receives events from every thread. The terminal lines are written at once
// by the calling thread; the file lines go through the non-blocking writer.
class LogPipeline final : public base::Subscriber {
public:
    using LineSink = std::function<void(std::string_view line)>;

    struct Options {
        LineSink terminal;
        bool colours = false;
        // Absent when file logging is off.
        std::unique_ptr<NonBlockingWriter> file;
        std::function<Clock::time_point()> now = [] { return Clock::now(); };
        std::optional<std::thread::id> main_thread;
        std::string initial_level = "warn";
    };

    explicit LogPipeline(Options options);
    ~LogPipeline() override;

    bool enabled(base::Level level, std::string_view target) const override;
    void record(const base::Record& record) override;

    // Replaces both filters with those for the chosen level name (a level
    // name; anything else is a broken invariant and panics).
    void set_level(std::string_view level);
    [[nodiscard]] bool has_file_output() const;
    // Writes every queued file line and ends file logging; the terminal goes on.
    void flush();
    [[nodiscard]] std::uint64_t dropped_file_lines() const;

private:
    void recompute_max();

    LineSink terminal_;
    LineFormatter terminal_format_;
    LineFormatter file_format_;
    std::function<Clock::time_point()> now_;
    std::optional<std::thread::id> main_thread_;
    std::atomic<std::shared_ptr<const LevelFilter>> terminal_filter_;
    std::atomic<std::shared_ptr<const LevelFilter>> file_filter_;
    std::atomic<int> most_verbose_{0};
    // The writer guard: taken out under the mutex, released outside it.
    mutable std::mutex guard_mutex_;
    std::shared_ptr<NonBlockingWriter> file_;
    std::atomic<bool> file_open_{false};
};

} // namespace merovane::logger
