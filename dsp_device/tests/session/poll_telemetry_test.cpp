/*
 * Runs the polling step against an emulated unit and checks what it publishes, counts and logs. A
 * tick polls once and, if a frame came back, publishes health, then the settings if they changed,
 * then the frame itself. One PollState lives through all ticks of a test and carries the health
 * counters, the last reported settings and the count of dropped frames, so what a tick sends
 * depends on those before it. Changes of the S/PDIF receiver show up only as log lines, which are
 * picked out by their target.
 */
#include "device_task_fixture.h"
#include "dsp_device/emulator/fault.h"
#include "dsp_device/session/poll_telemetry.h"

namespace dsp_device::session_test {
namespace {

using session::PollState;
using namespace std::chrono_literals;

class PollTelemetry : public DeviceTaskFixture {
protected:
    // One tick's work without the parked-settings retry: poll, then publish.
    bool tick(TaskContext& ctx) {
        // A failed poll is already counted in poll.health when this returns, so the tick can stop
        // here without publishing.
        auto frame = run(session::poll_telemetry(ctx, poll));
        if (!frame)
            return false;
        session::publish_telemetry(ctx, poll, std::move(*frame));
        return true;
    }
    // The messages logged by the lock tracker, in order.
    static std::vector<std::string> spdif_lines(const base::ScopedLogCapture& logs) {
        // Filtering by target keeps out other log lines, such as the poll health warnings, so
        // tests can compare the whole list.
        std::vector<std::string> out;
        for (const auto& e : logs.events())
            if (e.target == "dsp_device::session::spdif_lock")
                out.push_back(e.message);
        return out;
    }

