/*
 * Checks how session::load_device turns a unit into a LoadedUnit or a RecoveryLoad, and how
 * publish_load and report_load_failure turn the outcome into session events. The mode byte and
 * capability flags in the fixture's Device choose the path, so tests set them before the load. A
 * normal unit is read through its connect summary and calibration record, or through the settings
 * page alone when the summary flag is off, and then probed for calibration mode; a recovery unit
 * gives a full dump and, if possible, boot metadata. publish_load takes the result by move and
 * also fills the context's read plan. The last test calls plan_profile_reads on hand-made slot
 * states, with no unit.
 */
#include "device_task_fixture.h"
#include "dsp_device/emulator/fault.h"
#include "dsp_device/session/device_load.h"

namespace dsp_device::session_test {
namespace {

using device::DeviceError;
using dsp_protocol::ProfileId;
using emulator::fault::Stall;
using session::LoadedUnit;
using session::LoadResult;
using session::RecoveryLoad;

using DeviceLoad = DeviceTaskFixture;

TEST_F(DeviceLoad, ANormalUnitIsLoadedFromItsSummaryAndCalibration) {
    // Index 2 is slot three. Slot two, at index 1, is left alone and is expected to come back as
    // Empty.
    unit->state().summary.slots[2] = emulator::SlotImage{0, 1, "Studio"};
    auto loaded = run(session::load_device(device));
    ASSERT_TRUE(loaded) << loaded.error().to_string();
    const auto& normal = std::get<LoadedUnit>(*loaded);
    ASSERT_TRUE(normal.connect_summary);
    ASSERT_TRUE(normal.calibration);
    // The settings are taken from the summary, which is why the request list below has no 0x11
    // settings page read.
    EXPECT_EQ(normal.global_settings, normal.connect_summary->global_settings);
    EXPECT_EQ(normal.global_settings.volume, 0x60);
    ASSERT_TRUE(normal.slots[2]);
    EXPECT_EQ(*normal.slots[2], normal.connect_summary->slots[2]);
    EXPECT_TRUE(std::holds_alternative<dsp_protocol::SlotState::Empty>(normal.slots[1]->value));
    EXPECT_EQ(normal.telemetry_presence, std::optional<std::uint8_t>(3)); // byte 9 is 1
    EXPECT_EQ(device.late->calibration_mode(), device::CalibrationModeState::Present);
    // The stale-packet drain comes first, then the summary (97 bytes), the
    // calibration record and the calibration-mode probe.
    const auto entries = unit->traffic().entries();
    ASSERT_FALSE(entries.empty());
    // The drain is a bulk transfer, so it shows in entries() but not among the control codes that
    // requests() returns.
    EXPECT_EQ(entries.front().kind, emulator::TrafficKind::BulkIn);
    EXPECT_EQ(requests(), (std::vector<std::uint8_t>{0x1C, 0x13, 0xC3}));
    EXPECT_EQ(unit->traffic().controls()[0].setup.length, 97);
    EXPECT_EQ(device.late->calibration_length(), std::optional<std::uint16_t>(100));
}

TEST_F(DeviceLoad, WithoutASummaryTheSettingsPageIsReadAndNothingElseIsKnown) {
    // Switching this flag off drops the calibration read as well as the summary: the request list
    // below goes from 0x11 straight to the 0xC3 probe.
    device.capabilities.connect_summary = false;
    fw->settings.active_profile = two;
    auto loaded = run(session::load_device(device));
    ASSERT_TRUE(loaded) << loaded.error().to_string();
    const auto& normal = std::get<LoadedUnit>(*loaded);
    EXPECT_FALSE(normal.connect_summary);
    EXPECT_FALSE(normal.calibration);
    EXPECT_EQ(normal.global_settings, fw->settings);
    // An unset slot means its state is unknown, which differs from SlotState::Empty. The read
    // planner queues unknown slots and skips empty ones.
    for (const auto& slot : normal.slots)
        EXPECT_FALSE(slot);
    EXPECT_FALSE(normal.telemetry_presence);
    EXPECT_EQ(requests(), (std::vector<std::uint8_t>{0x11, 0xC3}));
}

TEST_F(DeviceLoad, ACalibrationReadFailureFailsTheLoadAfterTheSummary) {
    unit->add_fault(emulator::on_request(0x13, Stall{}));
    auto loaded = run(session::load_device(device));
    ASSERT_FALSE(loaded);
    EXPECT_EQ(loaded.error().to_string(), "device stalled the request");
    // The load stops at the failed calibration read. The 0xC3 probe is not sent, so the
    // calibration mode keeps its NotYetKnown state.
    EXPECT_EQ(requests(), (std::vector<std::uint8_t>{0x1C, 0x13}));
    EXPECT_EQ(device.late->calibration_mode(), device::CalibrationModeState::NotYetKnown);
}

TEST_F(DeviceLoad, SummaryAndSettingsPageFailuresFailTheLoad) {
    // The unit still answers the request; it is the decoding that fails, hence a Decode error and
    // not a transfer error.
    unit->state().summary.version = 9;
    auto bad_summary = run(session::load_device(device));
    ASSERT_FALSE(bad_summary);
    ASSERT_NE(bad_summary.error().get_if<DeviceError::Decode>(), nullptr);
    // There is no fall-back to the settings page when a summary is present but cannot be decoded.
    EXPECT_EQ(requests(), (std::vector<std::uint8_t>{0x1C}));

    device.capabilities.connect_summary = false;
    unit->add_fault(emulator::on_request(0x11, Stall{}));
    auto no_page = run(session::load_device(device));
    ASSERT_FALSE(no_page);
    EXPECT_EQ(no_page.error().to_string(), "device stalled the request");
}

TEST_F(DeviceLoad, AnUnansweredCalibrationModeProbeRecordsAbsentWithADebugLine) {
    base::ScopedLogCapture logs;
    // Unlike a stalled calibration read, a stalled probe does not fail the load; it only settles
    // the mode as Absent.
    unit->add_fault(emulator::on_request(0xC3, Stall{}));
    auto loaded = run(session::load_device(device));
    ASSERT_TRUE(loaded);
    EXPECT_EQ(device.late->calibration_mode(), device::CalibrationModeState::Absent);
    const auto lines = logs.with_message(
        "Device did not answer UsbCalModeGetState; treating calibration mode as absent");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].level, base::Level::Debug);
    EXPECT_EQ(lines[0].target, "dsp_device::device");
    EXPECT_EQ(base::field_text(*lines[0].find("error")), "device stalled the request");

