/*
 * Checks how settle_upgrade waits out an update that was already open when a unit connected. It
 * reads the status with request 0x22 every 100 ms until the update ends, the limit for the current
 * state runs out or a fourth read in a row fails, and then reports UpgradeSettled. A test first
 * sets what the emulated unit answers, then calls settle() with the status known from the open.
 * Request counts, elapsed time and logs show how the wait ended. settled_event() has to follow
 * settle(), because it takes the queued events.
 */
#include "device_task_fixture.h"
#include "dsp_device/emulator/fault.h"
#include "dsp_device/session/upgrade_settle.h"

#include <functional>

namespace dsp_device::session_test {
namespace {

using dsp_protocol::ImageHalf;
using dsp_protocol::UpgradeKind;
using dsp_protocol::UpgradeState;
using dsp_protocol::UpgradeStatus;
using emulator::fault::Stall;
using namespace std::chrono_literals;

// The bytes a unit sends for a status read: the state first, the reason second, the flags last.
// Bit 0 of the flags marks a rebase and the half starts at bit 2, so a half of value 1 in a rebase
// gives 1 | (1 << 2) = 5.
base::Bytes status_bytes(UpgradeState state, ImageHalf half = ImageHalf::Xu316,
                         UpgradeKind kind = UpgradeKind::Upgrade, std::uint8_t reason = 0) {
    const auto flags = static_cast<std::uint8_t>((kind == UpgradeKind::Rebase ? 1 : 0) |
                                                 (static_cast<unsigned>(half) << 2));
    return {static_cast<std::uint8_t>(state), reason, 0, 0, 0, 0, 1, flags};
}

// The decoded counterpart, used as the status known from the open. Fields not set here keep their
// defaults, so two results for the same state and half compare equal as whole structs.
UpgradeStatus status(UpgradeState state, ImageHalf half = ImageHalf::Xu316) {
    UpgradeStatus s;
    s.state = state;
    s.half = half;
    s.attempt = 1;
    return s;
}

class Settle : public DeviceTaskFixture {
protected:
    // The unit answers its n-th status read (from 1) with `reply(n)`.
    void answer_status(std::function<base::Bytes(std::size_t)> reply) {
        // Shared through a pointer because the handler may be copied, and the copies must go on
        // counting together. The count is raised before the call, so the first read passes 1.
        auto count = std::make_shared<std::size_t>(0);
        unit->on_request(0x22, [count, reply](emulator::Unit&, const emulator::ControlRequest&) {
            return emulator::ControlReply::bytes(reply(++*count));
        });
    }
    // Runs the settle of a unit opened with that status.
    bool settle(UpgradeStatus at_open) {
        // Set before make_context(), so that the context is built from a unit that already has
        // this status. The clock is read after that, so `took` covers settle_upgrade alone.
        device.upgrade_status = at_open;
        auto& ctx = make_context();
        start = rt.now();
        const bool ok = run(session::settle_upgrade(ctx.unit, ctx.events));
        took = rt.now() - start;
        return ok;
    }
    const session::event::UpgradeSettled& settled_event() {
        // Kept in the member because the returned reference points into it; call this once per
        // settle. at(0) throws on an empty list, which stops the test where the EXPECT_EQ alone
        // would let it run on.
        sent = take_events();
        EXPECT_EQ(names(sent), (std::vector<std::string>{"UpgradeSettled"}));
        return as<session::event::UpgradeSettled>(sent.at(0));
    }

