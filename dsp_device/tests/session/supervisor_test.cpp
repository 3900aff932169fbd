// The supervisor, driven through a whole session on the emulated bus.
#include "base/log_capture.h"
#include "dsp_device/emulator/fault.h"
#include "dsp_device/session/app_commands.h"
#include "session_fixture.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace dsp_device::session::testing {
namespace {

using dsp_protocol::Model;
using emulator::Unit;

// The request that the fault tests make fail. The open waits for its reply, so a fault here hits
// the open and not a later command.
constexpr std::uint8_t mode_request = 0x01;

TEST_F(SessionTest, APluggedUnitIsOpenedAttachedAndGivenACommandChannel) {
    auto unit = Unit::kestavo8({1, 9});
    unit->state().mode_byte = 1;
    bus->plug(unit); // before the first poll: SessionReady still comes first
    start();

    EXPECT_EQ(names(), std::vector<std::string_view>{"Attached"});
    const auto attached = all<event::Attached>();
    ASSERT_EQ(attached.size(), 1u);
    EXPECT_EQ(events()[0]->event.unit()->serial_number, default_serial);
    EXPECT_EQ(attached[0].second->unit.model, Model::Kestavo8);
    EXPECT_EQ(attached[0].second->unit.mode_byte, 1);
    EXPECT_EQ(attached[0].second->unit.firmware, (dsp_protocol::FwVersion{1, 9}));
    EXPECT_EQ(log->started, 1);
    EXPECT_TRUE(unit->claimed());

    // The channel is published under the serial number and reaches the task.
    auto oneshot = base::oneshot::channel<CommandResult>();
    auto sent = submit_command(*handle, default_serial, command::FullDump{},
                               reply::Oneshot{std::move(oneshot.sender)});
    EXPECT_FALSE(sent.rejected);
    rt.run_until_idle();
    auto answer = oneshot.receiver.try_recv();
    ASSERT_TRUE(answer);
    EXPECT_TRUE(std::holds_alternative<result::Done>(*answer));

    auto by_event = submit_command(*handle, default_serial, command::Reset{}, reply::ByEvent{});
    rt.run_until_idle();
    const auto completed = all<event::CommandCompleted>();
    // Only the Reset shows up here: the FullDump was answered through its oneshot and put no event
    // on the stream.
    ASSERT_EQ(completed.size(), 1u);
    EXPECT_EQ(completed[0].second->request, by_event.request);
    // The FullDump took request 0 from the same handle, so the Reset is number 1.
    EXPECT_EQ(by_event.request, 1u);
}

// Plugs in three units that are refused for different reasons and compares the complete set of
// OpenFailed events. Only the unsupported model has a readable serial number, so only its report
// carries one.
TEST_F(SessionTest, UnitsThatCannotBeUsedAreReportedOnceAndNeverAttached) {
    struct Case {
        const char* name;
        std::uint16_t product_id;
        std::optional<std::string> serial;
        device::OpenError error;
        std::optional<dsp_protocol::SerialNumber> reported_serial;
        Model model;
    };
    const std::vector<Case> cases{
        {"Kestavo-4", 0xD594, "0123456789ABCDEF",
         device::OpenError::UnsupportedModel{Model::Kestavo4}, default_serial, Model::Kestavo4},
        // Refused at arrival: neither a retry nor a serial number.
        {"short serial", 0xD598, "0123456789ABCDE", device::OpenError::NotRecognised{},
         std::nullopt, Model::Kestavo8},
        {"no serial", 0xD598, std::nullopt, device::OpenError::NotRecognised{}, std::nullopt,
         Model::Kestavo8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto unit = Unit::kestavo8({1, 9});
        auto identity = unit->identity();
        identity.product_id = c.product_id;
        identity.serial_number = c.serial;
        unit->set_identity(identity);
        bus->plug(unit);
    }
    start();
    rt.run_for(60s); // nothing is retried

    // The refusals at arrival and the failed open may come in either order.
    auto describe = [](const device::OpenError& error, std::optional<base::Duration> retry_in,
                       std::optional<dsp_protocol::SerialNumber> serial, Model model) {
        // Turns a failure into one line of text so that failures can be sorted and a mismatch is
        // readable in the test output.
        return error.to_string() + " | retry " + (retry_in ? "yes" : "no") + " | serial " +
               (serial ? dsp_protocol::format_serial_number(*serial) : "none") + " | " +
               std::string(dsp_protocol::to_string(model));
    };
    std::vector<std::string> expected;
    for (const auto& c : cases)
        expected.push_back(describe(c.error, std::nullopt, c.reported_serial, c.model));
    std::vector<std::string> seen;
    for (const auto& [at, e] : all<event::OpenFailed>())
        seen.push_back(describe(e->error, e->retry_in, e->serial_number, e->model));
    // Sorting removes the order but keeps duplicates, so a refusal reported twice would still fail
    // the comparison.
    std::sort(expected.begin(), expected.end());
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(names().size(), 3u);
    EXPECT_EQ(bus->open_calls(), 0u) << "none of them is ever opened";
    EXPECT_EQ(log->started, 0);
}

// With the default retry settings the back-off starts at 250 ms and doubles up to 8 s. The seventh
// failure carries no retry_in, which marks the unit as given up.
TEST_F(SessionTest, ATimedOutOpenIsRetriedWithDoublingBackOffThenGivenUp) {
    auto unit = Unit::kestavo8({1, 9});
    unit->add_fault(emulator::on_request(mode_request, emulator::fault::Timeout{}));
    bus->plug(unit);
    start();
    // This moves the virtual clock through the pending time-outs and back-offs, and returns once
    // no retry is left.
    rt.run_until_idle();

    const auto failed = all<event::OpenFailed>();
    ASSERT_EQ(failed.size(), 7u) << "the first open and six retries";
    const std::vector<std::optional<base::Duration>> backoff{250ms, 500ms, 1s,          2s,
                                                             4s,    8s,    std::nullopt};
    base::Duration opened_at = 0s;
    for (std::size_t i = 0; i < failed.size(); ++i) {
        SCOPED_TRACE(i);
        const auto& [at, e] = failed[i];
        EXPECT_EQ(e->retry_in, backoff[i]);
        EXPECT_EQ(e->serial_number, default_serial);
        ASSERT_TRUE(e->error.get_if<device::OpenError::Transport>());
        // Each open times out after 5 s and the next starts after the back-off.
        EXPECT_EQ(at, opened_at + 5s);
        // The last failure has no back-off; the 0s only fills the gap, as no later round reads it.
        opened_at = at + backoff[i].value_or(0s);
    }
    // Seven time-outs of 5 s make 35000 ms, and the back-offs 250 + 500 + 1000 + 2000 + 4000 +
    // 8000 make 15750 ms.
    EXPECT_EQ(failed.back().first, 50750ms);
    EXPECT_EQ(bus->open_calls(), 7u);
    EXPECT_FALSE(unit->claimed()) << "a failed open releases the interface";
    EXPECT_EQ(log->started, 0);

    // Given up: a reopen request is ignored.
    EXPECT_TRUE(request_reopen(*handle, default_serial));
    // The request was accepted by the channel, so only the unchanged open count shows that the
    // supervisor ignored it.
    rt.run_for(60s);
    EXPECT_EQ(bus->open_calls(), 7u);
}

// A stall is treated as final where a time-out is retried: the single failure carries no retry_in.
// The 60 s run is longer than the whole 50.75 s retry sequence, so a late retry would be seen.
TEST_F(SessionTest, AStalledOpenIsNotRetried) {
    auto unit = Unit::kestavo8({1, 9});
    unit->add_fault(emulator::on_request(mode_request, emulator::fault::Stall{}));
    bus->plug(unit);
    start();
    rt.run_for(60s);

    const auto failed = all<event::OpenFailed>();
    ASSERT_EQ(failed.size(), 1u);
    const auto* transport = failed[0].second->error.get_if<device::OpenError::Transport>();
    ASSERT_NE(transport, nullptr);
    EXPECT_TRUE(transport->is_stalled());
    EXPECT_FALSE(failed[0].second->retry_in);
    EXPECT_EQ(bus->open_calls(), 1u);
}

TEST_F(SessionTest, AReopenRequestOpensAUnitWaitingForItsBackOffAtOnce) {
    auto unit = Unit::kestavo8({1, 9});
    unit->add_fault(emulator::on_request(mode_request, emulator::fault::Timeout{}));
    bus->plug(unit);
    SessionConfig config;
    // A long back-off separates the two outcomes: the open fails at 5 s, so a normal retry would
    // come at 15 s, while a reopen request must act at 5 s.
    config.retry.base_delay = 10s;
    start(config);
    rt.run_for(5s);
    ASSERT_EQ(all<event::OpenFailed>().size(), 1u);
    EXPECT_EQ(all<event::OpenFailed>()[0].second->retry_in, base::Duration(10s));

    // The fault has to go before the request, or the second open would time out as well.
    unit->clear_faults();
    EXPECT_TRUE(request_reopen(*handle, default_serial));
    rt.run_until_idle();
    const auto attached = all<event::Attached>();
    ASSERT_EQ(attached.size(), 1u);
    EXPECT_EQ(attached[0].first, 5s) << "not at the 15 s deadline";
    EXPECT_EQ(bus->open_calls(), 2u);
}

TEST_F(SessionTest, ARepeatedArrivalOfAKnownUnitIsIgnored) {
    auto unit = Unit::kestavo8({1, 9});
    const auto record = bus->plug(unit);
    start();
    ASSERT_EQ(names(), std::vector<std::string_view>{"Attached"});
    // The injected notice bypasses the bus and repeats the record of the unit already attached, so
    // a second open or task could only come from the supervisor failing to recognise it.
    host->inject(usb::DeviceConnected{record});
    rt.run_until_idle();
    EXPECT_EQ(names(), std::vector<std::string_view>{"Attached"});
    EXPECT_EQ(bus->open_calls(), 1u);
    EXPECT_EQ(log->started, 1);
}

// The supervisor has two sources of work, hotplug notices and its own retry deadlines. This checks
// that the end of the first does not stop the second.
TEST_F(SessionTest, RetriesGoOnAfterTheHotplugWatcherHasEnded) {
    auto unit = Unit::kestavo8({1, 9});
    unit->add_fault(emulator::on_request(mode_request, emulator::fault::Timeout{}));
    bus->plug(unit);
    start();
    rt.run_for(5s);
    ASSERT_EQ(all<event::OpenFailed>().size(), 1u);

    unit->clear_faults();
    host->inject(usb::NoticesEnded{}); // the watcher ends and its channel closes
    rt.run_until_idle();
    // The count falls when the watcher destroys its subscription, so 0 shows that the watcher
    // really ended.
    EXPECT_EQ(host->live_subscriptions(), 0);
    const auto attached = all<event::Attached>();
    ASSERT_EQ(attached.size(), 1u);
    // The open fails at 5 s and the 250 ms back-off ends at 5250 ms, after the notices have
    // stopped.
    EXPECT_EQ(attached[0].first, 5250ms);
}

TEST_F(SessionTest, AUnitLeavingDuringItsOpenAbortsTheOpenAndFreesTheInterface) {
    auto unit = Unit::kestavo8({1, 9});
    unit->add_fault(emulator::on_request(mode_request, emulator::fault::Timeout{}));
    const auto record = bus->plug(unit);
    start();
    // 1 s is well inside the 5 s time-out, so the open is caught with its transfer still pending.
    rt.run_for(1s);
    ASSERT_TRUE(unit->claimed()) << "the open waits for the mode reply";
    ASSERT_EQ(unit->pending_transfers(), 1u);

    // The bus reports the unit gone while it is still there, so only the
    // abort can end the open.
    host->inject(usb::DeviceDisconnected{record.bus_number, record.address});
    rt.run_until_idle();
    EXPECT_FALSE(unit->claimed());
    EXPECT_EQ(unit->pending_transfers(), 0u);
    // run_until_idle would have moved the clock to 5 s had the time-out still been pending, so
    // this also shows that the timer is gone.
    EXPECT_EQ(now(), 1s) << "the open's 5 s time-out was not waited for";
    EXPECT_TRUE(names().empty()) << "no OpenFailed, and no Detached for a unit never attached";
    EXPECT_EQ(bus->open_calls(), 1u);
}

TEST_F(SessionTest, UnpluggingAnOpenedUnitRemovesItsChannelBeforeDetached) {
    auto unit = Unit::kestavo8({1, 9});
    bus->plug(unit);
    start();
    ASSERT_EQ(names(), std::vector<std::string_view>{"Attached"});

    bus->unplug(unit);
    rt.run_until_idle();
    EXPECT_EQ(names(), (std::vector<std::string_view>{"Attached", "Detached"}));
    EXPECT_EQ(events()[1]->event.unit()->serial_number, default_serial);
    EXPECT_EQ(log->ended, 1) << "closing the channel ends the device task";
    // The claim ends with the task, because the task owns the unit.
    EXPECT_FALSE(unit->claimed());

    // The serial number no longer has a sender, so the command is refused at once and no event is
    // needed to learn of it.
    auto sent = submit_command(*handle, default_serial, command::Reset{}, reply::ByEvent{});
    EXPECT_EQ(sent.rejected, CommandRejection::DeviceGone);
}

// How long the unit stays away in virtual time, counted from Detached, and whether its return must
// count as a reattachment.
struct ReturnCase {
    base::Duration away;
    bool reattached;
};

// Joins the session fixture with a parameter, so both cases run on their own bus, session and
// clock.
class Reattach : public SessionTest, public ::testing::WithParamInterface<ReturnCase> {};

// The returning unit is a new object with the same default serial number, so the match rests on
// the serial number and not on the device. The mode changes from 0 to 1 in between.
TEST_P(Reattach, AUnitBackWithAnotherModeWithinFiveSecondsIsReattached) {
    auto first = Unit::kestavo8({1, 9});
    bus->plug(first);
    start();
    bus->unplug(first);
    rt.run_until_idle();
    ASSERT_EQ(names(), (std::vector<std::string_view>{"Attached", "Detached"}));
    // The time away is measured from here. Nothing pending may move the clock before the run_for
    // below, and the subtraction further down would expose it if something did.
    const base::Duration left_at = all<event::Detached>()[0].first;

    rt.run_for(GetParam().away);
    auto second = Unit::kestavo8({1, 9});
    second->state().mode_byte = 1;
    bus->plug(second);
    rt.run_until_idle();

    if (GetParam().reattached) {
        const auto reattached = all<event::Reattached>();
        ASSERT_EQ(reattached.size(), 1u);
        EXPECT_EQ(reattached[0].first - left_at, GetParam().away);
        EXPECT_EQ(reattached[0].second->previous_mode, 0);
        EXPECT_EQ(reattached[0].second->unit.mode_byte, 1);
        // The one Attached is from the first plug: a return gives either Reattached or Attached,
        // not both.
        EXPECT_EQ(all<event::Attached>().size(), 1u);
    } else {
        EXPECT_TRUE(all<event::Reattached>().empty());
        EXPECT_EQ(all<event::Attached>().size(), 2u);
    }
}

// The window includes its end: exactly 5 s still reattaches, and one nanosecond more gives a plain
// Attached.
INSTANTIATE_TEST_SUITE_P(Boundary, Reattach,
                         ::testing::Values(ReturnCase{5s, true},
                                           ReturnCase{5s + std::chrono::nanoseconds(1), false}));

// Senders are found by serial number, so the later unit's sender takes the place of the earlier
// one's. Removal when the earlier unit leaves must not go by serial number alone, or it would cut
// off the unit that remains.
TEST_F(SessionTest, TwoUnitsSharingASerialKeepTheLaterOnesChannelWhenTheEarlierLeaves) {
    auto earlier = Unit::kestavo8({1, 9});
    auto later = Unit::kestavo8({1, 9});
    bus->plug(earlier);
    start();
    // Plugged in only after the first unit is attached, which fixes the task numbers: 0 for the
    // earlier unit and 1 for the later.
    bus->plug(later);
    rt.run_until_idle();
    ASSERT_EQ(names(), (std::vector<std::string_view>{"Attached", "Attached"}));

    bus->unplug(earlier);
    rt.run_until_idle();
    ASSERT_EQ(names().back(), "Detached");

    auto sent = submit_command(*handle, default_serial, command::Reset{}, reply::ByEvent{});
    EXPECT_FALSE(sent.rejected) << "the remaining unit's sender must survive";
    rt.run_until_idle();
    EXPECT_EQ(log->answered_by, std::vector<int>{1}) << "answered by the later unit's task";
    EXPECT_EQ(all<event::CommandCompleted>().size(), 1u);
    EXPECT_TRUE(later->claimed());

    // Once the unit that owns the published sender leaves too, the entry must go and commands are
    // refused.
    bus->unplug(later);
    rt.run_until_idle();
    auto gone = submit_command(*handle, default_serial, command::Reset{}, reply::ByEvent{});
    EXPECT_EQ(gone.rejected, CommandRejection::DeviceGone);
}

// The clock is moved with run_for throughout, because polling always has another tick pending and
// run_until_idle would not return.
TEST_F(SessionTest, WithoutHotplugNoticesPollingFindsUnitsWithinThePeriod) {
    base::ScopedLogCapture logs;
    // Set before the start, since that is when the session tries to subscribe to notices.
    bus->set_hotplug_supported(false);
    start();
    ASSERT_EQ(names(), std::vector<std::string_view>{"HotplugUnavailable"});
    const auto unavailable = all<event::HotplugUnavailable>();
    EXPECT_EQ(unavailable[0].second->error.kind, usb::HostErrorKind::NotSupported);
    EXPECT_EQ(watch_unavailable_text(unavailable[0].second->error),
              "could not start USB hotplug watcher: hotplug notices are not supported on this "
              "bus");

    rt.run_for(1s);
    auto unit = Unit::kestavo8({1, 9});
    bus->plug(unit);
    rt.run_for(5s);
    const auto attached = all<event::Attached>();
    ASSERT_EQ(attached.size(), 1u);
    // The unit is plugged in at 1 s and the ticks come every 5 s, so the one at 5 s finds it.
    EXPECT_EQ(attached[0].first, 5s) << "found by the next tick";

    rt.run_for(1s);
    bus->unplug(unit);
    rt.run_for(5s);
    const auto detached = all<event::Detached>();
    ASSERT_EQ(detached.size(), 1u);
    // The clock stood at 6 s after the first wait, so the unplug happens at 7 s and is noticed by
    // the tick at 10 s.
    EXPECT_EQ(detached[0].first, 10s);
    EXPECT_EQ(names(),
              (std::vector<std::string_view>{"HotplugUnavailable", "Attached", "Detached"}));
    EXPECT_EQ(logs.with_message("USB hotplug watcher could not be started").size(), 1u);
}

TEST_F(SessionTest, AUnitThisUserMayNotOpenIsLoggedOncePerPlugWithWhatToDo) {
    base::ScopedLogCapture logs;
    // A unit's own record on a device the bus refuses to open, as the
    // operating system does without the udev rule.
    auto unit = Unit::kestavo8({1, 9});
    const auto record = bus->plug(unit);
    // Removed again before the session starts, so the session meets only the refused device made
    // from this record.
    bus->unplug(unit);
    start();
    const auto refused = bus->plug_foreign(record);
    rt.run_for(120s);
    const auto failed = all<event::OpenFailed>();
    // The number of failures does not matter here; what counts is that retries do not repeat the
    // warning.
    ASSERT_GE(failed.size(), 1u);
    const auto* transport = failed[0].second->error.get_if<device::OpenError::Transport>();
    ASSERT_NE(transport, nullptr);
    ASSERT_NE(transport->io_error(), nullptr);
    EXPECT_EQ(transport->io_error()->kind, transport::IoErrorKind::PermissionDenied);
    const std::string_view text =
        "This user may not open the unit's USB device. Install the merovane package, which "
        "grants the logged-in user access to Velmora units, or copy "
        "packaging/70-merovane-units.rules from the source tree to /etc/udev/rules.d/, then "
        "unplug the unit and plug it in again";
    auto warned = logs.with_message(text);
    ASSERT_EQ(warned.size(), 1u) << "however often the open is tried";
    EXPECT_EQ(warned[0].level, base::Level::Warn);

    // Leaving and arriving again starts a new plug, which allows one more warning. The capture
    // still holds the first, so the total becomes 2.
    bus->unplug(refused.address);
    bus->plug_foreign(record);
    rt.run_for(120s);
    EXPECT_EQ(logs.with_message(text).size(), 2u) << "plugged in again: said again";
}

// Ending the consumer destroys the stream it owns, and everything the session started must stop
// with it.
TEST_F(SessionTest, DroppingTheStreamStopsTheSupervisorTheWatcherAndTheDeviceTasks) {
    auto unit = Unit::kestavo8({1, 9});
    bus->plug(unit);
    start();
    ASSERT_EQ(log->started, 1);
    ASSERT_EQ(host->live_subscriptions(), 1);
    auto retry_requests = handle->retry_requests;

    // The fixture still holds the session handle at this point, so this also checks that a kept
    // handle does not keep the session running.
    drop_stream();
    EXPECT_EQ(log->ended, 1);
    EXPECT_TRUE(retry_requests.is_closed()) << "the supervisor dropped its receiver";
    EXPECT_EQ(host->live_subscriptions(), 0) << "the watcher released the notices";
    EXPECT_FALSE(unit->claimed());
}

} // namespace
} // namespace dsp_device::session::testing
