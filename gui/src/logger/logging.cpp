/*
 * Sets up logging for the whole process and gives other code access to it. build_logging turns the
 * environment and options into a pipeline without touching global state, and init_logging
 * publishes that pipeline, makes it the subscriber, logs the start and installs the panic hook.
 * The remaining functions reach the pipeline through one mutex-guarded slot and do nothing, or
 * return nothing, while it is still empty.
 */
#include "gui/logger/logging.h"

#include "base/panic.h"
#include "gui/config/loader.h"
#include "gui/logger/daily_file.h"
#include "gui/logger/panic_handler.h"
#include "log_target.h"
#include "merovane_commit.h" // generated at build time

#include <cstdio>
#include <mutex>

namespace merovane::logger {
namespace {

// The process-wide cells: filled once by init_logging, read afterwards.
struct Installed {
    std::shared_ptr<LogPipeline> pipeline;
    std::shared_ptr<const config::Environment> env;
    std::thread::id main_thread;
};

std::mutex& installed_mutex() {
    static std::mutex m;
    return m;
}

std::shared_ptr<Installed>& installed_slot() {
    static std::shared_ptr<Installed> slot;
    return slot;
}

// Hands out a shared copy, so callers work on the pipeline after the mutex is released. A flush,
// which may wait for the writer thread, therefore doesn't hold this lock.
std::shared_ptr<Installed> installed() {
    std::lock_guard lock(installed_mutex());
    return installed_slot();
}

void write_stdout(std::string_view line) {
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fflush(stdout);
}

} // namespace

// ASCII case is ignored, so "DEBUG" gives "debug". An unset, non-UTF-8 or unknown value gives
// "warn".
std::string_view env_log_level(const config::Environment& env) {
    auto value = env.variable("MEROVANE_LOG");
    if (!value || !config::is_valid_utf8(*value))
        return "warn";
    std::string lowered = *value;
    for (auto& c : lowered)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    if (auto level = level_from_name(lowered))
        return lower_level_name(*level);
    return "warn";
}

std::optional<std::filesystem::path> log_folder_for(const config::Environment& env) {
    std::string data;
    if (auto xdg = env.absolute_xdg("XDG_DATA_HOME"))
        data = *xdg;
    else if (auto home = env.home())
        data = config::join_path(*home, ".local/share");
    else
        return std::nullopt;
    return std::filesystem::path(config::join_path(config::join_path(data, "Merovane"), "logs"));
}

LoggingSetup build_logging(const config::Environment& env, LoggingOptions options) {
    LoggingSetup setup;
    LogPipeline::Options pipeline;
    pipeline.terminal = options.terminal ? std::move(options.terminal) : write_stdout;
    auto no_color = env.non_empty("NO_COLOR");
    // Colours need a terminal and no usable NO_COLOR; a value that is not valid UTF-8 does not
    // switch them off.
    pipeline.colours = options.terminal_is_tty && !(no_color && config::is_valid_utf8(*no_color));
    pipeline.now = options.now;
    pipeline.main_thread = options.main_thread;
    pipeline.initial_level = std::string(env_log_level(env));

    setup.log_folder = log_folder_for(env);
    // Neither a missing folder nor a failed open stops the setup: pipeline.file stays null, the
    // terminal still gets its lines, and the reason is kept in file_error.
    if (!setup.log_folder) {
        setup.file_error = "couldn't find the local data directory";
    } else {
        DailyFileWriter::Options file;
        file.folder = *setup.log_folder;
        file.now = options.now;
        auto writer = DailyFileWriter::open(std::move(file));
        if (!writer) {
            setup.file_error = setup.log_folder->string() + ": " + writer.error();
        } else {
            auto daily = std::make_shared<DailyFileWriter>(std::move(writer).value());
            // The sink shares ownership of the daily writer, which therefore lives as long as the
            // sink, even after this function returns.
            pipeline.file = std::make_unique<NonBlockingWriter>(
                [daily](std::string_view line) { daily->write(line); }, options.queue_capacity);
        }
    }
    setup.pipeline = std::make_shared<LogPipeline>(std::move(pipeline));
    return setup;
}

std::optional<std::filesystem::path> init_logging(const config::Environment& env) {
    const auto main_thread = std::this_thread::get_id();
    bool twice;
    {
        std::lock_guard lock(installed_mutex());
        twice = installed_slot() != nullptr;
    }
    // Outside the lock: the panic path flushes through it.
    if (twice)
        base::panic("the logging pipeline can only be installed once");
    LoggingOptions options;
    options.main_thread = main_thread;
    auto setup = build_logging(env, std::move(options));
    {
        // The slot is filled before the subscriber is set, so flush_log and set_log_level already
        // find the pipeline when the first event arrives through it.
        std::lock_guard lock(installed_mutex());
        installed_slot() = std::make_shared<Installed>(Installed{
            setup.pipeline, std::make_shared<const config::Environment>(env), main_thread});
    }
    base::set_subscriber(setup.pipeline);

    if (setup.log_folder)
        base::info(target, "Merovane starting; log timestamps are UTC",
                   base::field("version", application_version),
                   base::field("commit", MEROVANE_COMMIT), base::field("os", "linux"),
                   base::field("arch", "x86_64"),
                   base::field("log_dir", setup.log_folder->string()));
    else
        base::info(target, "Merovane starting; log timestamps are UTC",
                   base::field("version", application_version),
                   base::field("commit", MEROVANE_COMMIT), base::field("os", "linux"),
                   base::field("arch", "x86_64"));
    // Reported only now because the subscriber had to be in place before the warning could reach
    // the terminal.
    if (setup.file_error)
        base::warn(target, "Couldn't set up file logging; logging to the terminal only",
                   base::field("error", *setup.file_error));

    install_panic_hook(main_thread);
    return setup.log_folder;
}

// Without a level the one from the environment applies again. A given name must match the table
// exactly: "Debug" panics, unlike in MEROVANE_LOG, where case is ignored.
void set_log_level(std::optional<std::string_view> level) {
    auto state = installed();
    if (!state)
        return;
    std::string_view chosen = level ? *level : env_log_level(*state->env);
    if (!level_from_name(chosen))
        base::panic("filter directives are built from a fixed set of levels");
    state->pipeline->set_level(chosen);
}

// This also ends file output for good: the pipeline gives up its writer, and later events go to
// the terminal alone.
void flush_log() {
    if (auto state = installed())
        state->pipeline->flush();
}

// Empty until init_logging has run; the terminate handler then compares the kernel thread id with
// the process id instead.
std::optional<std::thread::id> main_thread_id() {
    if (auto state = installed())
        return state->main_thread;
    return std::nullopt;
}

} // namespace merovane::logger
