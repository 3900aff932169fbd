/*
 * Checks how the router finds a command channel by serial number and what a sender gets back when
 * delivery fails. An entry also carries the key of the unit that registered it, so that only this
 * unit can remove it. try_submit() either queues the envelope or returns it with a reason.
 */
#include "dsp_device/session/command_router.h"

#include <gtest/gtest.h>
#include <string>

namespace dsp_device::session {
namespace {

using dsp_protocol::SerialNumber;

struct TestEnvelope {
    std::uint64_t request = 0;
    std::string payload;
};

// One serial under two keys, the case in which the serial alone can't tell whose entry it is.
constexpr SerialNumber kSharedSerial{42};
constexpr DeviceKey kFirst{1, 4};
constexpr DeviceKey kSecond{2, 9};

TEST(CommandRouter, TwoUnitsSharingASerialOnlyRemoveTheirOwnEntry) {
    CommandRouter<TestEnvelope> router;
    auto first = base::mpsc::channel<TestEnvelope>(16);
    auto second = base::mpsc::channel<TestEnvelope>(16);
    router.insert(kSharedSerial, kFirst, first.sender);
    router.insert(kSharedSerial, kSecond, second.sender); // the later unit replaces the earlier

    // The earlier unit leaving must not take the later unit's sender with it.
    EXPECT_FALSE(router.remove(kSharedSerial, kFirst));
    ASSERT_TRUE(try_submit(router, kSharedSerial, TestEnvelope{1, "a"}));
    EXPECT_EQ(second.receiver.try_recv().value().request, 1U);
    EXPECT_FALSE(first.receiver.try_recv());

    EXPECT_TRUE(router.remove(kSharedSerial, kSecond));
    EXPECT_EQ(router.size(), 0U);
}

TEST(CommandRouter, UndeliverableCommandsComeBackWithTheirReason) {
    CommandRouter<TestEnvelope> router;
    RequestCounter counter;

    // No channel: DeviceGone, the envelope handed back intact.
    auto missing = try_submit(router, kSharedSerial, TestEnvelope{counter.next(), "missing"});
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().reason, CommandRejection::DeviceGone);
    EXPECT_EQ(missing.error().envelope.payload, "missing");
    // The counter starts at 0 and a rejected command uses up its number, so x and y get 1 and 2
    // and the refused third one gets 3.
    EXPECT_EQ(missing.error().envelope.request, 0U);

    // Nothing reads this channel, so x and y fill both places and the next submit finds it full.
    auto ch = base::mpsc::channel<TestEnvelope>(2);
    router.insert(kSharedSerial, kFirst, ch.sender);
    ASSERT_TRUE(try_submit(router, kSharedSerial, TestEnvelope{counter.next(), "x"}));
    ASSERT_TRUE(try_submit(router, kSharedSerial, TestEnvelope{counter.next(), "y"}));
    auto full = try_submit(router, kSharedSerial, TestEnvelope{counter.next(), "full"});
    ASSERT_FALSE(full);
    EXPECT_EQ(full.error().reason, CommandRejection::QueueFull);
    EXPECT_EQ(full.error().envelope.request, 3U);

    // A closed channel (its device task ended) is DeviceGone as well.
    { auto rx = std::move(ch.receiver); }
    auto closed = try_submit(router, kSharedSerial, TestEnvelope{counter.next(), "closed"});
    ASSERT_FALSE(closed);
    // The queue was full when its receiver went away, yet the reason must be DeviceGone and not
    // QueueFull.
    EXPECT_EQ(closed.error().reason, CommandRejection::DeviceGone);
    EXPECT_EQ(closed.error().envelope.payload, "closed");
}

// Reordering the reasons or inserting one between them fails here; one added after 4 does not.
TEST(CommandRejection, NumberingIsFixed) {
    EXPECT_EQ(static_cast<int>(CommandRejection::Superseded), 0);
    EXPECT_EQ(static_cast<int>(CommandRejection::QueueFull), 1);
    EXPECT_EQ(static_cast<int>(CommandRejection::DeviceGone), 2);
    EXPECT_EQ(static_cast<int>(CommandRejection::Unsupported), 3);
    EXPECT_EQ(static_cast<int>(CommandRejection::NotAccepted), 4);
}

} // namespace
} // namespace dsp_device::session
