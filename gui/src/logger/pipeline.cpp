/*
 * Sends each log record to the terminal and, if a writer was given, to the log file, each with its
 * own filter and line format. Filters are swapped whole through atomic pointers, so set_level can
 * run while other threads log, and a cached minimum level turns away most unwanted events early.
 * The file writer is guarded by a mutex because flush takes it away while other threads may be
 * recording.
 */
#include "gui/logger/pipeline.h"

#include "base/panic.h"

#include <pthread.h>

namespace merovane::logger {
namespace {

LevelFilter parse_or_panic(const std::string& directives) {
    auto filter = LevelFilter::parse(directives);
    if (!filter)
        base::panic("filter directives are built from a fixed set of levels");
    return std::move(filter).value();
}

// The first call fixes the value, so it has to come from the main thread before that thread is
// renamed.
std::string& main_thread_default_name() {
    // The name every thread inherits from the main thread until it is named.
    static std::string name = [] {
        char buffer[32] = {};
        pthread_getname_np(pthread_self(), buffer, sizeof buffer);
        return std::string(buffer);
    }();
    return name;
}

} // namespace

// A thread still carrying the name inherited from the main thread counts as unnamed; otherwise its
// lines would look like the main thread's.
std::string current_thread_name(std::optional<std::thread::id> main_thread) {
    if (main_thread && std::this_thread::get_id() == *main_thread)
        return "main";
    char buffer[32] = {};
    if (pthread_getname_np(pthread_self(), buffer, sizeof buffer) != 0 || buffer[0] == '\0' ||
        buffer == main_thread_default_name())
        return "<unnamed>";
    return buffer;
}

LogPipeline::LogPipeline(Options options)
    : terminal_(std::move(options.terminal)), terminal_format_(LineStyle{options.colours, false}),
      file_format_(LineStyle{false, true, true}), now_(std::move(options.now)),
      main_thread_(options.main_thread), file_(std::move(options.file)) {
    // Called just to fill the static name while the pipeline is being built, before a worker's
    // first log line could do it.
    if (main_thread_)
        (void)main_thread_default_name();
    file_open_ = file_ != nullptr;
    // Must follow the setup of file_, since set_level creates the file filter only when
    // has_file_output is true.
    set_level(options.initial_level);
}

LogPipeline::~LogPipeline() {
    flush();
}

void LogPipeline::recompute_max() {
    auto level = terminal_filter_.load()->most_verbose();
    // The lower level wins: with "warn" the terminal filter's minimum is warn but the file's is
    // info, so info events must get past the early check.
    if (auto file = file_filter_.load())
        level = std::min(level, file->most_verbose());
    most_verbose_.store(static_cast<int>(level));
}

void LogPipeline::set_level(std::string_view level) {
    terminal_filter_.store(
        std::make_shared<const LevelFilter>(parse_or_panic(terminal_directives(level))));
    if (has_file_output())
        file_filter_.store(
            std::make_shared<const LevelFilter>(parse_or_panic(file_directives(level))));
    recompute_max();
}

bool LogPipeline::has_file_output() const {
    std::lock_guard lock(guard_mutex_);
    // The filter outlives the writer, so after a flush this still returns true.
    return file_ != nullptr || file_filter_.load() != nullptr;
}

bool LogPipeline::enabled(base::Level level, std::string_view target) const {
    if (static_cast<int>(level) < most_verbose_.load(std::memory_order_relaxed))
        return false;
    if (terminal_filter_.load()->enabled(level, target))
        return true;
    auto file = file_filter_.load();
    return file && file_open_.load() && file->enabled(level, target);
}

void LogPipeline::record(const base::Record& record) {
    const auto at = now_();
    if (terminal_filter_.load()->enabled(record.level, record.target))
        terminal_(terminal_format_.format(at, record, {}));
    auto filter = file_filter_.load();
    if (!filter || !file_open_.load() || !filter->enabled(record.level, record.target))
        return;
    std::shared_ptr<NonBlockingWriter> file;
    {
        // The copy keeps the writer alive if flush runs at the same moment. A push that comes
        // after the close is refused and counted as dropped.
        std::lock_guard lock(guard_mutex_);
        file = file_;
    }
    if (!file)
        return; // flushed meanwhile
    (void)file->push(file_format_.format(at, record, current_thread_name(main_thread_)));
}

void LogPipeline::flush() {
    std::shared_ptr<NonBlockingWriter> file;
    {
        std::lock_guard lock(guard_mutex_);
        // Taking the writer out under the lock makes a second flush do nothing. The close happens
        // outside it, because it can wait for queued lines to be written, and recording threads
        // need this mutex.
        file = std::move(file_);
        file_open_ = false;
    }
    if (file)
        file->close();
}

std::uint64_t LogPipeline::dropped_file_lines() const {
    std::lock_guard lock(guard_mutex_);
    // Gives 0 after a flush, whatever was dropped before, since the count goes with the writer.
    return file_ ? file_->dropped() : 0;
}

} // namespace merovane::logger
