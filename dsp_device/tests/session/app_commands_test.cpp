// The application's side of sending commands, on a handle built by hand.
#include "dsp_device/session/app_commands.h"

#include <gtest/gtest.h>

namespace dsp_device::session {
namespace {

using dsp_protocol::SerialNumber;

constexpr SerialNumber kCommandedSerial{0x1122334455667788};
constexpr DeviceKey kKey{1, 5};

// A handle whose event channel holds a single event, so that it can be
// filled to show that rejections do not depend on room in it.
struct Fixture {
    base::mpsc::Channel<SessionEvent> events = base::mpsc::channel<SessionEvent>(1);
    base::mpsc::Channel<SerialNumber> retry = base::mpsc::channel<SerialNumber>(16);
    // The handle has only the sending ends; the fixture keeps the receivers, so the channels stay
    // open until a test drops one.
    SessionHandle handle{std::make_shared<CommandRouter<CommandEnvelope>>(), events.sender,
                         retry.sender, std::make_shared<RequestCounter>()};

    // The first send takes the only slot and the second proves that none is left. A failed ASSERT
    // here ends just this helper, not the calling test.
    void fill_event_channel() {
        ASSERT_TRUE(events.sender.try_send(SessionEvent(kCommandedSerial, event::Detached{})));
        ASSERT_FALSE(events.sender.try_send(SessionEvent(kCommandedSerial, event::Detached{})));
    }
};

TEST(SubmitCommand, QueuesOnTheUnitsChannelWithIncreasingRequestNumbers) {
    Fixture f;
    auto commands = base::mpsc::channel<CommandEnvelope>(16);
    // Without this entry the router knows no channel for the serial and the command is answered
    // DeviceGone.
    f.handle.command_senders->insert(kCommandedSerial, kKey, commands.sender);
    for (std::uint64_t expected = 0; expected < 3; ++expected) {
        const auto sent = submit_command(f.handle, kCommandedSerial,
                                         command::ReadProfile{dsp_protocol::ProfileId::iter()[0]},
                                         reply::ByEvent{});
        EXPECT_EQ(sent.request, expected);
        EXPECT_FALSE(sent.rejected);
        EXPECT_FALSE(sent.rejection_event);
        auto queued = commands.receiver.try_recv();
        ASSERT_TRUE(queued);
        EXPECT_EQ(queued->request, expected);
        EXPECT_TRUE(std::holds_alternative<command::ReadProfile>(queued->command));
    }
}

// The name does double duty: prepare() picks the channel state by it, and it becomes the suffix of
// the generated test, so it has to be unique and made of letters, digits or underscores.
struct RejectCase {
    const char* name;
    CommandRejection reason;
};

class Rejections : public ::testing::TestWithParam<RejectCase> {
protected:
    // Puts the unit's channel in the state the case names.
    void prepare(Fixture& f) {
        // Copied into a std::string so that == compares the text and not the pointers.
        const std::string name = GetParam().name;
        if (name == "missing")
            return;
        f.handle.command_senders->insert(kCommandedSerial, kKey, commands.sender);
        if (name == "full") {
            // Two fillers match the channel's capacity of 2; the loop and the capacity have to
            // change together.
            for (int i = 0; i < 2; ++i)
                ASSERT_TRUE(commands.sender.try_send(
                    CommandEnvelope{command::Reset{}, reply::ByEvent{}, 100}));
        } else if (name == "closed") {
            // Dropping the receiver closes the channel while its sender stays registered, so the
            // unit is still found but the send fails, which counts as DeviceGone and not as
            // QueueFull.
            commands.receiver = {};
        }
    }
    // A member, because the receiver has to outlive prepare(); as a local it would be dropped on
    // return and the full case would turn into the closed one.
    base::mpsc::Channel<CommandEnvelope> commands = base::mpsc::channel<CommandEnvelope>(2);
};

TEST_P(Rejections, AOneshotReplyGetsTheRejectionThroughItsOneshot) {
    Fixture f;
    prepare(f);
    f.fill_event_channel();
    auto oneshot = base::oneshot::channel<CommandResult>();
    const auto sent = submit_command(f.handle, kCommandedSerial, command::FullDump{},
                                     reply::Oneshot{std::move(oneshot.sender)});
    EXPECT_EQ(sent.rejected, GetParam().reason);
    EXPECT_FALSE(sent.rejection_event) << "the one-shot carries the answer";
    auto answer = oneshot.receiver.try_recv();
    ASSERT_TRUE(answer);
    const auto* rejected = std::get_if<result::Rejected>(&*answer);
    ASSERT_NE(rejected, nullptr);
    EXPECT_EQ(rejected->reason, GetParam().reason);
}

TEST_P(Rejections, AReplyByEventGetsItsRejectionEvenWithTheEventChannelFull) {
    Fixture f;
    prepare(f);
    f.fill_event_channel();
    (void)f.handle.request_counter->next(); // request numbers continue from 1
    const auto sent =
        submit_command(f.handle, kCommandedSerial, command::Reset{}, reply::ByEvent{});
    // next() has used up 0, so this command gets 1: a rejected command takes a number like an
    // accepted one.
    EXPECT_EQ(sent.request, 1u);
    EXPECT_EQ(sent.rejected, GetParam().reason);
    // The caller is handed the event to deliver itself, which is why a full channel cannot lose
    // it.
    ASSERT_TRUE(sent.rejection_event);
    const auto* unit = sent.rejection_event->unit();
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(unit->serial_number, kCommandedSerial);
    const auto* rejected = std::get_if<event::CommandRejected>(&unit->event);
    ASSERT_NE(rejected, nullptr);
    EXPECT_EQ(rejected->reason, GetParam().reason);
    EXPECT_EQ(rejected->request, 1u);
    // The one entry is the filler from fill_event_channel().
    EXPECT_EQ(f.events.receiver.size(), 1u) << "nothing is pushed into the event channel";
}

INSTANTIATE_TEST_SUITE_P(ChannelStates, Rejections,
                         ::testing::Values(RejectCase{"full", CommandRejection::QueueFull},
                                           RejectCase{"missing", CommandRejection::DeviceGone},
                                           RejectCase{"closed", CommandRejection::DeviceGone}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SubmitCommand, RetryingParkedSettingsOfAnAbsentUnitAsksForAReopen) {
    Fixture f;
    const auto sent = submit_command(f.handle, kCommandedSerial, command::RetryParkedSettings{},
                                     reply::ByEvent{});
    EXPECT_EQ(sent.rejected, CommandRejection::DeviceGone);
    // The answer is still a rejection; the serial on the retry channel is an extra request for the
    // unit to be reopened.
    auto asked = f.retry.receiver.try_recv();
    ASSERT_TRUE(asked);
    EXPECT_EQ(*asked, kCommandedSerial);

    // Other commands, and a unit whose queue is merely full, ask nothing.
    (void)submit_command(f.handle, kCommandedSerial, command::Reset{}, reply::ByEvent{});
    auto commands = base::mpsc::channel<CommandEnvelope>(1);
    f.handle.command_senders->insert(kCommandedSerial, kKey, commands.sender);
    ASSERT_TRUE(commands.sender.try_send(CommandEnvelope{command::Reset{}, reply::ByEvent{}, 9}));
    const auto full = submit_command(f.handle, kCommandedSerial, command::RetryParkedSettings{},
                                     reply::ByEvent{});
    EXPECT_EQ(full.rejected, CommandRejection::QueueFull);
    // The first request was taken out above, so an entry found here could only come from one of
    // the two later submits.
    EXPECT_FALSE(f.retry.receiver.try_recv());
}

TEST(RequestReopen, TrySendsTheSerialAndReportsAGoneSupervisor) {
    Fixture f;
    EXPECT_TRUE(request_reopen(f.handle, kCommandedSerial));
    EXPECT_EQ(f.retry.receiver.try_recv().value(), kCommandedSerial);
    // Dropping the receiver plays the supervisor that has ended; the call then reports false.
    f.retry.receiver = {};
    EXPECT_FALSE(request_reopen(f.handle, kCommandedSerial));
}

} // namespace
} // namespace dsp_device::session
