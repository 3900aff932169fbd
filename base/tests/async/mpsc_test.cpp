/*
 * Tests the bounded mpsc channel, from its answers when full or closed to delivery under
 * contention. The step-by-step tests call run_until_idle between actions, which lets spawned tasks
 * go on until they wait, and then compare what has happened so far. An end is dropped by moving it
 * into a local of an inner block, because the named handle itself lives until the test returns.
 * The last test swaps the virtual clock for real threads and checks order and count.
 */
#include "base/async/mpsc.h"
#include "base/async/runtime.h"
#include "base/async/task.h"
#include "base/async/time.h"

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace base {
namespace {

using namespace std::chrono_literals;

// The runtime is returned as a temporary, so it is built directly in the caller's variable and
// need not be moved.
Runtime virtual_runtime() {
    return Runtime(virtual_clock());
}

TEST(Mpsc, TrySendAnswersSentFullOrClosedAndHandsTheItemBack) {
    auto [tx, rx] = mpsc::channel<std::string>(2);
    EXPECT_TRUE(tx.try_send("a"));
    EXPECT_TRUE(tx.try_send("b"));
    // Two items already fill the capacity of 2. The refused string comes back in the error, so the
    // caller can try again without having kept a copy.
    auto full = tx.try_send("c");
    ASSERT_FALSE(full);
    EXPECT_EQ(full.error().reason, mpsc::SendFailure::Full);
    EXPECT_EQ(full.error().item, "c");

    { auto gone = std::move(rx); }
    auto closed = tx.try_send("d");
    ASSERT_FALSE(closed);
    // Two items were queued when the receiver went, yet the answer is Closed and not Full: waiting
    // for room would be pointless.
    EXPECT_EQ(closed.error().reason, mpsc::SendFailure::Closed);
    EXPECT_EQ(closed.error().item, "d");
    EXPECT_TRUE(tx.is_closed());
}

TEST(Mpsc, QueuedItemsSurviveTheLastSender) {
    Runtime rt(virtual_clock());
    auto ch = mpsc::channel<int>(8);
    {
        // Moved out, not copied: a sender left in `ch` would keep the channel open, and the
        // receiving loop below would never see its end.
        auto tx = std::move(ch.sender);
        auto copy = tx;
        ASSERT_TRUE(tx.try_send(1));
        ASSERT_TRUE(copy.try_send(2));
        ASSERT_TRUE(copy.try_send(3));
    }
    auto got = rt.block_on([](mpsc::Receiver<int> rx) -> asio::awaitable<std::vector<int>> {
        std::vector<int> items;
        // An empty result means that no sender is left and the queue is drained, so the three
        // items come out first.
        while (auto item = co_await rx.recv())
            items.push_back(*item);
        // The end stays the end.
        EXPECT_EQ(co_await rx.recv(), std::nullopt);
        EXPECT_EQ(rx.try_recv().error(), mpsc::RecvFailure::Closed);
        co_return items;
    }(std::move(ch.receiver)));
    ASSERT_TRUE(got);
    EXPECT_EQ(*got, (std::vector<int>{1, 2, 3}));
}

TEST(Mpsc, TheStreamEndsOnlyWhenEveryCopyOfTheSenderIsGone) {
    auto [tx, rx] = mpsc::channel<int>(4);
    auto copy = tx;
    auto assigned = mpsc::Sender<int>();
    // Three handles now share the channel. Dropping the first leaves two, which is why the next
    // try_recv says Empty and not Closed.
    assigned = copy;
    { auto moved = std::move(tx); }
    EXPECT_EQ(rx.try_recv().error(), mpsc::RecvFailure::Empty);
    // Assigning an empty handle gives up the place held before.
    copy = mpsc::Sender<int>();
    EXPECT_FALSE(rx.is_ended());
    ASSERT_TRUE(assigned.try_send(7));
    assigned = mpsc::Sender<int>();
    EXPECT_FALSE(rx.is_ended()); // one item still queued
    EXPECT_EQ(rx.try_recv().value(), 7);
    EXPECT_TRUE(rx.is_ended());
}

TEST(Mpsc, AwaitedSendWaitsForRoomAndFailsWithClosedWhenTheReceiverGoes) {
    auto rt = virtual_runtime();
    auto [tx, rx] = mpsc::channel<int>(1);
    std::vector<std::string> log;
    // What the body needs is passed as parameters, which live in the coroutine frame. The closure
    // is a temporary that dies with this statement, before the task first runs, so captures would
    // dangle.
    auto producer =
        spawn(rt.executor(),
              [](mpsc::Sender<int> tx, std::vector<std::string>& log) -> asio::awaitable<void> {
                  for (int i = 0; i < 3; ++i) {
                      auto r = co_await tx.send(i);
                      log.push_back(r ? "sent " + std::to_string(i)
                                      : std::string(mpsc::to_string(r.error().reason)) +
                                            " " + std::to_string(r.error().item));
                  }
              }(tx, log));
    rt.run_until_idle();
    EXPECT_EQ(log, (std::vector<std::string>{"sent 0"})); // the second send waits for room
    EXPECT_EQ(rx.try_recv().value(), 0);
    // Taking item 0 made room for item 1. The producer then waits again with item 2, which is the
    // one handed back once the receiver is gone.
    rt.run_until_idle();
    EXPECT_EQ(log, (std::vector<std::string>{"sent 0", "sent 1"}));
    { auto gone = std::move(rx); }
    rt.run_until_idle();
    EXPECT_EQ(log, (std::vector<std::string>{"sent 0", "sent 1", "receiver is gone 2"}));
    EXPECT_TRUE(producer.is_finished());
}

TEST(Mpsc, SendersCanAwaitTheLossOfTheReceiver) {
    auto rt = virtual_runtime();
    auto [tx, rx] = mpsc::channel<int>(1);
    bool seen = false;
    auto waiter =
        spawn(rt.executor(), [](mpsc::Sender<int> tx, bool& seen) -> asio::awaitable<void> {
            // Resumes when the receiver is gone, without anything having been sent.
            co_await tx.closed();
            seen = true;
        }(tx, seen));
    rt.run_until_idle();
    EXPECT_FALSE(seen);
    { auto gone = std::move(rx); }
    rt.run_until_idle();
    EXPECT_TRUE(seen);
}

struct Counted {
    // `this->` is needed: the parameter of the same name has already been moved from and is null.
    explicit Counted(std::shared_ptr<int> alive) : alive(std::move(alive)) { ++*this->alive; }
    // No count is added, because the moved-from object gives up its pointer and its destructor
    // then leaves the count alone.
    Counted(Counted&& other) noexcept : alive(std::move(other.alive)) {}
    Counted& operator=(Counted&&) = default;
    ~Counted() {
        if (alive)
            --*alive;
    }
    std::shared_ptr<int> alive;
};

TEST(Mpsc, DroppingTheReceiverDestroysQueuedItems) {
    auto alive = std::make_shared<int>(0);
    auto [tx, rx] = mpsc::channel<Counted>(4);
    ASSERT_TRUE(tx.try_send(Counted(alive)));
    ASSERT_TRUE(tx.try_send(Counted(alive)));
    // The temporaries passed to try_send are gone by now, so the 2 stands for the queued items
    // alone.
    EXPECT_EQ(*alive, 2);
    { auto gone = std::move(rx); }
    EXPECT_EQ(*alive, 0);
}

TEST(Mpsc, AnItemHoldingASenderOfItsOwnChannelCanBeDropped) {
    // A queued Item holds a sender of the channel it is queued in, so destroying the queue runs a
    // sender's drop while the receiver's own is under way.
    struct Item {
        mpsc::Sender<Item> back;
    };
    auto [tx, rx] = mpsc::channel<Item>(2);
    ASSERT_TRUE(tx.try_send(Item{tx}));
    { auto gone = std::move(rx); } // must not deadlock on the channel's own lock
    EXPECT_TRUE(tx.is_closed());
}

TEST(Mpsc, ItemsFromManyThreadsAllArriveInPerSenderOrder) {
    Runtime rt; // steady clock, driven by block_on on this thread
    constexpr int producers = 4;
    constexpr int per_producer = 5000;
    auto [tx, rx] = mpsc::channel<std::pair<int, int>>(16);
    std::vector<std::thread> threads;
    // Each thread owns a copy of the sender. The test's own sender is dropped after the loop, so
    // the stream ends when the last thread does.
    for (int p = 0; p < producers; ++p)
        threads.emplace_back([p, tx = tx]() mutable {
            for (int i = 0; i < per_producer; ++i) {
                std::pair<int, int> item{p, i};
                for (;;) {
                    auto r = tx.try_send(item);
                    if (r)
                        break;
                    // The refused item is put back before the next try, so no number is skipped
                    // when the queue of 16 is full.
                    item = r.error().item;
                    std::this_thread::yield();
                }
            }
        });
    { auto drop = std::move(tx); }
    auto result = rt.block_on([](mpsc::Receiver<std::pair<int, int>> rx) -> asio::awaitable<bool> {
        std::vector<int> next(producers, 0);
        int total = 0;
        while (auto item = co_await rx.recv()) {
            // next[p] is the number expected from producer p. A gap, a repeat or a swap within one
            // producer breaks the match, while items of different producers may mix freely.
            if (item->second != next[item->first]++)
                co_return false;
            ++total;
        }
        co_return total == producers* per_producer;
    }(std::move(rx)));
    // A std::thread destroyed while still joinable terminates the process.
    for (auto& t : threads)
        t.join();
    ASSERT_TRUE(result);
    EXPECT_TRUE(*result);
}

} // namespace
} // namespace base
