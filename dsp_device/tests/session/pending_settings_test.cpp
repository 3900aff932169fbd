/*
 * Sends batches of setting changes to an emulated unit and checks the answer each change got, the
 * requests that went over USB and what is left in the pending table. Changes enter through
 * batch(); answers come back through one-shot receivers kept by request number, or as events. A
 * change is confirmed by reading the settings back, superseded by a newer one of its kind,
 * refused, failed, or parked while the unit sleeps. Parked changes stay in the context's table
 * between calls, so those tests put the unit to sleep, send a batch, and only then wake it and
 * retry or restore.
 */
#include "command_fixture.h"
#include "dsp_device/emulator/fault.h"
#include "dsp_device/session/pending_settings.h"

#include <map>
#include <set>

namespace dsp_device::session_test {
namespace {

using device::DeviceError;
namespace setting = capability::setting;

// Each change with a one-shot reply whose receiver the test keeps.
class PendingSettingsTest : public CommandFixture {
protected:
    SetItem item(std::uint64_t request, capability::Setting s) {
        auto reply = base::oneshot::channel<CommandResult>();
        // Storing under an already used request number would replace, and so drop, the earlier
        // receiver. Each test therefore numbers its changes differently.
        receivers[request] = std::move(reply.receiver);
        return SetItem{request, s, reply::Oneshot{std::move(reply.sender)}};
    }
    static SetItem by_event_item(std::uint64_t request, capability::Setting s) {
        return SetItem{request, s, reply::ByEvent{}};
    }

    // Takes the vector by value and moves it on. A test that sends a second batch from the same
    // vector clears it first, since a moved-from vector has no specified content.
    void batch(std::vector<SetItem> items) {
        run_void(apply_settings_batch(std::move(items), context->pending, context->unit,
                                      context->events, context->serial_number));
    }

    // What the change's one-shot got: its result, or nothing yet / dropped.
    std::optional<CommandResult> answer(std::uint64_t request) {
        // Does not wait, so it is called after the batch or retry has run. Empty and dropped
        // channels both become nullopt here; no_answer() tells them apart. An unknown request
        // number throws from at().
        auto r = receivers.at(request).try_recv();
        if (!r)
            return std::nullopt;
        return std::move(r).value();
    }
    // Empty means the sender is still alive, so the change is still held somewhere; SenderDropped
    // means it was discarded without an answer. If there was an answer, the test is marked as
    // failed and Empty only fills the return value.
    base::oneshot::RecvFailure no_answer(std::uint64_t request) {
        auto r = receivers.at(request).try_recv();
        EXPECT_FALSE(r) << "request " << request << " was answered";
        return r ? base::oneshot::RecvFailure::Empty : r.error();
    }

    // Gives nullopt both for no answer and for an answer that is not a rejection, so comparing
    // with a reason fails in either case.
    static std::optional<CommandRejection> rejection(const std::optional<CommandResult>& r) {
        if (!r)
            return std::nullopt;
        if (const auto* rejected = std::get_if<result::Rejected>(&*r))
            return rejected->reason;
        return std::nullopt;
    }

    // Puts the emulated unit to sleep: it acknowledges changes but takes none.
    void sleep_unit(bool asleep) {
        // The two flags are separate: in_standby is what the unit reports about itself,
        // takes_settings decides whether a write has an effect. Clearing only the second gives a
        // unit that looks awake yet ignores changes, which the tests of the five-write limit rely
        // on.
        fw->settings.in_standby = asleep;
        fw->takes_settings = !asleep;
    }

    // The unit acknowledges display-brightness writes without taking them and
    // goes into standby as the n-th one arrives.
    void fall_asleep_at_brightness_write(int n) {
        // The counter lives in the mutable lambda, so it runs on across batches and retries.
        unit->on_request(
            0x0C, [this, n, writes = 0](emulator::Unit&, const emulator::ControlRequest&) mutable {
                // Equality rather than "at least": a test can wake the unit again, and later
                // writes do not send it back to standby.
                if (++writes == n)
                    fw->settings.in_standby = true;
                // The write succeeds as a transfer; only the settings read afterwards show that
                // the value was not taken.
                return emulator::ControlReply::ack();
            });
    }

