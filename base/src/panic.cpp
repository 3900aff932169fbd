/*
 * Reports fatal errors through a replaceable hook and contains exceptions at the top of a thread's
 * job. panic calls the installed hook, which may leave by throwing; if there is none or it
 * returns, the default logs, prints and aborts. run_job_at_top is where such an unwinding ends.
 */
#include "base/panic.h"

#include "base/log.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace base {
namespace {

std::mutex& hook_mutex() {
    static std::mutex m;
    return m;
}

LocatedPanicHook& hook_slot() {
    static LocatedPanicHook hook;
    return hook;
}

[[noreturn]] void default_panic(std::string_view text, const std::source_location& where) {
    event(Level::Error, "panic", LogMessage(text, where));
    // The view need not end in a null character, so its length is passed as the precision.
    std::fprintf(stderr, "panic: %.*s (at %s:%u)\n", static_cast<int>(text.size()), text.data(),
                 where.file_name(), static_cast<unsigned>(where.line()));
    std::fflush(stderr);
    std::abort();
}

// Raises a panic for an exception that escaped a job; the hook's unwinding
// (or whatever it throws) ends here.
void report_escaped(std::string_view text) noexcept {
    try {
        panic(text);
    } catch (...) {
    }
}

} // namespace

void panic(std::string_view text, std::source_location where) {
    LocatedPanicHook hook;
    {
        std::lock_guard lock(hook_mutex());
        // The hook is copied and called without the lock, so it may itself panic or replace the
        // hook without deadlocking.
        hook = hook_slot();
    }
    if (hook)
        hook(text, where);
    default_panic(text, where);
}

LocatedPanicHook set_panic_hook(LocatedPanicHook hook) {
    std::lock_guard lock(hook_mutex());
    LocatedPanicHook previous = std::move(hook_slot());
    hook_slot() = std::move(hook);
    return previous;
}

PanicHook set_panic_hook(PanicHook hook) {
    LocatedPanicHook located;
    if (hook)
        located = [hook = std::move(hook)](std::string_view text, const std::source_location&) {
            hook(text);
        };
    // An empty hook leaves located empty, which restores the default behaviour. The argument's
    // type selects the other overload, so this does not recurse.
    LocatedPanicHook previous = set_panic_hook(std::move(located));
    if (!previous)
        return {};
    return [previous = std::move(previous)](std::string_view text) {
        // The old hook still expects a location, but this signature has none to pass on, so it
        // receives a default one.
        previous(text, std::source_location{});
    };
}

// Nothing may escape, since an exception leaving a thread's function would terminate the process.
// Other exceptions are turned into a panic, so without a hook they still abort.
void run_job_at_top(const std::function<void()>& job) noexcept {
    try {
        job();
    } catch (const PanicUnwind&) {
        // Reported by the hook already; the job just ends.
    } catch (const std::exception& e) {
        std::string text = "uncaught exception: ";
        text += e.what();
        report_escaped(text);
    } catch (...) {
        report_escaped("<non-string panic payload>");
    }
}

} // namespace base
