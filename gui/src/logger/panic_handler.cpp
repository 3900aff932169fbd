#include "gui/logger/panic_handler.h"

#include "base/log.h"
#include "base/panic.h"
#include "gui/logger/line_format.h"
#include "gui/logger/logging.h"
#include "gui/logger/pipeline.h"
#include "log_target.h"

#include <cstdio>
#include <fmt/format.h>
#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace merovane::logger {
namespace {

// What a panic without a source location (std::terminate) reports.
constexpr std::string_view unknown_location = "an unknown location";

// "file:line:column", or the unknown location.
std::string location_text(const std::source_location& where) {
    if (where.file_name() == nullptr || where.file_name()[0] == '\0' || where.line() == 0)
        return std::string(unknown_location);
    return fmt::format("{}:{}:{}", source_path(where.file_name()), where.line(), where.column());
}

struct HookState {
    std::mutex mutex;
    std::optional<std::thread::id> main_thread;
    std::string first_message;
    base::LocatedPanicHook previous;
};

HookState& hook_state() {
    static HookState state;
    return state;
}

// Set while this thread runs the hook, so a panic inside logging cannot loop.
thread_local bool in_hook = false;

[[noreturn]] void exit_after_panic() {
    flush_log();
    std::fflush(stdout);
    std::fflush(stderr);
    // Other threads may still run; static destructors must not race them.
    std::_Exit(panic_exit_status);
}

bool is_main_thread(const std::optional<std::thread::id>& main) {
    if (main)
        return std::this_thread::get_id() == *main;
    return ::syscall(SYS_gettid) == ::getpid();
}

void watchdog_body() {
    pthread_setname_np(pthread_self(), "panic-watchdog");
    const auto until = std::chrono::steady_clock::now() + panic_watchdog_delay;
    while (std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_until(until);
    base::error(target, "Shutdown after a panic didn't complete in time; exiting");
    exit_after_panic();
}

enum class PanicRole { Main, FirstBackground, LaterBackground };

// Steps shared by base::panic and std::terminate: log, tell the previous
// hook, keep the first message, and on a background thread wake the
// application and start the watchdog. Exits on the main thread.
PanicRole handle_panic(std::string_view payload, const std::source_location& where) {
    auto& state = hook_state();
    std::optional<std::thread::id> main;
    base::LocatedPanicHook previous;
    {
        std::lock_guard lock(state.mutex);
        main = state.main_thread;
        previous = state.previous;
    }
    const std::string thread = current_thread_name(main);
    const bool on_main = is_main_thread(main);
    if (in_hook) {
        std::fprintf(stderr, "panic while handling a panic: %.*s\n",
                     static_cast<int>(payload.size()), payload.data());
        std::fflush(stderr);
        std::_Exit(panic_exit_status);
    }
    in_hook = true;
    const std::string location = location_text(where);
    // The event carries the panic's own place, not this handler's.
    const std::string message = fmt::format("Panicked: {}", payload);
    base::error(target, base::LogMessage(message, where), base::field("thread", thread),
                base::field("location", location), base::field("backtrace", "disabled backtrace"));
    if (previous) {
        try {
            previous(payload, where);
        } catch (...) {
            // The previous hook may unwind; our own steps still run.
        }
    } else {
        std::fprintf(stderr, "thread '%s' panicked at %s:\n%.*s\n", thread.c_str(),
                     location.c_str(), static_cast<int>(payload.size()), payload.data());
        std::fflush(stderr);
    }
    bool first = false;
    {
        std::lock_guard lock(state.mutex);
        if (state.first_message.empty()) {
            state.first_message =
                fmt::format("{} (on thread {}, at {})", payload, thread, location);
            first = true;
        }
    }
    in_hook = false;
    if (on_main || !main)
        exit_after_panic();
    if (!first)
        return PanicRole::LaterBackground;
    background_panic_notice().notify();
    try {
        std::thread(watchdog_body).detach();
    } catch (const std::system_error&) {
        exit_after_panic();
    }
    return PanicRole::FirstBackground;
}

void panic_hook(std::string_view text, const std::source_location& where) {
    (void)handle_panic(text, where);
    throw PanicUnwind(std::string(text));
}

[[noreturn]] void terminate_handler() {
    std::string payload = "<non-string panic payload>";
    bool already_handled = false;
    if (auto current = std::current_exception()) {
        try {
            std::rethrow_exception(current);
        } catch (const PanicUnwind&) {
            // A panic unwound into a noexcept frame or off a thread's top: it
            // is logged and stored already.
            already_handled = true;
        } catch (const std::exception& e) {
            payload = fmt::format("uncaught exception: {}", e.what());
        } catch (...) {
        }
    } else {
        payload = "std::terminate called without an active exception";
    }
    if (!already_handled)
        (void)handle_panic(payload, std::source_location{});
    if (is_main_thread(main_thread_id()))
        exit_after_panic();
    // This thread cannot unwind any further; the application is shutting
    // down and the watchdog bounds how long that takes.
    while (true)
        std::this_thread::sleep_for(std::chrono::hours(1));
}

} // namespace

void PanicNotifier::notify() {
    std::function<void()> waker;
    {
        std::lock_guard lock(mutex_);
        if (waker_)
            waker = waker_;
        else
            permit_ = true;
    }
    if (waker)
        waker();
    else
        cv_.notify_one();
}

bool PanicNotifier::wait_for(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    if (!cv_.wait_for(lock, timeout, [&] { return permit_; }))
        return false;
    permit_ = false;
    return true;
}

void PanicNotifier::set_waker(std::function<void()> waker) {
    bool pending;
    {
        std::lock_guard lock(mutex_);
        waker_ = waker;
        pending = permit_ && waker_;
        if (pending)
            permit_ = false;
    }
    if (pending)
        waker();
}

PanicNotifier& background_panic_notice() {
    static PanicNotifier notifier;
    return notifier;
}

void install_panic_hook(std::thread::id main_thread) {
    auto previous = base::set_panic_hook(base::LocatedPanicHook(panic_hook));
    {
        std::lock_guard lock(hook_state().mutex);
        hook_state().main_thread = main_thread;
        hook_state().previous = std::move(previous);
    }
    std::set_terminate(terminate_handler);
}

std::string first_panic_message() {
    std::lock_guard lock(hook_state().mutex);
    return hook_state().first_message;
}

void rethrow_background_panic() {
    std::string message;
    {
        std::lock_guard lock(hook_state().mutex);
        message.swap(hook_state().first_message);
    }
    if (message.empty()) {
        flush_log();
        return;
    }
    base::warn(target, "Re-raising a background panic on the main thread",
               base::field("panic", message));
    exit_after_panic();
}

void run_task_top(const std::function<void()>& body) noexcept {
    base::run_job_at_top(body);
}

} // namespace merovane::logger