    // Holding the receivers here keeps each channel open past its batch. Erasing an entry plays a
    // caller that has stopped waiting.
    std::map<std::uint64_t, base::oneshot::Receiver<CommandResult>> receivers;
};

TEST_F(PendingSettingsTest, ABurstOfOneKindCostsOneWrite) {
    std::vector<SetItem> items;
    items.push_back(item(1, setting::Volume{false, 10}));
    items.push_back(item(2, setting::Volume{false, 20}));
    items.push_back(item(3, setting::Volume{false, 30}));
    batch(std::move(items));
    EXPECT_EQ(rejection(answer(1)), CommandRejection::Superseded);
    EXPECT_EQ(rejection(answer(2)), CommandRejection::Superseded);
    const auto third = answer(3);
    ASSERT_TRUE(third);
    const auto* settings = std::get_if<result::Settings>(&*third);
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->settings.volume, 30);
    // One write (0x0D) and one read-back (0x11) for three changes: 10 and 20 were replaced in the
    // queue before anything was sent.
    EXPECT_EQ(requests(), (std::vector<std::uint8_t>{0x0D, 0x11}));
    EXPECT_TRUE(context->pending.empty());
}

TEST_F(PendingSettingsTest, OutcomesByEventComeInQueueingThenApplyingOrder) {
    std::vector<SetItem> items;
    items.push_back(by_event_item(1, setting::DisplayBrightness{9}));
    items.push_back(by_event_item(2, setting::DisplayBrightness{12}));
    items.push_back(by_event_item(3, setting::AudioSource{1}));
    batch(std::move(items));
    const auto events = drain();
    ASSERT_EQ(events.size(), 3u);
    // The rejection comes first because request 1 is replaced by request 2 while the batch is
    // being queued, before any write.
    const auto* superseded = unit_event<event::CommandRejected>(events[0]);
    ASSERT_NE(superseded, nullptr);
    EXPECT_EQ(superseded->request, 1u);
    EXPECT_EQ(superseded->reason, CommandRejection::Superseded);
    // The two kinds are written in the table's order; both are answered.
    std::set<std::uint64_t> completed;
    for (std::size_t i = 1; i < 3; ++i) {
        const auto* done = unit_event<event::CommandCompleted>(events[i]);
        ASSERT_NE(done, nullptr);
        EXPECT_TRUE(std::holds_alternative<result::Settings>(done->result));
        completed.insert(done->request);
    }
    // Compared as a set, so the test does not depend on which of the two kinds is written first.
    EXPECT_EQ(completed, (std::set<std::uint64_t>{2, 3}));
}

TEST_F(PendingSettingsTest, KindsTheUnitLacksAreRefusedUnwritten) {
    device.capabilities.mute_request = false;
    // batch() passes context->unit, so the changed capability has to be assigned there before the
    // batch runs.
    context->unit = device;
    std::vector<SetItem> items;
    items.push_back(item(1, setting::Mute{true}));
    batch(std::move(items));
    EXPECT_EQ(rejection(answer(1)), CommandRejection::Unsupported);
    // No transfers at all: the refusal follows from the capabilities, without asking the unit.
    EXPECT_EQ(unit->traffic().transfer_count(), 0u);

    // No 1.6 unit has the overview mode.
    open_unit({1, 6});
    items.clear();
    items.push_back(item(2, setting::OverviewMode{true}));
    batch(std::move(items));
    EXPECT_EQ(rejection(answer(2)), CommandRejection::Unsupported);
    EXPECT_EQ(unit->traffic().transfer_count(), 0u);
    EXPECT_TRUE(context->pending.empty());
}

TEST_F(PendingSettingsTest, AChangeTheSleepingUnitDidNotTakeIsParkedThenRetried) {
    sleep_unit(true);
    std::vector<SetItem> items;
    items.push_back(item(1, setting::DisplayBrightness{9}));
    batch(std::move(items));
    EXPECT_EQ(no_answer(1), base::oneshot::RecvFailure::Empty);
    EXPECT_TRUE(context->pending.any_parked());
    // A single write and read-back. Once the settings show standby, the change is parked instead
    // of being written up to five times.
    EXPECT_EQ(requests(), (std::vector<std::uint8_t>{0x0C, 0x11}));

    // Still asleep: the retry command only reads the settings.
    unit->traffic().clear();
    auto events = by_event(command::RetryParkedSettings{}, 50);
    ASSERT_EQ(events.size(), 1u);
    // One read is enough to see that the unit still sleeps, so no write is spent and the change
    // stays parked.
    EXPECT_EQ(requests(), (std::vector<std::uint8_t>{0x11}));
    EXPECT_EQ(no_answer(1), base::oneshot::RecvFailure::Empty);

    // Awake: written again and answered, before the retry's own Done.
    sleep_unit(false);
    unit->traffic().clear();
    auto retried = oneshot(command::RetryParkedSettings{}, 51);
    ASSERT_TRUE(retried);
    EXPECT_TRUE(std::holds_alternative<result::Done>(*retried));
    const auto first = answer(1);
    ASSERT_TRUE(first);
    ASSERT_TRUE(std::holds_alternative<result::Settings>(*first));
    EXPECT_EQ(std::get<result::Settings>(*first).settings.display_brightness, 9);
    // The first read finds the unit awake, then come the write and the read-back that confirms it.
    EXPECT_EQ(requests(), (std::vector<std::uint8_t>{0x11, 0x0C, 0x11}));
    EXPECT_TRUE(context->pending.empty());
}

TEST_F(PendingSettingsTest, ParkedOutcomesPrecedeTheRetrysDoneByEvent) {
    sleep_unit(true);
    std::vector<SetItem> items;
    items.push_back(by_event_item(1, setting::DisplayTimeout{2}));
    batch(std::move(items));
    // Parking is not an outcome, so it sends no event.
    EXPECT_TRUE(drain().empty());
    sleep_unit(false);
    const auto events = by_event(command::RetryParkedSettings{}, 2);
    // Two one-shot channels could not show which answer came first; the event queue can. Request 1
    // is the parked change, request 2 the retry itself.
    ASSERT_EQ(events.size(), 2u);
    ASSERT_NE(unit_event<event::CommandCompleted>(events[0]), nullptr);
    EXPECT_EQ(unit_event<event::CommandCompleted>(events[0])->request, 1u);
    ASSERT_NE(unit_event<event::CommandCompleted>(events[1]), nullptr);
    EXPECT_EQ(unit_event<event::CommandCompleted>(events[1])->request, 2u);
    EXPECT_TRUE(std::holds_alternative<result::Done>(
        unit_event<event::CommandCompleted>(events[1])->result));
}

TEST_F(PendingSettingsTest, ANewerChangeOfAParkedKindIsParkedUnwritten) {
    sleep_unit(true);
    std::vector<SetItem> items;
    items.push_back(item(1, setting::Volume{false, 10}));
    batch(std::move(items));
    unit->traffic().clear();

    items.clear();
    items.push_back(item(2, setting::Volume{false, 20}));
    batch(std::move(items));
    EXPECT_EQ(rejection(answer(1)), CommandRejection::Superseded);
    EXPECT_EQ(no_answer(2), base::oneshot::RecvFailure::Empty);
    // The kind is already parked, so the newer change takes the older one's place without a write
    // or even a read.
    EXPECT_EQ(unit->traffic().transfer_count(), 0u);
    EXPECT_TRUE(context->pending.any_parked());
    // Still one entry: the table keeps one change per kind.
    EXPECT_EQ(context->pending.size(), 1u);

    sleep_unit(false);
    // Called directly instead of through the command, the retry returns its outcomes, so they can
    // be examined here before delivery.
    auto outcomes = run(retry_parked_settings(context->unit, context->pending));
    ASSERT_EQ(outcomes.size(), 1u);
    const auto* completed = std::get_if<outcome::Completed>(&outcomes[0]);
    ASSERT_NE(completed, nullptr);
    EXPECT_EQ(completed->request, 2u);
    EXPECT_EQ(std::get<result::Settings>(completed->result).settings.volume, 20);
}

TEST_F(PendingSettingsTest, AValueTheAwakeUnitNeverTakesIsWrittenFiveTimes) {
    // in_standby stays false, so an ignored write counts as a refusal by the unit and not as
    // sleep.
    fw->takes_settings = false;
    std::vector<SetItem> items;
    items.push_back(item(1, setting::DisplayBrightness{9}));
    batch(std::move(items));
    EXPECT_EQ(rejection(answer(1)), CommandRejection::NotAccepted);
    std::vector<std::uint8_t> expected;
    // Five pairs of write and read-back, ten requests in all, before the change is given up.
    for (int i = 0; i < 5; ++i) {
        expected.push_back(0x0C);
        expected.push_back(0x11);
    }
    EXPECT_EQ(requests(), expected);
    EXPECT_TRUE(context->pending.empty());
}

TEST_F(PendingSettingsTest, WritesBeforeParkingCountTowardsTheFive) {
    fw->takes_settings = false;
    // The first write is ignored by an awake unit and repeated; the second arrives as the unit
    // falls asleep, so the change is parked with two writes already used.
    fall_asleep_at_brightness_write(2);
    std::vector<SetItem> items;
    items.push_back(item(1, setting::DisplayBrightness{9}));
    batch(std::move(items));
    EXPECT_EQ(no_answer(1), base::oneshot::RecvFailure::Empty);

    // Awake again but still not taking it: three more writes, then refused.
    fw->settings.in_standby = false;
    unit->traffic().clear();
    ASSERT_TRUE(oneshot(command::RetryParkedSettings{}, 2));
    EXPECT_EQ(rejection(answer(1)), CommandRejection::NotAccepted);
    // One read to see whether the unit is awake, then three pairs of write and read-back: 2 + 3
    // makes the five.
    EXPECT_EQ(requests(), (std::vector<std::uint8_t>{0x11, 0x0C, 0x11, 0x0C, 0x11, 0x0C, 0x11}));
}

TEST_F(PendingSettingsTest, AChangeParkedAtItsFifthWriteIsNotWrittenASixthTime) {
    fw->takes_settings = false;
    fall_asleep_at_brightness_write(5);
    std::vector<SetItem> items;
    items.push_back(item(1, setting::DisplayBrightness{9}));
    batch(std::move(items));
    // Standby takes precedence over the used-up count: after the fifth write the change is parked,
    // not yet refused.
    EXPECT_EQ(no_answer(1), base::oneshot::RecvFailure::Empty);
    EXPECT_TRUE(context->pending.any_parked());

    fw->settings.in_standby = false;
    unit->traffic().clear();
    ASSERT_TRUE(oneshot(command::RetryParkedSettings{}, 2));
    EXPECT_EQ(rejection(answer(1)), CommandRejection::NotAccepted);
    // The read shows an awake unit without the wanted value. With no writes left, the change is
    // refused on that read alone.
    EXPECT_EQ(requests(), (std::vector<std::uint8_t>{0x11}));
    EXPECT_TRUE(context->pending.empty());
}

TEST_F(PendingSettingsTest, AFailedWriteIsAnsweredAfterOneAttempt) {
    unit->add_fault(emulator::on_request(0x0C, emulator::fault::Stall{}));
    std::vector<SetItem> items;
    items.push_back(item(1, setting::DisplayBrightness{9}));
    batch(std::move(items));
    const auto failed = answer(1);
    ASSERT_TRUE(failed);
    ASSERT_TRUE(std::holds_alternative<result::Failed>(*failed));
    EXPECT_EQ(std::get<result::Failed>(*failed).error,
              DeviceError(transport::TransportError::stalled()));
    // No read-back and no second write: a transfer error ends the change at once, unlike an
    // acknowledged write that had no effect.
    EXPECT_EQ(requests(), (std::vector<std::uint8_t>{0x0C}));
    EXPECT_TRUE(context->pending.empty());
}

TEST_F(PendingSettingsTest, ARestoreEmptiesTheTableAndLeavesParkedChangesUnanswered) {
    sleep_unit(true);
    std::vector<SetItem> items;
    items.push_back(item(1, setting::DisplayBrightness{9}));
    items.push_back(by_event_item(2, setting::AudioSource{1}));
    batch(std::move(items));
    ASSERT_EQ(context->pending.size(), 2u);
    sleep_unit(false);

    const auto restored = oneshot(command::RestoreSettings{});
    ASSERT_TRUE(restored);
    ASSERT_TRUE(std::holds_alternative<result::Settings>(*restored));
    EXPECT_TRUE(context->pending.empty());
    // Emptying the table destroys the parked sender, which the waiting side sees as a dropped
    // channel instead of a result.
    EXPECT_EQ(no_answer(1), base::oneshot::RecvFailure::SenderDropped);
    // A change answered by event has no channel to close, so its caller hears nothing at all.
    EXPECT_TRUE(drain().empty());
}

TEST_F(PendingSettingsTest, AFailedRestoreKeepsThePendingChanges) {
    sleep_unit(true);
    std::vector<SetItem> items;
    items.push_back(item(1, setting::DisplayBrightness{9}));
    batch(std::move(items));
    // 0x19 is the restore request. Its failure must leave the table alone, because the parked
    // change is still wanted.
    unit->add_fault(emulator::on_request(0x19, emulator::fault::Stall{}));
    ASSERT_TRUE(std::holds_alternative<result::Failed>(*oneshot(command::RestoreSettings{})));
    EXPECT_EQ(context->pending.size(), 1u);
}

TEST_F(PendingSettingsTest, ADroppedReceiverLosesOnlyItsOwnOutcome) {
    std::vector<SetItem> items;
    items.push_back(item(1, setting::Volume{false, 10}));
    items.push_back(item(2, setting::Volume{false, 20}));
    // Erased after the item was built, so the sender is in the batch while its receiver is gone.
    // Request 1 is superseded, and failing to deliver that must not disturb request 2.
    receivers.erase(1);
    batch(std::move(items));
    const auto second = answer(2);
    ASSERT_TRUE(second);
    EXPECT_TRUE(std::holds_alternative<result::Settings>(*second));
}

} // namespace
} // namespace dsp_device::session_test
