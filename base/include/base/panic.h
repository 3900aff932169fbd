// panic: the one entry point for violations of the program's own invariants.
#pragma once

#include <functional>
#include <string_view>

namespace base {

// Called with the panic text. It may throw (to unwind a task to its top) or
// end the process; if it returns, the process aborts.
using PanicHook = std::function<void(std::string_view text)>;

// Stops the program with a fixed text. Never returns. The default hook logs
// the text at error level under target "panic", writes it to stderr and aborts.
[[noreturn]] void panic(std::string_view text);

// Installs `hook` as the process-wide panic hook and returns the previous one.
// An empty hook restores the default.
PanicHook set_panic_hook(PanicHook hook);

} // namespace base
