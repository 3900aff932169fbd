/*
 * Drives session::read_next_profile and session::end_read_retry_wait one call at a time against an
 * emulated unit, then checks the read plan, the published events, the USB traffic and the log
 * lines. A test fills the plan's queue, may install a fault keyed to the nth profile request, and
 * runs each coroutine to its end. A good read takes the front slot off the queue; the plan's first
 * stall keeps it there and sets a deadline; a later stall or another kind of failure empties the
 * queue with one failure event per remaining slot. No task loop runs here, so the test itself
 * calls end_read_retry_wait between a stall and the next attempt.
 */
#include "device_task_fixture.h"
#include "dsp_device/emulator/fault.h"
#include "dsp_device/session/background_read.h"
#include "dsp_protocol/profile/image_layout.h"
#include "dsp_protocol/profile/parse_profile.h"

namespace dsp_device::session_test {
namespace {

using device::DeviceError;
using dsp_protocol::ProfileId;
using emulator::fault::Stall;
using namespace std::chrono_literals;

class BackgroundRead : public DeviceTaskFixture {
protected:
    // Builds a new context and event channel, so the retry flag and deadline come from a fresh
    // ReadPlan. A second call in the same test replaces the object behind the returned reference
    // and drops events still queued on the earlier channel.
    TaskContext& planned(std::deque<ProfileId> queue) {
        auto& ctx = make_context();
        ctx.read_plan.queue = std::move(queue);
        return ctx;
    }
    // The wValue (slot) of every UsbGetProfile request so far.
    std::vector<std::uint16_t> slots_read() const {
        std::vector<std::uint16_t> out;
        // Requests that stalled are listed too, so a retried slot shows up twice.
        for (const auto& c : unit->traffic().controls())
            if (c.setup.request == 0x02)
                out.push_back(c.setup.value);
        return out;
    }
};

TEST_F(BackgroundRead, AReadSlotIsDecodedAndPublished) {
    auto& ctx = planned({two, three});
    ASSERT_TRUE(run(session::read_next_profile(ctx)));
    // One call deals with one slot only; slot three waits for the next call.
    EXPECT_EQ(ctx.read_plan.queue, (std::deque<ProfileId>{three}));
    EXPECT_FALSE(ctx.read_plan.in_flight);
    const auto sent = take_events();
    ASSERT_EQ(names(sent), (std::vector<std::string>{"ProfileRead"}));
    const auto& read = as<session::event::ProfileRead>(sent[0]);
    EXPECT_EQ(read.slot, two);
    // open() serialised this same profile into every slot, so equality proves the image survived
    // the transfer and the decode.
    EXPECT_EQ(*read.profile, profile());
    EXPECT_EQ(slots_read(), (std::vector<std::uint16_t>{2}));
}

TEST_F(BackgroundRead, AFirstStallWarnsSendsNothingAndSetsTheRetryInSixSeconds) {
    base::ScopedLogCapture logs;
    // The count is over requests with code 0x02, so only the first read stalls and the repeat
    // further down gets its data.
    unit->add_fault(emulator::on_nth_request(0x02, 1, Stall{}));
    auto& ctx = planned({two, three});
    const auto start = rt.now();
    ASSERT_TRUE(run(session::read_next_profile(ctx)));
    EXPECT_TRUE(take_events().empty());
    // The stalled slot stays at the front, which is what makes the next call read it again.
    EXPECT_EQ(ctx.read_plan.queue, (std::deque<ProfileId>{two, three}));
    EXPECT_TRUE(ctx.read_plan.retried);
    ASSERT_TRUE(ctx.read_plan.retry_deadline);
    EXPECT_EQ(*ctx.read_plan.retry_deadline, start + 6s); // the stall answers at once

    const auto lines = logs.with_message(
        "The device STALLed a background profile read, most likely an earlier host's abandoned "
        "read still open; waiting out its transaction watchdog, then trying once more");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].level, base::Level::Warn);
    EXPECT_EQ(lines[0].target, "dsp_device::session::device_task");
    EXPECT_EQ(base::field_text(*lines[0].find("serial")), "0123-4567-89AB-CDEF");
    EXPECT_EQ(base::field_text(*lines[0].find("profile")), "Two");
    EXPECT_EQ(base::field_text(*lines[0].find("wait")), "6s");

    // The end of the wait drains a stale packet and clears the deadline; the
    // same slot is then read again.
    unit->traffic().clear();
    run(session::end_read_retry_wait(ctx));
    EXPECT_FALSE(ctx.read_plan.retry_deadline);
    const auto drained = unit->traffic().entries();
    ASSERT_EQ(drained.size(), 1u);
    EXPECT_EQ(drained[0].kind, emulator::TrafficKind::BulkIn);
    ASSERT_TRUE(run(session::read_next_profile(ctx)));
    const auto sent = take_events();
    ASSERT_EQ(names(sent), (std::vector<std::string>{"ProfileRead"}));
    EXPECT_EQ(as<session::event::ProfileRead>(sent[0]).slot, two);
}

