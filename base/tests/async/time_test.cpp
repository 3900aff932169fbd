/*
 * Drives sleeps, intervals and timeouts through a Runtime and compares the instants they report
 * with the spans requested. All but the last test run on a virtual clock, so long waits finish
 * quickly and offsets can be compared exactly. Coroutines run either under block_on, which hands
 * their answer back, or as detached tasks advanced by run_until_idle or run_for. The last test
 * uses a default Runtime and measures real elapsed time.
 */
#include "base/async/mpsc.h"
#include "base/async/runtime.h"
#include "base/async/task.h"
#include "base/async/time.h"

#include <chrono>
#include <gtest/gtest.h>
#include <vector>

namespace base {
namespace {

using namespace std::chrono_literals;

TEST(Time, AVirtualTwoMinuteWaitTakesNoRealTime) {
    Runtime rt(virtual_clock());
    const TimePoint start = rt.now();
    const auto real_start = std::chrono::steady_clock::now();
    auto r = rt.block_on([]() -> asio::awaitable<TimePoint> {
        co_await sleep(120s);
        co_return co_await now();
    }());
    const auto real = std::chrono::steady_clock::now() - real_start;
    ASSERT_TRUE(r);
    EXPECT_EQ(*r - start, 120s);
    EXPECT_LT(real, 1s);
}

TEST(Time, SleepersWakeInDeadlineOrderAtTheirExactInstants) {
    Runtime rt(virtual_clock());
    // Capacity 8 leaves room for all three reports, so the ignored try_send results cannot hide a
    // full channel.
    auto [tx, rx] = mpsc::channel<std::pair<int, TimePoint>>(8);
    auto sleeper = [](mpsc::Sender<std::pair<int, TimePoint>> tx, int id,
                      Duration span) -> asio::awaitable<void> {
        co_await sleep(span);
        (void)tx.try_send({id, co_await now()});
    };
    const TimePoint t0 = rt.now();
    // The tasks are spawned with the longest span first, so an order of 3, 2, 1 in the channel can
    // only come from their deadlines, not from spawn order.
    spawn(rt.executor(), sleeper(tx, 1, 300ms)).detach();
    spawn(rt.executor(), sleeper(tx, 2, 100ms)).detach();
    spawn(rt.executor(), sleeper(tx, 3, 0ms)).detach();
    rt.run_until_idle();
    std::vector<std::pair<int, Duration>> seen;
    while (auto item = rx.try_recv())
        seen.emplace_back(item->first, item->second - t0);
    EXPECT_EQ(seen, (std::vector<std::pair<int, Duration>>{{3, 0ms}, {2, 100ms}, {1, 300ms}}));
}

TEST(Time, RunForStopsTheClockAtTheGivenSpan) {
    Runtime rt(virtual_clock());
    bool woke = false;
    // The flag is passed as a parameter because the closure is a temporary that dies at the end of
    // this statement, while the detached coroutine lives on. A captured reference would be read
    // through a destroyed closure.
    spawn(rt.executor(),
          [](bool& woke) -> asio::awaitable<void> {
              co_await sleep(10s);
              woke = true;
          }(woke))
        .detach();
    const TimePoint t0 = rt.now();
    rt.run_for(9s);
    EXPECT_FALSE(woke);
    EXPECT_EQ(rt.now() - t0, 9s);
    // The two spans add up to exactly 10s, so this also shows that a deadline equal to the end of
    // the run counts as reached.
    rt.run_for(1s);
    EXPECT_TRUE(woke);
}

TEST(Time, IntervalTicksAtOnceThenDelaysAfterALateTick) {
    Runtime rt(virtual_clock());
    const TimePoint t0 = rt.now();
    auto r = rt.block_on([]() -> asio::awaitable<std::vector<TimePoint>> {
        Interval tick = co_await interval(100ms);
        std::vector<TimePoint> taken;
        taken.push_back(co_await tick.tick()); // at once
        taken.push_back(co_await tick.tick()); // +100
        taken.push_back(co_await tick.tick()); // +200
        co_await sleep(250ms);                 // busy: the +300 and +400 ticks are missed
        taken.push_back(co_await tick.tick()); // taken late at +450
        taken.push_back(co_await tick.tick()); // a full period later, +550: no burst
        taken.push_back(co_await tick.tick()); // +650
        co_return taken;
    }());
    ASSERT_TRUE(r);
    std::vector<Duration> offsets;
    for (auto t : *r)
        offsets.push_back(t - t0);
    // After the late tick at 450ms the schedule restarts from there. Keeping to the original
    // multiples of 100ms would give 500ms next, and catching up would repeat 450ms.
    EXPECT_EQ(offsets, (std::vector<Duration>{0ms, 100ms, 200ms, 450ms, 550ms, 650ms}));
}

TEST(Time, TimeoutGivesTheValueOrTimedOutAtTheDeadline) {
    Runtime rt(virtual_clock());
    auto r = rt.block_on([]() -> asio::awaitable<bool> {
        auto fast = co_await timeout(2s, []() -> asio::awaitable<int> {
            co_await sleep(1s);
            co_return 5;
        }());
        // Read after the fast case, which already used 1s, so that the difference covers the slow
        // wait alone.
        const TimePoint before = co_await now();
        auto slow = co_await timeout(2s, sleep(1h));
        const Duration waited = co_await now() - before;
        // The value is dereferenced only after the check that it exists. The wait must be 2s, the
        // limit, and not the 1h of the inner sleep.
        co_return fast&&* fast == 5 && !slow && waited == 2s;
    }());
    // r tells whether block_on delivered a result at all, and *r is the coroutine's own verdict,
    // so both need checking.
    ASSERT_TRUE(r);
    EXPECT_TRUE(*r);
}

TEST(Time, ATimedOutReceiveTakesNothing) {
    Runtime rt(virtual_clock());
    // tx stays alive throughout the test, so the receive waits on an open, empty channel until the
    // timeout ends it.
    auto [tx, rx] = mpsc::channel<int>(4);
    auto r = rt.block_on([](mpsc::Receiver<int>& rx) -> asio::awaitable<bool> {
        auto first = co_await timeout(1s, rx.recv());
        co_return !first;
    }(rx));
    ASSERT_TRUE(r);
    EXPECT_TRUE(*r);
    ASSERT_TRUE(tx.try_send(9));
    rt.run_until_idle(); // the cancelled receive must not take the late item
    EXPECT_EQ(rx.try_recv().value(), 9);
}

TEST(Time, SteadyClockSleepsForReal) {
    Runtime rt;
    const auto real_start = std::chrono::steady_clock::now();
    auto r = rt.block_on([]() -> asio::awaitable<void> { co_await sleep(20ms); }());
    ASSERT_TRUE(r);
    // Only a lower bound is checked, since a loaded machine may wake the sleeper late.
    EXPECT_GE(std::chrono::steady_clock::now() - real_start, 20ms);
}

} // namespace
} // namespace base
