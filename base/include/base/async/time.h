// Time on the runtime's clock: now, sleep, interval ticks and time-outs.
//
// Everything here reads the clock of the runtime it runs on, so under a
// virtual clock a long wait completes as soon as every task waits.
#pragma once

#include "base/async/clock.h"
#include "base/async/detail/core.h"
#include "base/async/detail/wake.h"
#include "base/result.h"

#include <asio/awaitable.hpp>
#include <asio/bind_cancellation_slot.hpp>
#include <asio/cancellation_signal.hpp>
#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/this_coro.hpp>
#include <chrono>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>

namespace base {

// The clock of the runtime the calling task runs on.
asio::awaitable<TimePoint> now();

// Waits until the runtime's clock reaches `deadline` (returns at once for a
// past one). Cancel-safe.
asio::awaitable<void> sleep_until(TimePoint deadline);
asio::awaitable<void> sleep(Duration span);

// A periodic tick. The first tick is due at creation; a tick taken late
// (more than `late_tolerance` after it was due) makes the next one due a full
// period after it was taken, so a slow consumer is never handed a burst of
// catch-up ticks. On-time ticks keep the period exact (no drift).
// Owned and used by one task; not thread-safe.
class Interval {
public:
    static constexpr Duration late_tolerance = std::chrono::milliseconds(5);

    // Bound to the runtime of `executor`; `period` must be positive.
    Interval(const asio::any_io_executor& executor, Duration period);

    // Waits for the next tick and returns the instant it was taken.
    asio::awaitable<TimePoint> tick();
    // Takes the tick if it is due; never waits.
    [[nodiscard]] std::optional<TimePoint> try_tick();
    // Makes the next tick due one period from now.
    void reset();

    [[nodiscard]] TimePoint next_due() const { return next_; }
    [[nodiscard]] Duration period() const { return period_; }

    // For select: wakes `slot` when the next tick is due.
    void arm(const detail::SlotPtr& slot);

private:
    detail::Core* core_;
    Duration period_;
    TimePoint next_;
};

// An Interval on the calling task's runtime.
asio::awaitable<Interval> interval(Duration period);

// The time-out of `timeout`.
struct TimedOut {
    friend bool operator==(TimedOut, TimedOut) = default;
};
[[nodiscard]] constexpr std::string_view timed_out_text() {
    return "deadline elapsed";
}

namespace detail {

template <class T>
class ChildState {
public:
    using Stored = std::conditional_t<std::is_void_v<T>, Unit, T>;

    template <class V>
    void finish(V&& value) {
        std::vector<SlotPtr> woken;
        {
            std::lock_guard lock(mutex_);
            value_.emplace(std::forward<V>(value));
            woken = waiters_.take();
        }
        wake_all(woken);
    }
    void fail(std::exception_ptr error) {
        std::vector<SlotPtr> woken;
        {
            std::lock_guard lock(mutex_);
            error_ = error;
            woken = waiters_.take();
        }
        wake_all(woken);
    }
    // The value (rethrowing the child's exception), or nullopt while it runs.
    std::optional<Stored> try_take() {
        std::lock_guard lock(mutex_);
        if (error_)
            std::rethrow_exception(error_);
        return std::exchange(value_, std::nullopt);
    }
    bool done() {
        std::lock_guard lock(mutex_);
        return value_ || error_;
    }
    void arm(const SlotPtr& slot) {
        std::unique_lock lock(mutex_);
        waiters_.add_unless_ready(lock, value_ || error_, slot);
    }

    asio::cancellation_signal signal;

private:
    std::mutex mutex_;
    std::optional<Stored> value_;
    std::exception_ptr error_;
    WaitList waiters_;
};

template <class T>
asio::awaitable<void> run_child(std::shared_ptr<ChildState<T>> state, asio::awaitable<T> op) {
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(op);
            state->finish(Unit{});
        } else {
            state->finish(co_await std::move(op));
        }
    } catch (...) {
        state->fail(std::current_exception());
    }
}

// Cancels a child that has not finished when its parent stops waiting for it.
template <class T>
struct ChildGuard {
    std::shared_ptr<ChildState<T>> state;
    ~ChildGuard() {
        if (!state->done())
            state->signal.emit(asio::cancellation_type::terminal);
    }
};

} // namespace detail

// Runs `op` for at most `span`. On time-out, `op` is cancelled at its wait
// and its result, if any, is dropped: use it with operations whose
// cancellation loses nothing (every single wait on a base primitive is such).
// An exception thrown by `op` is rethrown.
template <class T>
asio::awaitable<Result<T, TimedOut>> timeout(Duration span, asio::awaitable<T> op) {
    auto ex = co_await asio::this_coro::executor;
    detail::Core& core = detail::core_of(ex);
    const TimePoint deadline = core.now() + span;
    auto state = std::make_shared<detail::ChildState<T>>();
    // Same executor as the parent (its strand), so the child never runs in
    // parallel with it and the guard may emit the cancellation directly.
    asio::co_spawn(ex, detail::run_child<T>(state, std::move(op)),
                   asio::bind_cancellation_slot(state->signal.slot(), asio::detached));
    detail::ChildGuard<T> guard{state};
    for (;;) {
        if (auto value = state->try_take()) {
            if constexpr (std::is_void_v<T>)
                co_return Result<void, TimedOut>();
            else
                co_return Result<T, TimedOut>(std::move(*value));
        }
        if (core.now() >= deadline)
            co_return Err(TimedOut{});
        co_await detail::wait_for_wake([&](detail::SlotPtr slot) {
            state->arm(slot);
            core.timers().add(deadline, slot);
        });
    }
}

} // namespace base
