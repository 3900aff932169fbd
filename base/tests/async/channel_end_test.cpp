/*
 * Pins down who owns a place in a channel: which ends can be copied, and how copies, moves,
 * assignments and release change the number of ends counted. The type traits are settled at
 * compile time. The first test then drives ChannelEnd over a plain counter, where each change can
 * be read directly, and the other two check the same rules through real watch and oneshot
 * channels.
 */
#include "base/async/detail/channel_end.h"
#include "base/async/mpsc.h"
#include "base/async/oneshot.h"
#include "base/async/watch.h"

#include <gtest/gtest.h>
#include <memory>
#include <type_traits>
#include <utility>

namespace base {
namespace {

// Which ends may be copied: the ones a channel counts.
static_assert(std::is_copy_constructible_v<mpsc::Sender<int>>);
static_assert(!std::is_copy_constructible_v<mpsc::Receiver<int>>);
static_assert(!std::is_copy_constructible_v<oneshot::Sender<int>>);
static_assert(!std::is_copy_constructible_v<oneshot::Receiver<int>>);
static_assert(std::is_copy_constructible_v<watch::Sender<int>>);
static_assert(std::is_copy_constructible_v<watch::Receiver<int>>);
static_assert(std::is_nothrow_move_constructible_v<mpsc::Receiver<int>>);
static_assert(std::is_nothrow_move_assignable_v<oneshot::Sender<int>>);

// A state that only counts its ends.
struct Counts {
    // Both counts start at 1 because a new state already includes its first sender and first
    // receiver. Wrapping it in a handle takes over that place and adds none.
    int senders = 1;
    int receivers = 1;
    void add_sender() { ++senders; }
    void drop_sender() { --senders; }
    // There is no add_receiver, since a SoleReceiver end cannot be copied.
    void drop_receiver() { --receivers; }
};
using Senders = detail::ChannelEnd<Counts, detail::CountedSender>;
using Receiver = detail::ChannelEnd<Counts, detail::SoleReceiver>;
static_assert(Senders::copyable && !Receiver::copyable);
static_assert(!std::is_copy_assignable_v<Receiver>);

TEST(ChannelEnd, EachLiveHandleHoldsOnePlaceAndGivesItUpOnce) {
    auto state = std::make_shared<Counts>();
    {
        Senders first(state);
        Senders copy = first;
        EXPECT_EQ(state->senders, 2);
        Senders moved = std::move(copy); // the place moves, no new one
        EXPECT_FALSE(copy.valid());
        EXPECT_EQ(state->senders, 2);
        // A default-made handle has no state behind it, so the count stays at 2 until the
        // assignment.
        Senders assigned;
        assigned = first; // a copy over an empty handle
        EXPECT_EQ(state->senders, 3);
        Senders& same = assigned; // assigning a handle to itself changes nothing
        // An assignment that gave up the target's place before reading its source would lose the
        // place here.
        assigned = same;
        assigned = std::move(same);
        EXPECT_EQ(state->senders, 3);
        assigned = std::move(moved); // the place assigned over is given up
        EXPECT_EQ(state->senders, 2);
        // Only the first release counts, taking 2 to 1. The remaining place belongs to `assigned`
        // and goes at the end of the block.
        first.release();
        first.release();
        EXPECT_EQ(state->senders, 1);
    }
    EXPECT_EQ(state->senders, 0);

    auto other = std::make_shared<Counts>();
    Receiver r(state);
    // Gives up the place in `state` and takes the one in `other`. The temporary is empty after the
    // move, so its destruction does not lower the second count.
    r = Receiver(other);
    EXPECT_EQ(state->receivers, 0);
    EXPECT_EQ(other->receivers, 1);
    // Taken over, the place stays counted: the taker ends it another way.
    const auto taken = r.take();
    EXPECT_EQ(taken, other);
    EXPECT_FALSE(r.valid());
    EXPECT_EQ(other->receivers, 1);
    EXPECT_DEATH((void)r.checked("used after move"), "used after move");
}

TEST(ChannelEnd, WatchCountsEveryLiveReceiverThroughCopiesMovesAndAssignments) {
    auto [tx, rx] = watch::channel<int>(0);
    EXPECT_EQ(tx.receiver_count(), 1u);
    auto copy = rx;
    auto moved = std::move(copy);
    EXPECT_EQ(tx.receiver_count(), 2u);
    auto subscribed = tx.subscribe();
    EXPECT_EQ(tx.receiver_count(), 3u);
    subscribed = moved; // the subscriber's place goes, the copy takes one
    EXPECT_EQ(tx.receiver_count(), 3u);
    // Here the source gives its place away, so the target's old place is lost without a new one: 3
    // becomes 2.
    subscribed = std::move(moved);
    EXPECT_EQ(tx.receiver_count(), 2u);
    { auto gone = std::move(rx); }
    EXPECT_EQ(tx.receiver_count(), 1u);
}

TEST(ChannelEnd, AOneshotSenderAssignedOverIsDroppedAndASentOneIsNot) {
    auto dropped = oneshot::channel<int>();
    auto kept = oneshot::channel<int>();
    // This ends the first channel, while the second lives on under the name `dropped.sender`. That
    // is why the 5 sent below arrives at kept.receiver.
    dropped.sender = std::move(kept.sender);
    EXPECT_EQ(dropped.receiver.try_recv().error(), oneshot::RecvFailure::SenderDropped);
    EXPECT_EQ(kept.receiver.try_recv().error(), oneshot::RecvFailure::Empty);
    ASSERT_TRUE(dropped.sender.send(5));
    // A successful send uses up the handle, so the receiver later finds the value and not a
    // dropped sender.
    EXPECT_FALSE(dropped.sender.valid());
    EXPECT_EQ(kept.receiver.try_recv().value(), 5);
}

} // namespace
} // namespace base