TEST_F(BackgroundRead, ASecondStallAbandonsTheSlotAndEveryQueuedOne) {
    base::ScopedLogCapture logs;
    unit->add_fault(emulator::on_nth_request(0x02, 1, Stall{}));
    // Counted over the whole test: request 1 is slot one stalling, request 2 is slot one read
    // again, request 3 is slot two.
    unit->add_fault(emulator::on_nth_request(0x02, 3, Stall{}));
    auto& ctx = planned({one, two, three});
    ASSERT_TRUE(run(session::read_next_profile(ctx))); // stall: retry armed
    run(session::end_read_retry_wait(ctx));
    ASSERT_TRUE(run(session::read_next_profile(ctx))); // slot one read
    ASSERT_TRUE(run(session::read_next_profile(ctx))); // slot two stalls again
    // The one retry belongs to the plan, not to the slot. Slot one used it up, so slot two's first
    // stall is already final.
    EXPECT_TRUE(ctx.read_plan.queue.empty());
    EXPECT_FALSE(ctx.read_plan.retry_deadline);
    const auto sent = take_events();
    ASSERT_EQ(names(sent),
              (std::vector<std::string>{"ProfileRead", "ProfileReadFailed", "ProfileReadFailed"}));
    const auto& failed = as<session::event::ProfileReadFailed>(sent[1]);
    EXPECT_EQ(failed.slot, two);
    EXPECT_EQ(failed.error.to_string(), "device stalled the request");
    const auto& unread = as<session::event::ProfileReadFailed>(sent[2]);
    EXPECT_EQ(unread.slot, three);
    // NotRead names the slot whose failure ended the plan, here two, while the event's own slot
    // field names the one left unread.
    EXPECT_EQ(unread.error, DeviceError(DeviceError::NotRead{two}));
    EXPECT_EQ(slots_read(), (std::vector<std::uint16_t>{1, 1, 2}));

    const auto lines = logs.with_message("Could not read a profile in the background; abandoning "
                                         "the rest of this device's profile reads");
    // Two failure events were sent, but the log gets a single line, for the slot that really
    // failed.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(base::field_text(*lines[0].find("profile")), "Two");
    EXPECT_EQ(base::field_text(*lines[0].find("error")), "device stalled the request");
}

TEST_F(BackgroundRead, AnImageThatDoesNotDecodeAbandonsThePlan) {
    // The image keeps its full length, so the transfer itself completes and the failure comes from
    // the decoder. The array counts from 0, so slots[0] is the one requested with wValue 1.
    fw->slots[0].assign(dsp_protocol::image::size, 0xFF);
    const auto expected = dsp_protocol::parse_profile(fw->slots[0], dsp_protocol::Model::Kestavo8);
    // The parser must reject this image, or expected.error() below would have no error to give.
    ASSERT_FALSE(expected);
    auto& ctx = planned({one, two, three});
    ASSERT_TRUE(run(session::read_next_profile(ctx)));
    EXPECT_TRUE(ctx.read_plan.queue.empty());
    // A decode failure does not use the retry: the plan ends on the first attempt.
    EXPECT_FALSE(ctx.read_plan.retried);
    const auto sent = take_events();
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(as<session::event::ProfileReadFailed>(sent[0]).error,
              DeviceError(DeviceError::Decode{dsp_protocol::to_string(expected.error())}));
    EXPECT_EQ(as<session::event::ProfileReadFailed>(sent[1]).slot, two);
    EXPECT_EQ(as<session::event::ProfileReadFailed>(sent[2]).slot, three);
    EXPECT_EQ(as<session::event::ProfileReadFailed>(sent[2]).error,
              DeviceError(DeviceError::NotRead{one}));
    EXPECT_EQ(slots_read(), (std::vector<std::uint16_t>{1}));
}

TEST_F(BackgroundRead, AFailureOtherThanAStallIsNotRetried) {
    unit->add_fault(emulator::on_nth_request(0x02, 1, emulator::fault::Disconnect{}));
    auto& ctx = planned({three});
    ASSERT_TRUE(run(session::read_next_profile(ctx)));
    EXPECT_FALSE(ctx.read_plan.retry_deadline);
    const auto sent = take_events();
    ASSERT_EQ(names(sent), (std::vector<std::string>{"ProfileReadFailed"}));
    EXPECT_EQ(as<session::event::ProfileReadFailed>(sent[0]).error.to_string(),
              "device disconnected");
}

TEST_F(BackgroundRead, AReceiverThatIsGoneStopsTheReads) {
    auto& ctx = planned({one, two});
    // Assigning an empty receiver destroys the old one and so closes the channel the context sends
    // on.
    events = {};
    // The result tells whether events can still be delivered, not whether the read worked: the
    // stall and decode tests above get true.
    EXPECT_FALSE(run(session::read_next_profile(ctx)));
}

} // namespace
} // namespace dsp_device::session_test
