/*
 * Tests select_in_order and select_from_random, which wait on several sources at once and return a
 * result whose index() names the winner. The central promise is that a source which does not win
 * keeps its item, timer or signal for a later round. Tasks usually call select in a loop and use
 * on::when to switch sources off, so gates and deadlines are worked out anew in each round. On the
 * virtual clock winners can be matched with exact times; one test uses real threads to look for
 * lost or reordered items.
 */
#include "base/async/mpsc.h"
#include "base/async/notify.h"
#include "base/async/oneshot.h"
#include "base/async/runtime.h"
#include "base/async/select.h"
#include "base/async/task.h"
#include "base/async/time.h"
#include "base/async/watch.h"
#include "base/panic.h"

#include <array>
#include <atomic>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace base {
namespace {

using namespace std::chrono_literals;

TEST(Select, InOrderTakesTheFirstReadySourceAndLeavesTheOthersUntouched) {
    Runtime rt(virtual_clock());
    auto a = mpsc::channel<int>(4);
    auto b = mpsc::channel<int>(4);
    ASSERT_TRUE(a.sender.try_send(1));
    ASSERT_TRUE(b.sender.try_send(2));
    auto r = rt.block_on([](mpsc::Receiver<int>& a,
                            mpsc::Receiver<int>& b) -> asio::awaitable<std::vector<std::size_t>> {
        std::vector<std::size_t> winners;
        for (int i = 0; i < 2; ++i) {
            // Both channels are ready in the first round, and the one listed first wins with index
            // 0. The second round can only return 1 if b's item was left in its queue.
            auto won = co_await select_in_order(on::recv(a), on::recv(b));
            winners.push_back(won.index());
        }
        co_return winners;
    }(a.receiver, b.receiver));
    ASSERT_TRUE(r);
    EXPECT_EQ(*r, (std::vector<std::size_t>{0, 1}));
    // Both queues are now empty while their senders live, so each item was taken exactly once.
    EXPECT_EQ(a.receiver.try_recv().error(), mpsc::RecvFailure::Empty);
    EXPECT_EQ(b.receiver.try_recv().error(), mpsc::RecvFailure::Empty);
}

TEST(Select, AWinningTimerLeavesTheChannelItemQueued) {
    Runtime rt(virtual_clock());
    auto ch = mpsc::channel<int>(4);
    auto r = rt.block_on(
        [](mpsc::Receiver<int>& rx, mpsc::Sender<int> tx) -> asio::awaitable<std::size_t> {
            // The start is 0 s and the sleep ends at 2 s, so the deadline of 1 s has already
            // passed when the select looks. Position alone decides between it and the queued 5.
            const TimePoint t = co_await now();
            // The deadline is listed first and both are ready when checked.
            co_await sleep(2s);
            (void)tx.try_send(5);
            auto won = co_await select_in_order(on::deadline(t + 1s), on::recv(rx));
            co_return won.index();
        }(ch.receiver, ch.sender));
    ASSERT_TRUE(r);
    EXPECT_EQ(*r, 0u);
    // The losing channel must still hold its item: a select that received first and then chose
    // would have lost the 5.
    EXPECT_EQ(ch.receiver.try_recv().value(), 5);
}

// The device task's wait: commands, a gated due read, an optional retry
// deadline, a gated tick and the loss of the event receiver.
TEST(Select, GatedBranchesAreNeverTakenAndTheEndBranchFires) {
    Runtime rt(virtual_clock());
    auto commands = mpsc::channel<int>(4);
    auto events = mpsc::channel<int>(4);
    auto taken = mpsc::channel<std::pair<std::size_t, Duration>>(16);
    auto task =
        spawn(rt.executor(),
              [](mpsc::Receiver<int>& commands, mpsc::Sender<int> events,
                 mpsc::Sender<std::pair<std::size_t, Duration>> taken) -> asio::awaitable<void> {
                  Interval tick = co_await interval(100ms);
                  const TimePoint t0 = co_await now();
                  // Empty once the retry has fired. The optional serves both as the gate and as
                  // the time of the third branch.
                  std::optional<TimePoint> retry = t0 + 250ms;
                  for (;;) {
                      // Arguments are evaluated even when their gate is off, so value_or supplies
                      // a harmless time where value() would throw on an empty optional. The gated
                      // ready source would win the first round if its gate were ignored, and an
                      // open tick would show up as index 3.
                      auto won = co_await select_in_order(
                          on::recv(commands), on::when(false, on::ready()),
                          on::when(retry.has_value(), on::deadline(retry.value_or(TimePoint{}))),
                          on::when(false, on::tick(tick)), on::closed(events));
                      (void)taken.try_send({won.index(), co_await now() - t0});
                      // Without the reset the passed deadline would stay ready and win each
                      // following round, and the loop would never wait again.
                      if (won.index() == 2)
                          retry.reset();
                      if (won.index() == 4)
                          co_return;
                  }
              }(commands.receiver, events.sender, taken.sender));
    // In these 10 s only the retry at 250 ms fires, after which the task waits on commands and on
    // the loss of the event receiver.
    rt.run_for(10s);
    EXPECT_FALSE(task.is_finished());
    { auto gone = std::move(events.receiver); }
    // No time passes here, so the end branch is recorded at exactly 10 s.
    rt.run_until_idle();
    EXPECT_TRUE(task.is_finished());
    std::vector<std::pair<std::size_t, Duration>> seen;
    while (auto e = taken.receiver.try_recv())
        seen.push_back(*e);
    EXPECT_EQ(seen, (std::vector<std::pair<std::size_t, Duration>>{{2, 250ms}, {4, 10s}}));
}

TEST(Select, RetryDeadlineThenCommandInVirtualTime) {
    Runtime rt(virtual_clock());
    auto commands = mpsc::channel<int>(4);
    auto log = mpsc::channel<std::pair<int, Duration>>(16);
    auto task =
        spawn(rt.executor(),
              [](mpsc::Receiver<int>& commands,
                 mpsc::Sender<std::pair<int, Duration>> log) -> asio::awaitable<void> {
                  const TimePoint t0 = co_await now();
                  std::optional<TimePoint> retry = t0 + 250ms;
                  for (;;) {
                      auto won = co_await select_in_order(
                          on::recv(commands),
                          on::when(retry.has_value(), on::deadline(retry.value_or(TimePoint{}))));
                      const Duration at = co_await now() - t0;
                      // Index 0 means an item or the end of the channel. An empty optional is the
                      // end and stops the task.
                      if (won.index() == 0) {
                          auto item = std::get<0>(won);
                          if (!item)
                              co_return;
                          (void)log.try_send({*item, at});
                      } else {
                          // Switches the deadline off for later rounds. The -1 marks a retry in
                          // the log, beside real command numbers.
                          retry.reset();
                          (void)log.try_send({-1, at});
                      }
                  }
              }(commands.receiver, log.sender));
    rt.run_for(1s);
    // The item is queued before the sender is dropped, so the task logs 7 at 1 s and finds the
    // channel closed in its next round. If the sender stayed alive, the task would not finish.
    ASSERT_TRUE(commands.sender.try_send(7));
    { auto gone = std::move(commands.sender); }
    rt.run_until_idle();
    EXPECT_TRUE(task.is_finished());
    std::vector<std::pair<int, Duration>> seen;
    while (auto e = log.receiver.try_recv())
        seen.push_back(*e);
    EXPECT_EQ(seen, (std::vector<std::pair<int, Duration>>{{-1, 250ms}, {7, 1s}}));
}

TEST(Select, EverySourceKindWakesTheSelect) {
    Runtime rt(virtual_clock());
    auto once = oneshot::channel<int>();
    auto latest = watch::channel<int>(0);
    Notify notify;
    // Fires one source per second: the oneshot at 1 s, the watch at 2 s and the notification at 3
    // s. The interval and the deadline need no help.
    spawn(rt.executor(),
          [](oneshot::Sender<int> once, watch::Sender<int> latest,
             Notify& notify) -> asio::awaitable<void> {
              co_await sleep(1s);
              (void)once.send(1);
              co_await sleep(1s);
              latest.send(2);
              co_await sleep(1s);
              notify.notify_one();
              co_await sleep(24h); // keeps the watch open
          }(std::move(once.sender), latest.sender, notify))
        .detach();
    auto r = rt.block_on(
        [](oneshot::Receiver<int>& once, watch::Receiver<int> latest,
           Notify& notify) -> asio::awaitable<std::vector<std::pair<std::size_t, Duration>>> {
            const TimePoint t0 = co_await now();
            // The interval starts at the same moment as t0. With its immediate tick taken, the
            // next one comes at 1 h and the one after at 2 h, so the deadline at 90 minutes falls
            // between them.
            Interval tick = co_await interval(1h);
            (void)tick.try_tick(); // the immediate first tick
            bool once_done = false;
            std::vector<std::pair<std::size_t, Duration>> winners;
            for (int i = 0; i < 5; ++i) {
                // The oneshot has nothing more to give after its value, so its gate closes after
                // the first win and later rounds wait on the other sources.
                auto won = co_await select_in_order(on::when(!once_done, on::recv(once)),
                                                    on::changed(latest), on::notified(notify),
                                                    on::tick(tick), on::deadline(t0 + 90min));
                if (won.index() == 0)
                    once_done = std::get<0>(won).value() == 1;
                // A wrong watch value returns the list early, and the comparison at the end then
                // fails because it is too short.
                if (won.index() == 1 && std::get<1>(won) != 2)
                    co_return winners;
                winners.emplace_back(won.index(), co_await now() - t0);
            }
            co_return winners;
        }(once.receiver, latest.receiver, notify));
    ASSERT_TRUE(r);
    EXPECT_EQ(*r, (std::vector<std::pair<std::size_t, Duration>>{
                      {0, 1s}, {1, 2s}, {2, 3s}, {3, 1h}, {4, 90min}}));
}

TEST(Select, FromRandomStartsAtEverySourceAboutEquallyOften) {
    Runtime rt(virtual_clock());
    auto r = rt.block_on([]() -> asio::awaitable<std::array<int, 3>> {
        std::array<int, 3> wins{};
        // All three sources are ready in each round, so the winner is the one at the random start.
        for (int i = 0; i < 3000; ++i) {
            auto won = co_await select_from_random(on::ready(), on::ready(), on::ready());
            ++wins[won.index()];
        }
        co_return wins;
    }());
    ASSERT_TRUE(r);
    // Each source should win about 1000 of 3000 rounds. The standard deviation is about 26 (the
    // root of 3000 x 1/3 x 2/3), so a margin of 150 is nearly six deviations and a chance failure
    // is very unlikely.
    for (int w : *r) {
        EXPECT_GT(w, 850);
        EXPECT_LT(w, 1150);
    }
}

TEST(Select, FromRandomStillSkipsSourcesThatAreNotReady) {
    Runtime rt(virtual_clock());
    auto ch = mpsc::channel<int>(200);
    for (int i = 0; i < 100; ++i)
        ASSERT_TRUE(ch.sender.try_send(i));
    auto r = rt.block_on([](mpsc::Receiver<int>& rx) -> asio::awaitable<std::vector<int>> {
        auto idle = mpsc::channel<int>(1); // its sender stays alive: never ready
        mpsc::Receiver<int>& never = idle.receiver;
        std::vector<int> items;
        for (int i = 0; i < 100; ++i) {
            // Whatever the start, the source that is not ready must be passed over, so index 1
            // wins each of the 100 rounds.
            auto won = co_await select_from_random(on::recv(never), on::recv(rx));
            // An empty list stands for a wrong winner and fails the size check below.
            if (won.index() != 1)
                co_return std::vector<int>{};
            items.push_back(*std::get<1>(won));
        }
        co_return items;
    }(ch.receiver));
    ASSERT_TRUE(r);
    ASSERT_EQ(r->size(), 100u);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ((*r)[i], i);
}

TEST(Select, NoItemIsLostUnderRacingSendsFromOtherThreads) {
    Runtime rt;
    rt.start(2);
    constexpr int threads_per_channel = 2;
    constexpr int per_thread = 25'000; // 100,000 items in all
    auto a = mpsc::channel<std::uint32_t>(64);
    auto b = mpsc::channel<std::uint32_t>(64);
    std::vector<std::thread> producers;
    // Threads 0 and 1 feed channel a, threads 2 and 3 feed channel b. The receiving side relies on
    // this split to tell whether an item came out of the right channel.
    for (int t = 0; t < 2 * threads_per_channel; ++t) {
        auto tx = t < threads_per_channel ? a.sender : b.sender;
        producers.emplace_back([t, tx = std::move(tx)]() mutable {
            for (int i = 0; i < per_thread; ++i) {
                // The thread number goes into the top 8 bits and the sequence number into the low
                // 24, which hold values up to 16,777,215. Thread 2 with i = 5 gives 0x02000005.
                std::uint32_t item =
                    static_cast<std::uint32_t>(t) << 24 | static_cast<std::uint32_t>(i);
                for (;;) {
                    auto r = tx.try_send(item);
                    if (r)
                        break;
                    std::this_thread::yield();
                }
            }
        });
    }
    { auto drop = std::move(a.sender); }
    { auto drop = std::move(b.sender); }
    // Filled in by the coroutine and checked by the test. The two flags start true and are
    // combined with &=, so one failure stays visible to the end.
    struct Tally {
        std::array<int, 4> next{};
        int total = 0;
        bool in_order = true;
        bool right_channel = true;
    };
    auto r = rt.block_on([](mpsc::Receiver<std::uint32_t> a,
                            mpsc::Receiver<std::uint32_t> b) -> asio::awaitable<Tally> {
        Tally tally;
        bool a_open = true, b_open = true;
        // The loop must stop once both channels have ended, since a select with every source
        // disabled panics.
        while (a_open || b_open) {
            // A closed channel is ready each time with an empty item. Left enabled, an ended a
            // would win each round because it is listed first, and b would never be drained.
            auto won = co_await select_in_order(on::when(a_open, on::recv(a)),
                                                on::when(b_open, on::recv(b)));
            // Both alternatives have the same type, so one reference can stand for either winner.
            auto& item = won.index() == 0 ? std::get<0>(won) : std::get<1>(won);
            if (!item) {
                (won.index() == 0 ? a_open : b_open) = false;
                continue;
            }
            const std::uint32_t producer = *item >> 24;
            const int seq = static_cast<int>(*item & 0xFFFFFF);
            tally.right_channel &= (producer < threads_per_channel) == (won.index() == 0);
            // Numbers from one thread must arrive as 0, 1, 2 and so on. The order between threads
            // is left open.
            tally.in_order &= seq == tally.next[producer];
            tally.next[producer] = seq + 1;
            ++tally.total;
        }
        co_return tally;
    }(std::move(a.receiver), std::move(b.receiver)));
    for (auto& p : producers)
        p.join();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->total, 4 * per_thread);
    EXPECT_TRUE(r->in_order);
    EXPECT_TRUE(r->right_channel);
    // Together with the order check, a final next value of 25,000 shows that each thread's items
    // arrived without gap or repeat.
    for (int n : r->next)
        EXPECT_EQ(n, per_thread);
}

TEST(Select, SelectingWithEverySourceDisabledPanics) {
    // The hook throws, which turns the panic into an exception that the coroutine can catch and
    // return as text. The hook that was set before is kept for putting back.
    auto previous =
        set_panic_hook([](std::string_view text) { throw std::runtime_error(std::string(text)); });
    Runtime rt(virtual_clock());
    auto r = rt.block_on([]() -> asio::awaitable<std::string> {
        try {
            (void)co_await select_in_order(on::when(false, on::ready()));
        } catch (const std::runtime_error& e) {
            co_return e.what();
        }
        co_return "no panic";
    }());
    // Restored ahead of the assertions, because a failing ASSERT_TRUE returns from the test and
    // would leave the throwing hook in place for later tests.
    set_panic_hook(previous);
    ASSERT_TRUE(r);
    EXPECT_EQ(*r, "select called with every source disabled");
}

} // namespace
} // namespace base