    // Without the flag the probe is not made and the state stays as it was.
    device.capabilities.calibration_mode = false;
    // Emptying the traffic makes the count below cover the second load only, as the first one did
    // send the probe.
    unit->traffic().clear();
    ASSERT_TRUE(run(session::load_device(device)));
    EXPECT_EQ(count_requests(0xC3), 0u);
    EXPECT_EQ(device.late->calibration_mode(), device::CalibrationModeState::Absent);
}

TEST_F(DeviceLoad, RecoveryWithoutTheFullDumpFailsWithTheDecodeText) {
    base::ScopedLogCapture logs;
    // A mode byte of 1, or 2 as in a later test, sends load_device down the recovery path.
    device.mode_byte = 1;
    device.capabilities.full_dump = false;
    auto& ctx = make_context();
    auto loaded = run(session::load_device(device));
    ASSERT_FALSE(loaded);
    EXPECT_EQ(loaded.error(), DeviceError(DeviceError::Decode{
                                  "device reports recovery mode but lacks UsbGetFullDump"}));
    // The missing capability is noticed before any control request goes out.
    EXPECT_TRUE(requests().empty());

    // True here means the LoadFailed event was delivered, although the load it reports has failed.
    ASSERT_TRUE(run(session::report_load_failure(ctx, loaded.error())));
    const auto sent = take_events();
    ASSERT_EQ(names(sent), (std::vector<std::string>{"LoadFailed"}));
    EXPECT_EQ(as<session::event::LoadFailed>(sent[0]).error, loaded.error());
    const auto lines = logs.with_message(
        "Initial device load failed; device stays attached for a manual Command::Reload retry");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].level, base::Level::Warn);
    EXPECT_EQ(lines[0].target, "dsp_device::session::device_task");
    EXPECT_EQ(base::field_text(*lines[0].find("serial")), "0123-4567-89AB-CDEF");
    EXPECT_EQ(base::field_text(*lines[0].find("error")), loaded.error().to_string());
}