    base::TimePoint start;
    base::Duration took{};
    std::vector<SessionEvent> sent;
};

TEST_F(Settle, APreparingUnitThatNeverMovesIsWaitedOutForTwoMinutes) {
    base::ScopedLogCapture logs;
    unit->state().upgrade_status = status_bytes(UpgradeState::Preparing);
    // Set on the unit alone: if the mode were read after the timeout, the event would carry true
    // and the check for false below would fail.
    unit->state().requires_restart = true;
    ASSERT_TRUE(settle(status(UpgradeState::Preparing)));
    // One read per 100 ms: 1200 of them fill the 120 s.
    EXPECT_EQ(count_requests(0x22), 1200u);
    EXPECT_EQ(count_requests(0x01), 0u); // a timed-out wait does not read the mode
    EXPECT_EQ(took, 120s);
    const auto& settled = settled_event();
    EXPECT_EQ(settled.status.state, UpgradeState::Preparing);
    EXPECT_FALSE(settled.requires_restart);
    EXPECT_EQ(context->unit.upgrade_status->state, UpgradeState::Preparing);

    const auto start_line = logs.with_message(
        "an update is in progress on this device at connect; waiting for it to settle");
    ASSERT_EQ(start_line.size(), 1u);
    EXPECT_EQ(start_line[0].level, base::Level::Warn);
    EXPECT_EQ(start_line[0].target, "dsp_device::device");
    EXPECT_EQ(base::field_text(*start_line[0].find("serial_number")), "0123-4567-89AB-CDEF");
    EXPECT_EQ(base::field_text(*start_line[0].find("state")), "Preparing");
    EXPECT_EQ(base::field_text(*start_line[0].find("kind")), "Upgrade");
    const auto late = logs.with_message("an update found open at connect did not settle in time");
    ASSERT_EQ(late.size(), 1u);
    EXPECT_EQ(late[0].level, base::Level::Warn);
    EXPECT_EQ(base::field_text(*late[0].find("state")), "Preparing");
    // This line and the event come after a timeout too, so here "settled" means that the wait is
    // over, not that the state changed.
    const auto done = logs.with_message("the update found at connect has settled");
    ASSERT_EQ(done.size(), 1u);
    EXPECT_EQ(done[0].level, base::Level::Info);
    EXPECT_EQ(base::field_text(*done[0].find("restart_required")), "false");
    EXPECT_EQ(base::field_text(*done[0].find("reason")), "0");
    EXPECT_TRUE(logs.with_message("an update found open at connect moved on").empty());
}

TEST_F(Settle, EachLimitCountsOnlyWhileStateAndHalfStayTheSame) {
    struct Case {
        UpgradeState state;
        std::size_t reads;
    };
    // At one read per 100 ms the counts stand for 30 s in Committing and 8 s in Receiving or
    // ReadyForData.
    for (const auto& c : {Case{UpgradeState::Committing, 300}, Case{UpgradeState::Receiving, 80},
                          Case{UpgradeState::ReadyForData, 80}}) {
        SCOPED_TRACE(std::string(dsp_protocol::to_string(c.state)));
        // The expected counts are for one pass alone, so each pass begins with open().
        open();
        unit->state().upgrade_status = status_bytes(c.state);
        ASSERT_TRUE(settle(status(c.state)));
        EXPECT_EQ(count_requests(0x22), c.reads);
    }
}

TEST_F(Settle, AChangeOfStateOrHalfRestartsTheCountButKindOrReasonAloneDoNot) {
    base::ScopedLogCapture logs;
    // Receiving (8 s): after 5 s the half changes, after 5 more the reason
    // changes; the count restarts only at the first change.
    answer_status([](std::size_t n) {
        if (n < 50)
            return status_bytes(UpgradeState::Receiving, ImageHalf::Adsp);
        if (n < 100)
            return status_bytes(UpgradeState::Receiving, ImageHalf::Xu316);
        return status_bytes(UpgradeState::Receiving, ImageHalf::Xu316, UpgradeKind::Rebase, 4);
    });
    ASSERT_TRUE(settle(status(UpgradeState::Receiving, ImageHalf::Adsp)));
    // Reads 1 to 49 show Adsp. Read 50, at 5.0 s, shows Xu316 and restarts the count, and 80 more
    // reads reach the limit at read 130. A second restart at read 100 would give 180 reads, no
    // restart at all 80.
    EXPECT_EQ(count_requests(0x22), 50u + 80u);
    const auto moved = logs.with_message("an update found open at connect moved on");
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_EQ(moved[0].level, base::Level::Info);
    EXPECT_EQ(base::field_text(*moved[0].find("half")), "Xu316");
    EXPECT_EQ(base::field_text(*moved[0].find("state")), "Receiving");
    // The new kind and reason do not extend the wait, but they still reach the event, which
    // reports the last status read.
    const auto& settled = settled_event();
    EXPECT_EQ(settled.status.kind, UpgradeKind::Rebase);
    EXPECT_EQ(settled.status.reason, 4);
}

TEST_F(Settle, ASettledUpgradeReadsTheRestartFlagAgain) {
    base::ScopedLogCapture logs;
    answer_status([](std::size_t n) {
        return status_bytes(n < 3 ? UpgradeState::Committing : UpgradeState::Committed);
    });
    unit->state().requires_restart = true;
    ASSERT_TRUE(settle(status(UpgradeState::Committing)));
    // A 100 ms wait comes before each status read, so the third read, the first to see Committed,
    // falls at 300 ms.
    EXPECT_EQ(took, 300ms);
    EXPECT_EQ(requests(), (std::vector<std::uint8_t>{0x22, 0x22, 0x22, 0x01}));
    const auto& settled = settled_event();
    EXPECT_TRUE(settled.requires_restart);
    EXPECT_EQ(settled.status.state, UpgradeState::Committed);
    EXPECT_TRUE(context->unit.requires_restart);
    EXPECT_EQ(context->unit.upgrade_status->state, UpgradeState::Committed);
    const auto done = logs.with_message("the update found at connect has settled");
    ASSERT_EQ(done.size(), 1u);
    EXPECT_EQ(base::field_text(*done[0].find("state")), "Committed");
    EXPECT_EQ(base::field_text(*done[0].find("restart_required")), "true");
}

TEST_F(Settle, AFailedModeReadKeepsTheOldRestartFlag) {
    base::ScopedLogCapture logs;
    unit->state().upgrade_status = status_bytes(UpgradeState::Idle);
    unit->add_fault(emulator::on_request(0x01, Stall{}));
    // The flag as known before the wait. The stalled mode read brings no new value, so the event
    // must carry this one; the failure is logged and settle_upgrade still returns true.
    device.requires_restart = true;
    ASSERT_TRUE(settle(status(UpgradeState::ReadyForData)));
    EXPECT_TRUE(settled_event().requires_restart);
    const auto lines = logs.with_message("could not read the mode again once the update settled");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].level, base::Level::Warn);
    EXPECT_NE(lines[0].find("error"), nullptr);

