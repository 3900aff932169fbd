/*
 * Builds sleeping and periodic ticks on the clock and timer queue of the executor's Core. Each
 * wait arms a slot, suspends, and checks the time again after waking, so an early wake only leads
 * to another wait. The executor must therefore belong to a base::Runtime.
 */
#include "base/async/time.h"

#include "base/panic.h"

namespace base {

asio::awaitable<TimePoint> now() {
    auto ex = co_await asio::this_coro::executor;
    co_return detail::core_of(ex).now();
}

asio::awaitable<void> sleep_until(TimePoint deadline) {
    auto ex = co_await asio::this_coro::executor;
    detail::Core& core = detail::core_of(ex);
    while (core.now() < deadline)
        co_await detail::wait_for_wake(
            [&core, deadline](detail::SlotPtr slot) { core.timers().add(deadline, slot); });
}

asio::awaitable<void> sleep(Duration span) {
    auto ex = co_await asio::this_coro::executor;
    co_await sleep_until(detail::core_of(ex).now() + span);
}

// The first tick is due at once, since next_ starts at the current time.
Interval::Interval(const asio::any_io_executor& executor, Duration period)
    : core_(&detail::core_of(executor)), period_(period), next_(core_->now()) {
    if (period <= Duration::zero())
        panic("Interval needs a positive period");
}

std::optional<TimePoint> Interval::try_tick() {
    TimePoint taken = core_->now();
    if (taken < next_)
        return std::nullopt;
    // Small delays keep the original grid, larger ones restart it. With a period of 10 and next_
    // at 100, a tick taken at 103 gives 110 if 3 is within late_tolerance, otherwise 113.
    next_ = taken - next_ > late_tolerance ? taken + period_ : next_ + period_;
    return taken;
}

void Interval::reset() {
    next_ = core_->now() + period_;
}

void Interval::arm(const detail::SlotPtr& slot) {
    core_->timers().add(next_, slot);
}

asio::awaitable<TimePoint> Interval::tick() {
    for (;;) {
        if (auto taken = try_tick())
            co_return *taken;
        co_await detail::wait_for_wake([this](detail::SlotPtr slot) { arm(slot); });
    }
}

asio::awaitable<Interval> interval(Duration period) {
    auto ex = co_await asio::this_coro::executor;
    co_return Interval(ex, period);
}

} // namespace base