TEST_F(DeviceLoad, RecoveryWithAFailingSummaryLoadsWithoutBootMetaAndOneWarning) {
    base::ScopedLogCapture logs;
    device.mode_byte = 1;
    // The same stall would fail a normal load. In recovery the dump is the essential part and the
    // summary only adds boot metadata, so the load goes on with a warning.
    unit->add_fault(emulator::on_request(0x1C, Stall{}));
    auto& ctx = make_context();
    auto loaded = run(session::load_device(device));
    ASSERT_TRUE(loaded) << loaded.error().to_string();
    const auto& recovery = std::get<RecoveryLoad>(*loaded);
    EXPECT_FALSE(recovery.boot_meta);
    EXPECT_EQ(recovery.dump.bytes().size(), dsp_protocol::FlashDump::size);
    // The dump is read before the summary, and neither the calibration record nor the
    // calibration-mode probe is requested in recovery.
    EXPECT_EQ(requests(), (std::vector<std::uint8_t>{0xFF, 0x1C}));
    const auto warnings = logs.with_message(
        "could not read the connect summary for ADSP boot metadata: device stalled the request");
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].level, base::Level::Warn);
    EXPECT_EQ(warnings[0].target, "dsp_device::session::device_task");

    ASSERT_TRUE(run(session::publish_load(ctx, *std::move(loaded))));
    const auto sent = take_events();
    // A recovery load sends no TelemetryPresence event and plans no background reads.
    EXPECT_EQ(names(sent), (std::vector<std::string>{"Loaded"}));
    EXPECT_TRUE(ctx.read_plan.queue.empty());
}

TEST_F(DeviceLoad, RecoveryKeepsTheSummarysBootMeta) {
    device.mode_byte = 2;
    auto loaded = run(session::load_device(device));
    ASSERT_TRUE(loaded);
    const auto& recovery = std::get<RecoveryLoad>(*loaded);
    ASSERT_TRUE(recovery.boot_meta);
    EXPECT_EQ(recovery.boot_meta->bootstream_1_version, (dsp_protocol::BootstreamVersion{1, 9}));
    // No connect summary flag: the summary is not asked for at all.
    device.capabilities.connect_summary = false;
    unit->traffic().clear();
    auto bare = run(session::load_device(device));
    ASSERT_TRUE(bare);
    EXPECT_FALSE(std::get<RecoveryLoad>(*bare).boot_meta);
    EXPECT_EQ(requests(), (std::vector<std::uint8_t>{0xFF}));
}

TEST_F(DeviceLoad, TelemetryPresenceFollowsSummaryByteNine) {
    // Maps summary byte 9 and the model to the published presence value. On a Kestavo8, 0 gives 4,
    // 1 gives 3, and the two other values tried, 2 and 7, both give 1; a Kestavo4 turns 0 into 3.
    // A missing summary gives 0, which must not be confused with a byte 9 of 0.
    struct Case {
        std::optional<std::uint8_t> byte_9; // none: no connect summary
        dsp_protocol::Model model;
        std::uint8_t presence;
    };
    const Case cases[] = {
        {0, dsp_protocol::Model::Kestavo8, 4},
        {1, dsp_protocol::Model::Kestavo8, 3},
        {7, dsp_protocol::Model::Kestavo8, 1},
        {2, dsp_protocol::Model::Kestavo8, 1},
        {std::nullopt, dsp_protocol::Model::Kestavo8, 0},
        {0, dsp_protocol::Model::Kestavo4, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "byte 9 " << (c.byte_9 ? int(*c.byte_9) : -1));
        // Each case starts from a new unit and Device, so flags, the model and recorded traffic do
        // not leak from the case before.
        open();
        // Only the Device record changes model; the emulated unit behind it is still a Kestavo8.
        device.model = c.model;
        device.capabilities.connect_summary = c.byte_9.has_value();
        // For the case without a summary the 0 is just a filler, since the flag set above keeps
        // the summary from being requested.
        unit->state().summary.byte_9 = c.byte_9.value_or(0);
        auto& ctx = make_context();
        auto loaded = run(session::load_device(device));
        ASSERT_TRUE(loaded) << loaded.error().to_string();
        ASSERT_TRUE(run(session::publish_load(ctx, *std::move(loaded))));
        const auto sent = take_events();
        ASSERT_EQ(names(sent), (std::vector<std::string>{"Loaded", "TelemetryPresence"}));
        EXPECT_EQ(as<session::event::TelemetryPresence>(sent[1]).value, c.presence);
    }
}