    // GoogleTest builds a new fixture for each test, so every test starts with zero counters and
    // no reported settings.
    PollState poll;
};

TEST_F(PollTelemetry, APollPublishesHealthThenChangedSettingsThenTheFrame) {
    auto& ctx = make_context();
    ASSERT_TRUE(tick(ctx));
    const auto controls = unit->traffic().controls();
    ASSERT_EQ(controls.size(), 1u);
    // The last six bytes of a USB setup packet are three little-endian words: value 0, index 2 and
    // length 104. The poll thus asks for a 104-byte reply in one transfer.
    EXPECT_EQ(controls[0].setup.bytes(),
              (std::array<std::uint8_t, 8>{0xC1, 0x15, 0x00, 0x00, 0x02, 0x00, 104, 0x00}));

    auto sent = take_events();
    ASSERT_EQ(names(sent),
              (std::vector<std::string>{"AdspStatus", "SettingsChanged", "Telemetry"}));
    const auto& health = as<session::event::AdspStatus>(sent[0]).status;
    EXPECT_EQ(health.successful_polls, 1u);
    EXPECT_EQ(health.last_frame_len, 104u);
    EXPECT_TRUE(
        std::holds_alternative<dsp_protocol::AdspFrameStatus::Ok>(health.adsp_status.value));
    ASSERT_TRUE(health.rx_stats);
    EXPECT_EQ(as<session::event::SettingsChanged>(sent[1]).settings, fw->settings);
    const auto& frame = *as<session::event::Telemetry>(sent[2]).frame;
    const auto& response = as<session::event::Telemetry>(sent[2]).response;
    ASSERT_TRUE(response);
    EXPECT_EQ(response->size(), 104u);
    // Bytes 18 and 19 hold the ADSP magic, the pair that a later test spoils and puts back through
    // telemetry->magic.
    EXPECT_EQ((*response)[18], 0xC1);
    EXPECT_EQ((*response)[19], 0xAF);
    EXPECT_EQ(frame.global_settings, fw->settings);
    EXPECT_EQ(frame.usb_sample_rate, dsp_protocol::UsbSampleRate::Hz48000);
    ASSERT_TRUE(frame.adsp);

    // The same settings again are not reported; a change is.
    ASSERT_TRUE(tick(ctx));
    sent = take_events();
    // Health and the frame go out on every good poll, but the settings are compared with those
    // last reported and left out when equal.
    ASSERT_EQ(names(sent), (std::vector<std::string>{"AdspStatus", "Telemetry"}));
    EXPECT_EQ(as<session::event::AdspStatus>(sent[0]).status.successful_polls, 2u);
    // Changed inside the emulated unit, without a command, so only the poll can notice it.
    fw->settings.volume = 12;
    ASSERT_TRUE(tick(ctx));
    sent = take_events();
    ASSERT_EQ(names(sent),
              (std::vector<std::string>{"AdspStatus", "SettingsChanged", "Telemetry"}));
    EXPECT_EQ(as<session::event::SettingsChanged>(sent[1]).settings.volume, 12);
}

TEST_F(PollTelemetry, AFailedPollOnlyCountsAndWarnsAtTheTwentiethInARow) {
    base::ScopedLogCapture logs;
    auto& ctx = make_context();
    // The transfer itself succeeds with 10 bytes; decoding then fails because at least 20 are
    // needed. Such a reply counts as a failed poll just like a transfer error.
    unit->add_fault(emulator::on_request(0x15, emulator::fault::ShortReply{10}));
    const std::string warning = "Device poll has failed repeatedly; the USB link may be unstable "
                                "or the device may have disconnected";
    for (int i = 0; i < 19; ++i)
        EXPECT_FALSE(tick(ctx));
    EXPECT_TRUE(logs.with_message(warning).empty());
    EXPECT_FALSE(tick(ctx));
    const auto lines = logs.with_message(warning);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(base::field_text(*lines[0].find("error")),
              "could not decode device response: DspPollData expects at least 20 bytes of data to "
              "parse, found 10");
    EXPECT_EQ(poll.health.consecutive_failures, 20u);
    EXPECT_EQ(poll.health.successful_polls, 0u);
    EXPECT_TRUE(take_events().empty());
    // Only frames that were decoded but could not be delivered count as dropped; a failed poll has
    // no frame to drop.
    EXPECT_EQ(poll.dropped.count(), 0u);

    unit->clear_faults();
    ASSERT_TRUE(tick(ctx));
    EXPECT_EQ(poll.health.consecutive_failures, 0u);
}

TEST_F(PollTelemetry, ABadAdspPartIsPublishedButLeavesTheLockTrackerAlone) {
    base::ScopedLogCapture logs;
    auto& ctx = make_context();
    // Only the ADSP part is spoiled. The rest of the reply still decodes, so the tick succeeds and
    // the settings are reported.
    telemetry->magic = {0x00, 0x11};
    ASSERT_TRUE(tick(ctx));
    const auto sent = take_events();
    ASSERT_EQ(names(sent),
              (std::vector<std::string>{"AdspStatus", "SettingsChanged", "Telemetry"}));
    // The bytes are printed in decimal: 0x11 appears as 17.
    EXPECT_EQ(as<session::event::AdspStatus>(sent[0]).status.adsp_status.debug_text(),
              "MagicMismatch([0, 17])");
    EXPECT_EQ(poll.health.consecutive_bad_frames, 1u);
    EXPECT_TRUE(spdif_lines(logs).empty());

    telemetry->magic = {0xC1, 0xAF};
    ASSERT_TRUE(tick(ctx));
    // This is the line for a first observation, which shows that the bad frame was not taken as a
    // starting state.
    EXPECT_EQ(spdif_lines(logs), (std::vector<std::string>{"S/PDIF receiver locked, 48kHz lPCM"}));
}

TEST_F(PollTelemetry, LockChangesAreLoggedWithSourceAndCounter) {
    base::ScopedLogCapture logs;
    auto& ctx = make_context();
    fw->settings.audio_source = 2;
    telemetry->lockloss_count = 5;
    ASSERT_TRUE(tick(ctx)); // first frame: Initial
    telemetry->locked = false;
    // The counter rises by 8 - 5 = 3. The change to unlocked explains one loss, which leaves two
    // that came and went between the polls.
    telemetry->lockloss_count = 8; // one loss reported by the state, two more in between
    ASSERT_TRUE(tick(ctx));
    telemetry->locked = true;
    telemetry->frequency_bits = 0; // 44.1 kHz
    // Lock and sample rate change in the same tick, yet one line results: a gained lock already
    // names the new format.
    ASSERT_TRUE(tick(ctx));
    telemetry->audio_type_bits = 2; // non-audio
    ASSERT_TRUE(tick(ctx));
    telemetry->receiver_enabled = false;
    ASSERT_TRUE(tick(ctx));
    telemetry->receiver_enabled = true;
    telemetry->locked = false;
    // The lock went away while the receiver was disabled, so re-enabling it logs that alone and no
    // lost lock.
    ASSERT_TRUE(tick(ctx));

    // Six ticks give seven lines, because the second tick logs both the lost lock and the two
    // hidden losses.
    EXPECT_EQ(spdif_lines(logs), (std::vector<std::string>{
                                     "S/PDIF receiver locked, 48kHz lPCM",
                                     "S/PDIF lock lost",
                                     "S/PDIF lost and regained lock 2 time(s) between polls",
                                     "S/PDIF lock gained, 44.1kHz lPCM",
                                     "S/PDIF stream format changed, 44.1kHz Non-audio",
                                     "S/PDIF receiver disabled",
                                     "S/PDIF receiver enabled",
                                 }));
    const auto initial = logs.with_message("S/PDIF receiver locked, 48kHz lPCM");
    ASSERT_EQ(initial.size(), 1u);
    EXPECT_EQ(initial[0].level, base::Level::Info);
    EXPECT_EQ(base::field_text(*initial[0].find("serial")), "0123-4567-89AB-CDEF");
    EXPECT_EQ(base::field_text(*initial[0].find("source")), "S/PDIF Optical");
    EXPECT_EQ(base::field_text(*initial[0].find("lockloss_count")), "5");
    const auto lost = logs.with_message("S/PDIF lock lost");
    EXPECT_EQ(lost[0].level, base::Level::Warn);
    EXPECT_EQ(base::field_text(*lost[0].find("lockloss_count")), "8");
    const auto changed = logs.with_message("S/PDIF stream format changed, 44.1kHz Non-audio");
    // A format change is logged without the loss counter, while the source is still given.
    EXPECT_EQ(changed[0].find("lockloss_count"), nullptr);
    EXPECT_NE(changed[0].find("source"), nullptr);
}

TEST_F(PollTelemetry, ARestartedAdspOrAFrameWithoutCounterStartsAgainWithNa) {
    base::ScopedLogCapture logs;
    auto& ctx = make_context();
    telemetry->block_number = 100000;
    ASSERT_TRUE(tick(ctx));
    // The block number falls from 100000 to 5, which marks a restarted ADSP. The tracker then
    // starts over, so the next line states "unlocked" as a first observation instead of reporting
    // a lost lock.
    telemetry->block_number = 5;
    telemetry->frame_length = 93;
    telemetry->locked = false;
    ASSERT_TRUE(tick(ctx));
    // If this value were compared, the jump to 40 would produce a line about losses between polls.
    telemetry->lockloss_count = 40; // not in a 93-byte frame: never compared
    telemetry->locked = true;
    ASSERT_TRUE(tick(ctx));
    EXPECT_EQ(spdif_lines(logs), (std::vector<std::string>{"S/PDIF receiver locked, 48kHz lPCM",
                                                           "S/PDIF receiver unlocked",
                                                           "S/PDIF lock gained, 48kHz lPCM"}));
    const auto restarted = logs.with_message("S/PDIF receiver unlocked");
    ASSERT_EQ(restarted.size(), 1u);
    EXPECT_EQ(base::field_text(*restarted[0].find("lockloss_count")), "n/a");
    EXPECT_EQ(base::field_text(*restarted[0].find("source")), "USB Audio");
}

TEST_F(PollTelemetry, AStalledConsumerDropsFramesWithBoundedMemory) {
    base::ScopedLogCapture logs;
    // The first tick fills three of the four places and the second tick's AdspStatus takes the
    // last. From then on nothing fits, so the frame of each of the 250 later ticks is dropped.
    constexpr std::size_t capacity = 4;
    auto& ctx = make_context(capacity);
    ASSERT_TRUE(tick(ctx)); // three events; the settings are now reported
    for (int i = 0; i < 250; ++i)
        ASSERT_TRUE(tick(ctx));
    EXPECT_EQ(events.size(), capacity);
    // Counts telemetry frames only: the later AdspStatus events found no room either, but they are
    // not included.
    EXPECT_EQ(poll.dropped.count(), 250u);
    EXPECT_EQ(poll.health.successful_polls, 251u);
    const auto lines = logs.with_message("Consumer is falling behind; dropping telemetry frames");
    // One line per hundred dropped frames, so 250 drops give lines at 100 and 200.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].level, base::Level::Debug);
    EXPECT_EQ(base::field_text(*lines[0].find("dropped_telemetry_frames")), "100");
    EXPECT_EQ(base::field_text(*lines[1].find("dropped_telemetry_frames")), "200");
    EXPECT_EQ(names(take_events()), (std::vector<std::string>{"AdspStatus", "SettingsChanged",
                                                              "Telemetry", "AdspStatus"}));
}

TEST_F(PollTelemetry, AnUndeliverableSettingsChangeIsDroppedAndThePollGoesOn) {
    auto& ctx = make_context();
    // Replacing the receiver leaves nobody to take the events, so every send of the next tick
    // fails.
    events = {};
    ASSERT_TRUE(tick(ctx));
    // The settings count as reported even though the event was lost, so the same values are not
    // sent again on a later tick.
    EXPECT_EQ(poll.last_reported, fw->settings);
    EXPECT_EQ(poll.dropped.count(), 1u);
}

TEST(UnitTakesSettings, OnlyAnAwakeUnitNeedingNoRestart) {
    dsp_protocol::GlobalSettings s;
    EXPECT_TRUE(session::unit_takes_settings(s));
    s.in_standby = true;
    EXPECT_FALSE(session::unit_takes_settings(s));
    // Cleared again so that the next check shows restart_required being enough on its own.
    s.in_standby = false;
    s.restart_required = true;
    EXPECT_FALSE(session::unit_takes_settings(s));
}

} // namespace
} // namespace dsp_device::session_test
