/*
 * Tests three signalling types: a oneshot channel hands over one value, a watch keeps the newest
 * value for its receivers, and Notify wakes waiters without any value. Tasks are spawned on a
 * virtual-clock runtime and advanced with run_until_idle, so the test can look at the state
 * between a signal and the next one. For each type both sides are covered: what a waiter sees, and
 * what happens when the other side is gone or nobody is waiting.
 */
#include "base/async/notify.h"
#include "base/async/oneshot.h"
#include "base/async/runtime.h"
#include "base/async/task.h"
#include "base/async/time.h"
#include "base/async/watch.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace base {
namespace {

using namespace std::chrono_literals;

TEST(Oneshot, DeliversTheValueOrReportsTheDroppedSender) {
    Runtime rt(virtual_clock());
    auto sent = oneshot::channel<std::string>();
    auto dropped = oneshot::channel<std::string>();
    EXPECT_EQ(sent.receiver.try_recv().error(), oneshot::RecvFailure::Empty);
    spawn(rt.executor(),
          [](oneshot::Sender<std::string> tx) -> asio::awaitable<void> {
              co_await sleep(1s);
              EXPECT_TRUE(tx.send("done"));
          }(std::move(sent.sender)))
        .detach();
    { auto gone = std::move(dropped.sender); }
    auto r = rt.block_on([](oneshot::Receiver<std::string> a,
                            oneshot::Receiver<std::string> b) -> asio::awaitable<std::string> {
        // The first receive waits until virtual second 1. The second finds its sender already
        // dropped and reports that as an error instead of waiting.
        auto va = co_await a.recv();
        auto vb = co_await b.recv();
        co_return va.value() + "/" + std::string(oneshot::to_string(vb.error()));
    }(std::move(sent.receiver), std::move(dropped.receiver)));
    ASSERT_TRUE(r);
    EXPECT_EQ(*r, "done/the sender was dropped without sending");
}

TEST(Oneshot, SendingToADroppedReceiverHandsTheValueBack) {
    Runtime rt(virtual_clock());
    auto ch = oneshot::channel<int>();
    bool closed_seen = false;
    // The task borrows the sender, since a oneshot sender cannot be copied and the test still
    // needs it for the send below.
    spawn(rt.executor(),
          [](oneshot::Sender<int>& tx, bool& seen) -> asio::awaitable<void> {
              co_await tx.closed();
              seen = true;
          }(ch.sender, closed_seen))
        .detach();
    rt.run_until_idle();
    EXPECT_FALSE(closed_seen);
    { auto gone = std::move(ch.receiver); }
    rt.run_until_idle();
    EXPECT_TRUE(closed_seen);
    EXPECT_TRUE(ch.sender.is_closed());
    auto back = ch.sender.send(3);
    ASSERT_FALSE(back);
    // The error is the value itself, not a reason with an item as in mpsc: a missing receiver is
    // the only failure shown here.
    EXPECT_EQ(back.error(), 3);
}

TEST(Watch, PublishWakesOnlyOnChangeAndReceiversSeeTheNewest) {
    Runtime rt(virtual_clock());
    auto [tx, first] = watch::channel<int>(0);
    EXPECT_FALSE(tx.publish(0)); // equal: nobody is woken
    EXPECT_FALSE(first.has_changed());
    EXPECT_TRUE(tx.publish(1));
    EXPECT_TRUE(tx.publish(2));
    EXPECT_TRUE(first.has_changed());
    // Two publishes came before this receiver looked, so changed() returns at once with 2. It also
    // marks that value as seen, which is why has_changed() is false afterwards.
    auto r = rt.block_on([](watch::Receiver<int>& rx) -> asio::awaitable<std::optional<int>> {
        co_return co_await rx.changed(); // 1 was superseded and is skipped
    }(first));
    ASSERT_TRUE(r);
    EXPECT_EQ(*r, std::optional<int>(2));
    EXPECT_FALSE(first.has_changed());
    // The callback's return value decides whether receivers are told. With false, they see no
    // change.
    EXPECT_FALSE(tx.send_if_modified([](int&) { return false; }));
    EXPECT_FALSE(first.has_changed());
    // The comma expression raises the stored 2 to 3 and then returns true.
    EXPECT_TRUE(tx.send_if_modified([](int& v) { return ++v, true; }));
    EXPECT_EQ(first.get(), 3);
}

TEST(Watch, ValuesSentWithoutReceiversReachLaterSubscribersAndClosingWakesThem) {
    Runtime rt(virtual_clock());
    auto ch = watch::channel<std::optional<std::string>>(std::nullopt);
    auto tx = std::move(ch.sender);
    { auto initial = std::move(ch.receiver); } // dropped at once, as a progress route does
    EXPECT_EQ(tx.receiver_count(), 0u);
    // The value is stored even though the receiver count is 0, so a later subscriber can read it.
    tx.send(std::string("preparing"));
    // A new subscriber counts the current value as seen. It can get "preparing", but changed()
    // waits for the next one, so `seen` starts with "streaming".
    auto late = tx.subscribe();
    EXPECT_EQ(late.get(), std::optional<std::string>("preparing"));
    std::vector<std::string> seen;
    auto watcher = spawn(rt.executor(),
                         [](watch::Receiver<std::optional<std::string>> rx,
                            std::vector<std::string>& seen) -> asio::awaitable<void> {
                             // Two optionals are nested here. The outer one is empty once the
                             // sender is gone and ends the loop; the inner one is the channel's
                             // own value and may be empty while the watch is open.
                             while (auto v = co_await rx.changed())
                                 seen.push_back(v->value_or("none"));
                             seen.push_back("closed");
                         }(late, seen));
    rt.run_until_idle();
    tx.send(std::string("streaming"));
    // Lets the watcher record "streaming" before the sender is dropped.
    rt.run_until_idle();
    { auto gone = std::move(tx); }
    rt.run_until_idle();
    EXPECT_TRUE(watcher.is_finished());
    EXPECT_EQ(seen, (std::vector<std::string>{"streaming", "closed"}));
}

TEST(Notify, NotifyOneStoresOnePermitAndNotifyWaitersWakesOnlyCurrentWaiters) {
    Runtime rt(virtual_clock());
    Notify notify;
    int woken = 0;
    // Captures nothing, so the coroutines made from it depend only on their parameters.
    auto waiter = [](Notify& n, int& woken) -> asio::awaitable<void> {
        co_await n.notified();
        ++woken;
    };
    notify.notify_one();
    notify.notify_one(); // permits do not add up
    // One of these two tasks uses up the single stored permit and the other waits, hence a count
    // of 1.
    spawn(rt.executor(), waiter(notify, woken)).detach();
    spawn(rt.executor(), waiter(notify, woken)).detach();
    rt.run_until_idle();
    EXPECT_EQ(woken, 1);
    notify.notify_waiters(); // wakes the one still waiting, stores nothing
    rt.run_until_idle();
    EXPECT_EQ(woken, 2);
    // This waiter arrives after notify_waiters and finds no permit, so it sleeps until the
    // notify_one below.
    spawn(rt.executor(), waiter(notify, woken)).detach();
    rt.run_until_idle();
    EXPECT_EQ(woken, 2);
    notify.notify_one();
    rt.run_until_idle();
    EXPECT_EQ(woken, 3);
}

} // namespace
} // namespace base
