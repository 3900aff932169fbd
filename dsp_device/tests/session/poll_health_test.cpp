/*
 * Feeds made-up poll outcomes to PollHealth and checks its counters and the log lines it writes.
 * It keeps two streaks, one of failed polls through record_failure and one of bad ADSP frames
 * through record_frame. Each warns on reaching twenty, and a good frame ends it. No device or
 * clock takes part; the number of calls alone drives the result.
 */
#include "base/log_capture.h"
#include "dsp_device/session/poll_health.h"

#include <gtest/gtest.h>

namespace dsp_device::session {
namespace {

using Status = dsp_protocol::AdspFrameStatus;

constexpr std::uint64_t kPolledSerial = 0x0123456789ABCDEF;
constexpr std::string_view kFailed = "Device poll has failed repeatedly; the USB link may be "
                                     "unstable or the device may have disconnected";
constexpr std::string_view kRecovered = "Device poll recovered a valid ADSP telemetry frame";

Status magic(std::uint8_t a, std::uint8_t b) {
    return Status{Status::MagicMismatch{{a, b}}};
}
// The count is part of the text, so finding a line also proves at which length of the streak it
// was written.
std::string bad_text(int n) {
    return "Device poll has returned an invalid ADSP telemetry frame for " + std::to_string(n) +
           " consecutive polls, so this is not the SHARC still booting";
}

TEST(PollHealth, FailureStreakWarnsOnlyAtItsTwentiethAndAnAnswerEndsIt) {
    base::ScopedLogCapture capture;
    PollHealth health;
    // 45 goes past both 20 and 40, so a warning repeated at every twentieth failure would give two
    // lines and fail below.
    for (int i = 0; i < 45; ++i)
        health.record_failure(kPolledSerial, "transfer timed out");
    EXPECT_EQ(health.consecutive_failures, 45U);
    const auto lines = capture.with_message(kFailed);
    ASSERT_EQ(lines.size(), 1U);
    EXPECT_EQ(base::field_text(*lines[0].find("consecutive_failures")), "20");
    // The text starts with the least significant byte.
    EXPECT_EQ(base::field_text(*lines[0].find("serial")), "EFCD-AB89-6745-2301");
    EXPECT_EQ(health.successful_polls, 0U);

    health.record_frame(kPolledSerial, Status{Status::Ok{}}, std::nullopt, 104);
    EXPECT_EQ(health.consecutive_failures, 0U);
    EXPECT_EQ(health.successful_polls, 1U);
    EXPECT_EQ(health.last_frame_len, 104U);
}

TEST(PollHealth, BadFramesWarnAtTwentyAgainOnAChangeAndRecoverOnce) {
    base::ScopedLogCapture capture;
    PollHealth health;
    for (int i = 0; i < 19; ++i)
        health.record_frame(kPolledSerial, magic(1, 2), std::nullopt, 104);
    EXPECT_TRUE(capture.with_message(bad_text(19)).empty());
    health.record_frame(kPolledSerial, magic(1, 2), std::nullopt, 104);
    ASSERT_EQ(capture.with_message(bad_text(20)).size(), 1U);
    EXPECT_TRUE(health.warned);
    // Same bytes: quiet. Other bytes: warn again.
    health.record_frame(kPolledSerial, magic(1, 2), std::nullopt, 104);
    EXPECT_TRUE(capture.with_message(bad_text(21)).empty());
    // The 22nd bad frame in a row. Once the streak has warned, different magic bytes are enough
    // for another warning.
    health.record_frame(kPolledSerial, magic(3, 4), std::nullopt, 104);
    ASSERT_EQ(capture.with_message(bad_text(22)).size(), 1U);

    health.record_frame(kPolledSerial, Status{Status::Ok{}}, std::nullopt, 104);
    health.record_frame(kPolledSerial, Status{Status::Ok{}}, std::nullopt, 104);
    // Two good frames but one line: the first clears the warned flag, so the second has nothing to
    // recover from.
    EXPECT_EQ(capture.with_message(kRecovered).size(), 1U);
    EXPECT_FALSE(health.warned);
    EXPECT_EQ(health.consecutive_bad_frames, 0U);
}

TEST(PollHealth, GoodFramesWithoutAWarningLogNothing) {
    base::ScopedLogCapture capture;
    PollHealth health;
    // Five bad frames stay below twenty, so no warning was given and the good frame has no
    // recovery to report.
    for (int i = 0; i < 5; ++i)
        health.record_frame(kPolledSerial, magic(9, 9), std::nullopt, 93);
    health.record_frame(kPolledSerial, Status{Status::Ok{}}, std::nullopt, 93);
    EXPECT_TRUE(capture.events().empty());
}

} // namespace
} // namespace dsp_device::session
