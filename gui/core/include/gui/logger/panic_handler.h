// Orderly ends after a panic: every panic is logged, the first is kept, the
// main thread exits with status 101, and a background panic wakes the
// application, which shuts down, with a watchdog in case it does not.
#pragma once

#include "base/panic.h"

#include <chrono>
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace merovane::logger {

inline constexpr int panic_exit_status = 101;
inline constexpr std::chrono::seconds panic_watchdog_delay{5};

// Thrown by the panic hook on a background thread so that the thread unwinds
// to the top of its job, where base::run_job_at_top (or `run_task_top`)
// catches it. The panic has already been logged and stored.
using PanicUnwind = base::PanicUnwind;

// Notify-one wake-up for the application: a notify with nobody waiting
// leaves one permit, so the next wait (or waker) completes at once.
class PanicNotifier {
public:
    void notify();
    // Blocks until notified, taking the permit; false on timeout.
    bool wait_for(std::chrono::milliseconds timeout);
    // Calls `waker` (on the notifying thread) instead of waking a waiter; runs
    // it at once when a permit is pending. The GUI installs one that posts
    // its BackgroundPanic message.
    void set_waker(std::function<void()> waker);

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    bool permit_ = false;
    std::function<void()> waker_;
};

// The process-wide notifier behind the application's background-panic
// subscription.
[[nodiscard]] PanicNotifier& background_panic_notice();

// Installs the hook (base::set_panic_hook) and routes std::terminate through
// it. Called by init_logging with the main thread it recorded.
void install_panic_hook(std::thread::id main_thread);

// After the GUI run has returned: flushes the log and returns when no panic
// was stored; otherwise logs "Re-raising a background panic on the main
// thread", flushes and exits with status 101.
void rethrow_background_panic();

// The first panic's text, " (on thread ", its thread, ", at ", its location,
// ")"; empty before any panic. For diagnostics and tests.
[[nodiscard]] std::string first_panic_message();

// Runs one task body at the top of a background thread: a panic inside it
// unwinds to here and ends the task quietly (it is already logged and
// stored); any other escaping exception is a panic.
void run_task_top(const std::function<void()>& body) noexcept;

} // namespace merovane::logger