    // Without the mode query the flag is not asked for at all.
    open();
    unit->state().upgrade_status = status_bytes(UpgradeState::Idle);
    device.capabilities.mode_query = false;
    ASSERT_TRUE(settle(status(UpgradeState::ReadyForData)));
    EXPECT_EQ(count_requests(0x01), 0u);
}

TEST_F(Settle, ThreeFailedReadsAreToleratedAndTheFourthEndsTheWait) {
    base::ScopedLogCapture logs;
    unit->state().upgrade_status = status_bytes(UpgradeState::Idle);
    for (std::size_t n = 1; n <= 3; ++n)
        unit->add_fault(emulator::on_nth_request(0x22, n, Stall{}));
    ASSERT_TRUE(settle(status(UpgradeState::Preparing)));
    EXPECT_EQ(count_requests(0x22), 4u);
    EXPECT_EQ(settled_event().status.state, UpgradeState::Idle);
    const auto retries = logs.with_message("firmware upgrade status poll failed; polling again");
    ASSERT_EQ(retries.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(retries[i].target, "dsp_device::capability::firmware::v2");
        EXPECT_EQ(base::field_text(*retries[i].find("consecutive_errors")), std::to_string(i + 1));
    }

    open();
    // Cleared so that the line counts at the end cover the second run alone.
    logs.capture().clear();
    for (std::size_t n = 1; n <= 4; ++n)
        unit->add_fault(emulator::on_nth_request(0x22, n, Stall{}));
    ASSERT_TRUE(settle(status(UpgradeState::Committing)));
    EXPECT_EQ(count_requests(0x22), 4u);
    EXPECT_EQ(count_requests(0x01), 0u);
    // Four failed reads, 100 ms apart. The fourth gives up instead of logging another retry, hence
    // three retry lines below.
    EXPECT_EQ(took, 400ms);
    // The last status stays the one from the open.
    EXPECT_EQ(settled_event().status, status(UpgradeState::Committing));
    const auto gave_up =
        logs.with_message("could not read the status of an update found open at connect");
    ASSERT_EQ(gave_up.size(), 1u);
    EXPECT_EQ(gave_up[0].target, "dsp_device::device");
    EXPECT_EQ(base::field_text(*gave_up[0].find("error")), "device stalled the request");
    EXPECT_EQ(logs.with_message("firmware upgrade status poll failed; polling again").size(), 3u);
    EXPECT_EQ(logs.with_message("the update found at connect has settled").size(), 1u);
}

TEST_F(Settle, NoUpgradeInProgressMeansNoWaitAndNoEvent) {
    for (const auto& at_open :
         {std::optional<UpgradeStatus>{}, std::optional(status(UpgradeState::Idle)),
          std::optional(status(UpgradeState::Committed)),
          std::optional(status(UpgradeState::Failed))}) {
        device.upgrade_status = at_open;
        auto& ctx = make_context();
        ASSERT_TRUE(run(session::settle_upgrade(ctx.unit, ctx.events)));
        EXPECT_TRUE(take_events().empty());
        // The traffic is not reset between the cases, so a zero after the last one covers all
        // four.
        EXPECT_EQ(unit->traffic().transfer_count(), 0u);
    }
}

TEST_F(Settle, AnUndeliverableUpgradeSettledEndsTheTask) {
    unit->state().upgrade_status = status_bytes(UpgradeState::Idle);
    device.upgrade_status = status(UpgradeState::Receiving);
    auto& ctx = make_context();
    // Drops the receiving end, so that sending the event fails. This has to happen between
    // make_context() and the run, which is why settle() is not used here.
    events = {};
    EXPECT_FALSE(run(session::settle_upgrade(ctx.unit, ctx.events)));
}

} // namespace
} // namespace dsp_device::session_test