TEST_F(DeviceLoad, ALoadedUnitPlansItsReadsAndANormalUnitWithoutSummaryReadsAllFour) {
    device.capabilities.connect_summary = false;
    fw->settings.active_profile = three;
    auto& ctx = make_context();
    ctx.read_plan.retried = true; // a previous plan's state is not kept
    auto loaded = run(session::load_device(device));
    ASSERT_TRUE(loaded);
    ASSERT_TRUE(run(session::publish_load(ctx, *std::move(loaded))));
    // With no summary all four slot states are unknown, so all are queued: the active slot three
    // first, then one, two and four in ascending order.
    EXPECT_EQ(ctx.read_plan.queue, (std::deque<ProfileId>{three, one, two, four}));
    EXPECT_FALSE(ctx.read_plan.retried);
    const auto sent = take_events();
    ASSERT_EQ(names(sent), (std::vector<std::string>{"Loaded", "TelemetryPresence"}));
    const auto& load = *as<session::event::Loaded>(sent[0]).load;
    EXPECT_EQ(std::get<LoadedUnit>(load).global_settings.active_profile, three);
    // The loaded unit has no presence value in this case, yet the event is still sent, carrying 0.
    EXPECT_EQ(as<session::event::TelemetryPresence>(sent[1]).value, 0);
}

TEST_F(DeviceLoad, PublishingFailsWhenTheEventReceiverIsGone) {
    auto& ctx = make_context();
    auto loaded = run(session::load_device(device));
    ASSERT_TRUE(loaded);
    // The receiver goes only after the load has succeeded, so the failures below come from sending
    // and not from the device.
    events = {};
    EXPECT_FALSE(run(session::publish_load(ctx, *std::move(loaded))));
    EXPECT_FALSE(
        run(session::report_load_failure(ctx, DeviceError(DeviceError::UpgradeRefused{}))));
}

// Works on the planner alone: the slot states and the active slot go in, and the queue order comes
// out.
TEST(PlanProfileReads, ActiveSlotFirstThenAscendingReadableSlotsOnly) {
    using dsp_protocol::SlotState;
    const SlotState valid{SlotState::Valid{}};
    const SlotState empty{SlotState::Empty{}};
    const SlotState repairable{SlotState::Repairable{}};
    const SlotState unreadable{SlotState::Unreadable{}};
    using Slots = std::array<std::optional<SlotState>, 4>;
    // An empty optional in slots stands for an unknown state, and such a slot is queued just like
    // a Valid one; Empty, Repairable and Unreadable slots are left out.
    struct Case {
        Slots slots;
        ProfileId active;
        std::deque<ProfileId> order;
    };
    // The active slot leads only if it is itself queued. With {valid, valid, empty, valid} and
    // three active, three is skipped and the order is one, two, four. With {repairable,
    // unreadable, valid, empty} and one active, only three is left. When no slot qualifies the
    // queue is empty.
    const Case cases[] = {
        {{valid, empty, valid, valid}, three, {three, one, four}},
        {{}, two, {two, one, three, four}},
        {{valid, valid, empty, valid}, three, {one, two, four}},
        {{repairable, unreadable, valid, empty}, one, {three}},
        {{empty, repairable, unreadable, empty}, one, {}},
        {{valid, valid, valid, valid}, four, {four, one, two, three}},
    };
    for (const auto& c : cases) {
        session::LoadedUnit loaded;
        loaded.slots = c.slots;
        loaded.global_settings.active_profile = c.active;
        session::ReadPlan plan;
        // The plan starts with leftovers in every field checked below, so the test shows that
        // planning replaces the old queue instead of adding to it, and resets the rest.
        plan.queue = {two, two};
        plan.in_flight = one;
        plan.retry_deadline = base::TimePoint{} + std::chrono::seconds(3);
        plan.retried = true;
        session::plan_profile_reads(plan, loaded);
        EXPECT_EQ(plan.queue, c.order) << "active " << int(c.active.value());
        EXPECT_FALSE(plan.in_flight);
        EXPECT_FALSE(plan.retry_deadline);
        EXPECT_FALSE(plan.retried);
    }
}

} // namespace
} // namespace dsp_device::session_test
