// Clocks of the async runtime: the steady clock in production, a virtual clock in tests.
#pragma once

#include <atomic>
#include <chrono>

namespace base {

// Every deadline in the runtime is a steady-clock instant, so code that
// computes deadlines is the same whichever clock drives the runtime.
using Duration = std::chrono::steady_clock::duration;
using TimePoint = std::chrono::steady_clock::time_point;

// The runtime's source of "now". Implementations are thread-safe.
class Clock {
public:
    virtual ~Clock() = default;
    [[nodiscard]] virtual TimePoint now() const = 0;
};

// The real monotonic clock.
class SteadyClock final : public Clock {
public:
    [[nodiscard]] TimePoint now() const override { return std::chrono::steady_clock::now(); }
};

// Time that moves only when told to: the runtime moves it to the next pending
// deadline when every task waits. Starts at the steady clock's epoch.
class VirtualClock final : public Clock {
public:
    [[nodiscard]] TimePoint now() const override {
        return TimePoint(Duration(ticks_.load(std::memory_order_acquire)));
    }
    // Moves the clock forward to `t`; an instant in the past leaves it unchanged.
    void advance_to(TimePoint t) {
        auto want = t.time_since_epoch().count();
        auto have = ticks_.load(std::memory_order_acquire);
        while (want > have &&
               !ticks_.compare_exchange_weak(have, want, std::memory_order_acq_rel)) {
        }
    }

private:
    std::atomic<Duration::rep> ticks_{0};
};

} // namespace base
