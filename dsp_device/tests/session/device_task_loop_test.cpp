#include "device_task_fixture.h"
#include "dsp_device/emulator/fault.h"
#include "dsp_device/session/device_task.h"

namespace dsp_device::session_test {
namespace {

using dsp_protocol::ProfileId;
using emulator::fault::Stall;
using session::CommandEnvelope;
using session::CommandResult;
using namespace std::chrono_literals;
namespace command = session::command;
namespace result = session::result;
namespace reply = session::reply;

// The device task of the fixture's unit, with the test holding the command
// sender and the session's event receiver.
class DeviceTaskLoop : public DeviceTaskFixture {
protected:
    void SetUp() override {
        DeviceTaskFixture::SetUp();
        // Most tests look at commands and reads; telemetry is switched on
        // where it is the subject.
        device.capabilities.telemetry_poll = false;
    }

    void make_channels() {
        auto ev = base::mpsc::channel<SessionEvent>(event_capacity);
        events = std::move(ev.receiver);
        event_sender = std::move(ev.sender);
        auto cmd = base::mpsc::channel<CommandEnvelope>(16);
        commands = std::move(cmd.sender);
        command_receiver = std::move(cmd.receiver);
    }

    void start() {
        if (!commands.valid())
            make_channels();
        task.emplace(
            base::spawn(rt.executor(), session::run_device_task(device, std::move(event_sender),
                                                                std::move(command_receiver))));
    }

    // Queues a command whose result comes back on the returned one-shot.
    base::oneshot::Receiver<CommandResult> send(session::Command c) {
        if (!commands.valid())
            make_channels();
        auto [tx, rx] = base::oneshot::channel<CommandResult>();
        EXPECT_TRUE(commands.try_send(
            CommandEnvelope{std::move(c), reply::Oneshot{std::move(tx)}, ++request}));
        return std::move(rx);
    }
    // Queues a command whose outcome comes back as an event.
    void send_by_event(session::Command c) {
        if (!commands.valid())
            make_channels();
        EXPECT_TRUE(commands.try_send(CommandEnvelope{std::move(c), reply::ByEvent{}, ++request}));
    }

    [[nodiscard]] bool finished() const { return task && task->is_finished(); }

    // The slot (wValue) of every UsbGetProfile request so far.
    std::vector<std::uint16_t> slots_read() const {
        std::vector<std::uint16_t> out;
        for (const auto& c : unit->traffic().controls())
            if (c.setup.request == 0x02)
                out.push_back(c.setup.value);
        return out;
    }

