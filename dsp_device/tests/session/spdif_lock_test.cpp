/*
 * Feeds SpdifLockTracker short runs of observations and compares the exact list of events that
 * update returns. The first observation sets a baseline; the next is judged against it by block
 * number, state, rate and loss counter. A separate test checks how DroppedFrames counts drops and
 * how often it logs them.
 */
#include "base/log_capture.h"
#include "dsp_device/session/spdif_lock.h"

#include <gtest/gtest.h>

namespace dsp_device::session {
namespace {

using S = SpdifReceiverState;
namespace ev = spdif_event;

SpdifObservation obs(std::uint32_t block, S state, std::uint8_t rate,
                     std::optional<std::uint8_t> counter = std::nullopt) {
    return SpdifObservation{block, state, rate, counter};
}

TEST(SpdifLockTracker, FirstFrameAndAnAdspRestartReportOnlyInitial) {
    SpdifLockTracker tracker;
    const std::vector<SpdifLockEvent> first{ev::Initial{S::Unlocked, 0xFF}};
    EXPECT_EQ(tracker.update(obs(100000, S::Unlocked, 0xFF, 7)), first);
    // Block number going backwards: start again, no comparison of counters.
    const std::vector<SpdifLockEvent> again{ev::Initial{S::LockedPcm, 3}};
    // Compared with the first frame this would be a gained lock and a counter step from 7 to 200.
    // Block 5 after 100000 makes it a new baseline instead.
    EXPECT_EQ(tracker.update(obs(5, S::LockedPcm, 3, 200)), again);
}

struct Transition {
    S from;
    S to;
    std::uint8_t to_rate;
    std::vector<SpdifLockEvent> expected;
};

// The baseline rate is 3 in all cases. A new rate therefore gives FormatChanged only between
// locked states; Unlocked to Unlocked with 3 becoming 0xFF gives nothing.
TEST(SpdifLockTracker, ComparesStatesByCategory) {
    const Transition cases[] = {
        {S::Disabled, S::Unlocked, 0xFF, {ev::ReceiverEnabled{}}},
        {S::Disabled, S::LockedPcm, 3, {ev::ReceiverEnabled{}, ev::LockGained{S::LockedPcm, 3}}},
        {S::Unlocked, S::Disabled, 0xFF, {ev::ReceiverDisabled{}}},
        {S::Unlocked, S::Unlocked, 0xFF, {}},
        {S::Unlocked, S::LockedNonAudio, 4, {ev::LockGained{S::LockedNonAudio, 4}}},
        {S::LockedPcm, S::Disabled, 0xFF, {ev::ReceiverDisabled{}}},
        {S::LockedPcm, S::Unlocked, 0xFF, {ev::LockLost{}}},
        {S::LockedPcm, S::LockedPcm, 3, {}},
        {S::LockedPcm, S::LockedPcm, 4, {ev::FormatChanged{S::LockedPcm, 4}}},
        {S::LockedPcm,
         S::LockedProfessional,
         0xFF,
         {ev::FormatChanged{S::LockedProfessional, 0xFF}}},
    };
    for (const auto& c : cases) {
        // A fresh tracker per case turns the first update into the baseline, whose Initial event
        // is discarded.
        SpdifLockTracker tracker;
        (void)tracker.update(obs(1, c.from, 3));
        EXPECT_EQ(tracker.update(obs(2, c.to, c.to_rate)), c.expected)
            << static_cast<int>(c.from) << " -> " << static_cast<int>(c.to);
    }
}

// Counter steps are taken modulo 256, so 250 to 2 is 8. A reported LockLost accounts for one step:
// 10 to 13 is 3, which leaves 2.
TEST(SpdifLockTracker, CountsLossesBetweenPollsWithoutCountingAReportedLossTwice) {
    struct Case {
        S to;
        std::uint8_t from_counter, to_counter;
        std::vector<SpdifLockEvent> expected;
    };
    const Case cases[] = {
        // Lost with the counter up by 1: the LockLost already says it.
        {S::Unlocked, 10, 11, {ev::LockLost{}}},
        {S::Unlocked, 10, 13, {ev::LockLost{}, ev::LostAndRegained{2}}},
        // Lost with no counter step: nothing extra, never 255.
        {S::Unlocked, 10, 10, {ev::LockLost{}}},
        // Still locked, the counter wrapped from 250 to 2.
        {S::LockedPcm, 250, 2, {ev::LostAndRegained{8}}},
        {S::LockedPcm, 9, 9, {}},
    };
    for (const auto& c : cases) {
        SpdifLockTracker tracker;
        (void)tracker.update(obs(1, S::LockedPcm, 0, c.from_counter));
        // The rate stays 0 while locked, so no FormatChanged mixes with the counter events.
        EXPECT_EQ(tracker.update(obs(2, c.to, c.to == S::LockedPcm ? 0 : 0xFF, c.to_counter)),
                  c.expected)
            << int(c.from_counter) << " -> " << int(c.to_counter);
    }
}

TEST(SpdifLockTracker, FramesWithoutACounterNeverReportRegainedLocks) {
    SpdifLockTracker tracker;
    (void)tracker.update(obs(1, S::LockedPcm, 0, 5));
    EXPECT_TRUE(tracker.update(obs(2, S::LockedPcm, 0)).empty());
    // Counter 90 follows a frame without one, so it must not be compared with the 5 from two
    // frames back.
    EXPECT_TRUE(tracker.update(obs(3, S::LockedPcm, 0, 90)).empty());
}

TEST(DroppedFrames, LogsOnEveryHundredthDrop) {
    base::ScopedLogCapture capture;
    DroppedFrames dropped;
    for (int i = 0; i < 250; ++i)
        dropped.record_drop(0x0123456789ABCDEF);
    EXPECT_EQ(dropped.count(), 250U);
    const auto lines =
        capture.with_message("Consumer is falling behind; dropping telemetry frames");
    // 250 drops pass two multiples of 100, so the second line carries 200 and the last 50 drops
    // log nothing.
    ASSERT_EQ(lines.size(), 2U);
    EXPECT_EQ(lines[0].level, base::Level::Debug);
    EXPECT_EQ(base::field_text(*lines[1].find("dropped_telemetry_frames")), "200");
}

} // namespace
} // namespace dsp_device::session
