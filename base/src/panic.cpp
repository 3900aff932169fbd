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

PanicHook& hook_slot() {
    static PanicHook hook;
    return hook;
}

[[noreturn]] void default_panic(std::string_view text) {
    event(Level::Error, "panic", text);
    std::fprintf(stderr, "panic: %.*s\n", static_cast<int>(text.size()), text.data());
    std::fflush(stderr);
    std::abort();
}

} // namespace

void panic(std::string_view text) {
    PanicHook hook;
    {
        std::lock_guard lock(hook_mutex());
        hook = hook_slot();
    }
    if (hook)
        hook(text);
    default_panic(text);
}

PanicHook set_panic_hook(PanicHook hook) {
    std::lock_guard lock(hook_mutex());
    PanicHook previous = std::move(hook_slot());
    hook_slot() = std::move(hook);
    return previous;
}

} // namespace base