    base::mpsc::Sender<SessionEvent> event_sender;
    base::mpsc::Sender<CommandEnvelope> commands;
    base::mpsc::Receiver<CommandEnvelope> command_receiver;
    std::optional<base::JoinHandle<void>> task;
    std::uint64_t request = 0;
};

TEST_F(DeviceTaskLoop, ACommandSentDuringTheSettleRunsAfterTheLoadAndBeforeADueRead) {
    unit->state().upgrade_status = {0, 0, 0, 0, 0, 0, 0, 0}; // Idle: the upgrade has settled
    device.upgrade_status =
        dsp_protocol::UpgradeStatus{.state = dsp_protocol::UpgradeState::Committing};
    auto answer = send(command::ReadProfile{three});
    start();
    rt.run_until_idle();

    EXPECT_FALSE(finished());
    auto got = answer.try_recv();
    ASSERT_TRUE(got);
    ASSERT_TRUE(std::holds_alternative<result::ProfileImage>(*got));
    // The status read, the mode read again, the load, the command, and only
    // then the background read of slot 1 (the only valid slot).
    const auto req = requests();
    EXPECT_EQ(req, (std::vector<std::uint8_t>{0x22, 0x01, 0x1C, 0x13, 0xC3, 0x02, 0x02}));
    EXPECT_EQ(slots_read(), (std::vector<std::uint16_t>{3, 1}));
    EXPECT_EQ(names(take_events()), (std::vector<std::string>{"UpgradeSettled", "Loaded",
                                                              "TelemetryPresence", "ProfileRead"}));
}

TEST_F(DeviceTaskLoop, AStalledReadIsTriedAgainSixSecondsLaterAfterADrain) {
    unit->add_fault(emulator::on_nth_request(0x02, 1, Stall{}));
    start();
    // Step through time and note when each transfer of interest begins.
    std::optional<base::TimePoint> stalled, drained, reread;
    std::size_t bulk_in_after_stall = 0;
    for (int i = 0; i < 800 && !reread; ++i) {
        rt.run_for(10ms);
        const auto entries = unit->traffic().entries();
        std::size_t reads = 0, bulk_in = 0;
        for (const auto& e : entries) {
            if (e.kind == emulator::TrafficKind::Control && e.setup.request == 0x02)
                ++reads;
            if (e.kind == emulator::TrafficKind::BulkIn)
                ++bulk_in;
        }
        if (reads == 1 && !stalled) {
            stalled = rt.now();
            bulk_in_after_stall = bulk_in;
        }
        if (stalled && !drained && bulk_in > bulk_in_after_stall)
            drained = rt.now();
        if (reads == 2)
            reread = rt.now();
    }
    ASSERT_TRUE(stalled && drained && reread);
    EXPECT_EQ(*drained - *stalled, 6s);
    EXPECT_EQ(*reread - *drained, 100ms); // the drain waits 100 ms for a packet
    rt.run_until_idle();
    EXPECT_EQ(names(take_events()),
              (std::vector<std::string>{"Loaded", "TelemetryPresence", "ProfileRead"}));
}

TEST_F(DeviceTaskLoop, TelemetryIsPolledEveryHundredMillisecondsWhenAllowed) {
    device.capabilities.telemetry_poll = true;
    start();
    rt.run_for(1s); // the first tick is due as the loop starts
    const auto polls = count_requests(0x15);
    EXPECT_GE(polls, 9u);
    EXPECT_LE(polls, 11u);
    rt.run_for(1s);
    EXPECT_EQ(count_requests(0x15), polls + 10);
}

TEST_F(DeviceTaskLoop, TelemetryGatedOffInEachWaySendsNoPollRequest) {
    for (int way = 0; way < 3; ++way) {
        SCOPED_TRACE(way);
        open();
        device.capabilities.telemetry_poll = way != 0;
        if (way == 1)
            device.mode_byte = 1; // recovery mode
        commands = {};
        make_channels();
        if (way == 2)
            (void)send(command::SetTelemetryPolling{false});
        auto later = send(command::ReadProfile{one}); // commands still run
        start();
        rt.run_for(2s);
        EXPECT_EQ(count_requests(0x15), 0u);
        EXPECT_TRUE(later.try_recv());
        if (way == 2) {
            (void)send(command::SetTelemetryPolling{true});
            rt.run_for(500ms);
            EXPECT_GT(count_requests(0x15), 0u);
        }
        commands = {};
        rt.run_until_idle();
        EXPECT_TRUE(finished());
    }
}

TEST_F(DeviceTaskLoop, ALateTickFiresOnceAndThenKeepsItsSpacing) {
    device.capabilities.telemetry_poll = true;
    start();
    rt.run_for(250ms);
    fw->profile_stream_cut = 4096; // this read hangs for its 15 s bulk time-out
    auto slow = send(command::ReadProfile{three});
    rt.run_for(14s);
    const auto before = telemetry->polls;
    rt.run_for(2s); // the command ends at its time-out, inside this span
    EXPECT_TRUE(slow.try_recv());
    const auto after = telemetry->polls;
    // No burst of catch-up polls: about one poll per 100 ms since the command ended.
    EXPECT_LE(after - before, 12u);
    EXPECT_GE(after - before, 5u);
}

TEST_F(DeviceTaskLoop, DroppingTheCommandSenderRunsTheQueuedCommandsThenEndsTheTask) {
    start();
    rt.run_until_idle();
    take_events();
    fw->profile_stream_cut = 4096;
    auto first = send(command::ReadProfile{three});
    rt.run_for(1s); // the first command is now in flight
    auto second = send(command::ReloadProfile{three});
    auto third = send(command::ReloadProfile{one});
    commands = {};
    rt.run_until_idle();
    EXPECT_TRUE(finished());
    ASSERT_TRUE(first.try_recv()); // its read timed out, but it was answered
    ASSERT_TRUE(second.try_recv());
    ASSERT_TRUE(third.try_recv());
    EXPECT_EQ(fw->reloads, (std::vector<std::uint8_t>{3, 1}));
}

TEST_F(DeviceTaskLoop, DroppingTheEventReceiverEndsTheTaskAtItsNextWait) {
    start();
    rt.run_until_idle();
    fw->profile_stream_cut = 4096;
    auto first = send(command::ReadProfile{three});
    rt.run_for(1s);
    auto queued = send(command::ReloadProfile{one});
    events = {};
    rt.run_until_idle();
    EXPECT_TRUE(finished());
    EXPECT_TRUE(first.try_recv()); // the command in flight finished
    auto dropped = queued.try_recv();
    ASSERT_FALSE(dropped);
    EXPECT_EQ(dropped.error(), base::oneshot::RecvFailure::SenderDropped);
    EXPECT_TRUE(fw->reloads.empty());

    // An idle task ends as soon as the receiver goes.
    open();
    device.capabilities.telemetry_poll = false;
    commands = {};
    start();
    rt.run_until_idle();
    EXPECT_FALSE(finished());
    events = {};
    rt.run_until_idle();
    EXPECT_TRUE(finished());
}

TEST_F(DeviceTaskLoop, ASetBatchIsAnsweredBeforeTheCommandThatEndedIt) {
    start();
    rt.run_until_idle();
    take_events();
    send_by_event(command::Set{capability::setting::Volume{false, 10}});
    send_by_event(command::Set{capability::setting::Volume{false, 20}});
    send_by_event(command::ReloadProfile{three});
    send_by_event(command::Set{capability::setting::Volume{false, 30}});
    rt.run_until_idle();
    const auto sent = take_events();
    ASSERT_EQ(names(sent), (std::vector<std::string>{"CommandRejected", "CommandCompleted",
                                                     "CommandCompleted", "CommandCompleted"}));
    const auto& superseded = as<session::event::CommandRejected>(sent[0]);
    EXPECT_EQ(superseded.request, 1u);
    EXPECT_EQ(superseded.reason, session::CommandRejection::Superseded);
    EXPECT_EQ(as<session::event::CommandCompleted>(sent[1]).request, 2u);
    EXPECT_EQ(as<session::event::CommandCompleted>(sent[2]).request, 3u);
    EXPECT_EQ(as<session::event::CommandCompleted>(sent[3]).request, 4u);
    EXPECT_EQ(fw->settings.volume, 30);
    // One write for the first batch, one for the last.
    EXPECT_EQ(count_requests(0x0D), 2u);
}

TEST_F(DeviceTaskLoop, AParkedChangeIsWrittenAgainOnThePollThatShowsTheUnitAwake) {
    device.capabilities.telemetry_poll = true;
    fw->settings.in_standby = true;
    fw->takes_settings = false;
    start();
    rt.run_for(50ms);
    take_events();
    send_by_event(command::Set{capability::setting::Volume{false, 44}});
    rt.run_for(1s); // parked: the unit sleeps; every poll still shows standby
    EXPECT_EQ(count_requests(0x0D), 1u);
    for (const auto& e : take_events())
        EXPECT_NE(event_name(e), "CommandCompleted");

    fw->settings.in_standby = false;
    fw->takes_settings = true;
    rt.run_for(150ms);
    EXPECT_EQ(count_requests(0x0D), 2u);
    auto sent = take_events();
    std::vector<std::string> order;
    for (const auto& e : sent)
        if (event_name(e) != "AdspStatus")
            order.emplace_back(event_name(e));
    ASSERT_GE(order.size(), 3u);
    // The woken settings first, then the change's answer, then the frame.
    EXPECT_EQ(std::vector<std::string>(order.begin(), order.begin() + 3),
              (std::vector<std::string>{"SettingsChanged", "CommandCompleted", "Telemetry"}));
}

} // namespace
} // namespace dsp_device::session_test
