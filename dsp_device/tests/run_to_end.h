// Runs a coroutine to its end on a test's runtime (virtual time in these
// tests), reporting a run that did not finish (a stall, a panic, an abort) as
// a test failure instead of a crash.
#pragma once

#include "base/async/runtime.h"
#include "base/async/task.h"

#include <gtest/gtest.h>
#include <type_traits>
#include <utility>

namespace dsp_device::test_support {

template <class T>
T run_to_end(base::Runtime& rt, asio::awaitable<T> body) {
    auto r = rt.block_on(std::move(body));
    if (!r)
        ADD_FAILURE() << base::to_string(r.error());
    if constexpr (!std::is_void_v<T>)
        return std::move(r).value();
}

// The body's value and the time it took on the runtime's clock.
template <class T>
std::pair<T, base::Duration> timed_run_to_end(base::Runtime& rt, asio::awaitable<T> body) {
    const auto start = rt.now();
    auto value = run_to_end(rt, std::move(body));
    return {std::move(value), rt.now() - start};
}

} // namespace dsp_device::test_support
