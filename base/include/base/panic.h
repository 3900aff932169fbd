// panic: the one entry point for violations of the program's own invariants,
// and the catch at the top of every thread's jobs.
#pragma once

#include <exception>
#include <functional>
#include <source_location>
#include <string>
#include <string_view>

namespace base {

// Called with the panic text. It may throw (to unwind a task to its top) or
// end the process; if it returns, the process aborts.
using PanicHook = std::function<void(std::string_view text)>;
// The same, also told where the panic was raised.
using LocatedPanicHook =
    std::function<void(std::string_view text, const std::source_location& where)>;

// Stops the program with a fixed text. Never returns. The default hook logs
// the text at error level under target "panic", writes it to stderr and aborts.
[[noreturn]] void panic(std::string_view text,
                        std::source_location where = std::source_location::current());

// Installs `hook` as the process-wide panic hook and returns the previous one.
// An empty hook restores the default.
PanicHook set_panic_hook(PanicHook hook);
LocatedPanicHook set_panic_hook(LocatedPanicHook hook);

// What a panic hook throws to unwind a thread to the top of its job once it
// has reported the panic; nothing but run_job_at_top should catch it.
class PanicUnwind final : public std::exception {
public:
    explicit PanicUnwind(std::string text) : text_(std::move(text)) {}
    const char* what() const noexcept override { return text_.c_str(); }

private:
    std::string text_;
};

// Runs one job at the top of a thread (a pool's job, an event loop's turn): a
// panic unwinding out of it ends the job, never the thread, so the thread can
// still be joined; any other exception escaping it is reported as a panic
// ("uncaught exception: ..."), then ends the job the same way.
void run_job_at_top(const std::function<void()>& job) noexcept;

} // namespace base
