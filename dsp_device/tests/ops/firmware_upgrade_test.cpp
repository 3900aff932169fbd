/*
 * Drives upgrade_firmware against an emulated unit and checks the result, the published phases,
 * the USB traffic, the log and the time taken. The capability flags, the firmware version and the
 * presence of an ADSP image decide which procedure runs: announced, prepared, combined or legacy.
 * Tests steer the unit through `fw->upgrade` and injected faults, then inspect what it received.
 * Each `open` starts over with a new unit, so flags, scripts and faults have to be set again after
 * it and before the upgrade. The last tests follow the unit through its restart to a new bus
 * address.
 */
#include "base/log_capture.h"
#include "dsp_device/capability/firmware/upgrade.h"
#include "dsp_device/capability/full_dump.h"
#include "dsp_device/emulator/fault.h"
#include "upgrade_fixture.h"

#include <algorithm>
#include <fmt/format.h>

namespace dsp_device::ops_test {
namespace {

using namespace capability::firmware;
using namespace std::chrono_literals;
using device::DeviceError;
using dsp_protocol::ImageHalf;
using dsp_protocol::UpgradeState;

// The length is a multiple of neither block size, so each padding rule gives its own result: 391 *
// 512 = 200192 and 49 * 4096 = 200704.
constexpr std::size_t xu316_length = 200000;
constexpr std::size_t xu316_announced = 200192; // the next multiple of 512
constexpr std::size_t xu316_sectors = 200704;   // the next multiple of 4096
// This is 180 * 512 + 64, so it is no multiple of 512 either. The tests expect the ADSP image to
// arrive without padding, at exactly this length.
constexpr std::size_t adsp_length = 92224;

emulator::ScriptedStatus scripted(UpgradeState state, ImageHalf half = ImageHalf::None,
                                  std::uint8_t reason = 0,
                                  std::optional<std::uint8_t> attempt = std::nullopt) {
    return emulator::ScriptedStatus{state, half, reason, attempt};
}

// The Streaming phases of a half of `total` bytes sent in 32,768-byte pieces.
std::vector<UpgradePhase> streaming(ImageHalf half, std::uint32_t total) {
    // The list opens with a phase of 0 bytes sent, and std::min clips the last piece. For 92224
    // bytes the sent counts are 0, 32768, 65536 and 92224.
    std::vector<UpgradePhase> out{phase::Streaming{half, 0, total}};
    for (std::uint32_t sent = 0; sent < total;) {
        sent = std::min<std::uint32_t>(sent + 32768, total);
        out.push_back(phase::Streaming{half, sent, total});
    }
    return out;
}

// Builds the eight-byte payload of a begin request: two little-endian 32-bit lengths, XU316 first.
// For 200192 (0x30E00) the first four bytes are 00 0E 03 00.
std::vector<std::uint8_t> lengths(std::uint32_t xu316, std::uint32_t adsp) {
    return {static_cast<std::uint8_t>(xu316),       static_cast<std::uint8_t>(xu316 >> 8),
            static_cast<std::uint8_t>(xu316 >> 16), static_cast<std::uint8_t>(xu316 >> 24),
            static_cast<std::uint8_t>(adsp),        static_cast<std::uint8_t>(adsp >> 8),
            static_cast<std::uint8_t>(adsp >> 16),  static_cast<std::uint8_t>(adsp >> 24)};
}

// Holds the images beside the fixture's unit. SetUp fills them once per test and `open` does not
// refill them, so an ADSP image that a test resets stays absent for its later upgrades.
class Upgrade : public UpgradeFixture {
protected:
    void SetUp() override {
        UpgradeFixture::SetUp();
        images.xu316 = image(xu316_length, 1);
        images.adsp = image(adsp_length, 2);
    }
    // The unit takes announced upgrades.
    void announced() {
        // Both flags are needed for the announced procedure; upgrade_status alone selects the
        // prepared one.
        device.capabilities.upgrade_status = true;
        device.capabilities.announced_upgrade = true;
    }
    // Runs the upgrade with a progress receiver, which is what fills `phases`. Tests that measure
    // time or ignore progress call upgrade_firmware directly with a bare channel.
    base::Result<RestartKind, DeviceError> upgrade() {
        return with_progress([&](ProgressSender progress) {
            return upgrade_firmware(device, std::move(progress), images);
        });
    }
    [[nodiscard]] base::Bytes padded_xu316(std::size_t length) const {
        auto b = images.xu316;
        b.resize(length, 0);
        return b;
    }
    [[nodiscard]] std::uint8_t attempt() const { return fw->upgrade.attempt; }

    UpgradeImages images;
};

TEST_F(Upgrade, AnAnnouncedUpgradePublishesEveryPhaseAndAsksForTheRestart) {
    announced();
    // The callback captures its own shared_ptr, so the vector outlives whichever of the test and
    // the watcher ends first.
    auto bus_events = std::make_shared<std::vector<usb::HotplugNotice>>();
    auto watch =
        bus->watch_hotplug([bus_events](const usb::HotplugNotice& n) { bus_events->push_back(n); });
    // Taken before the upgrade, because the restarted unit is listed under another address.
    const auto old_address = bus->list_devices()->front().address;

    auto result = upgrade();
    ASSERT_TRUE(result) << result.error().to_string();
    EXPECT_EQ(*result, RestartKind::SelfResetting);

    // The ADSP half goes completely through preparing, streaming and committing before the XU316
    // half starts. The ADSP total is the plain image length, while the XU316 total includes its
    // padding.
    std::vector<UpgradePhase> expected{phase::Announced{}, phase::Preparing{ImageHalf::Adsp}};
    for (auto p : streaming(ImageHalf::Adsp, adsp_length))
        expected.push_back(p);
    expected.push_back(phase::Committing{ImageHalf::Adsp});
    expected.push_back(phase::Preparing{ImageHalf::Xu316});
    for (auto p : streaming(ImageHalf::Xu316, xu316_announced))
        expected.push_back(p);
    expected.push_back(phase::Committing{ImageHalf::Xu316});
    expected.push_back(phase::Committed{});
    EXPECT_EQ(phases, expected);

    // The announcement carries the padded XU316 length and the ADSP length.
    const auto controls = unit->traffic().controls();
    ASSERT_FALSE(controls.empty());
    // These are the eight USB setup bytes: request type 0x41 (vendor request to an interface, host
    // to device), request 0x24, value 0, index 2 and length 8, the 16-bit fields being
    // little-endian.
    EXPECT_EQ(controls.front().setup.bytes(),
              (std::array<std::uint8_t, 8>{0x41, 0x24, 0, 0, 2, 0, 8, 0}));
    EXPECT_EQ(controls.front().data, lengths(xu316_announced, adsp_length));
    EXPECT_EQ(controls.back().setup.bytes(),
              (std::array<std::uint8_t, 8>{0x41, 0x1A, 0, 0, 2, 0, 0, 0}));
    // The number of 0x22 status polls depends on how long the unit stays in each state, so repeats
    // are collapsed and only the order of the requests is fixed: begin, polls, restart.
    EXPECT_EQ(requests_without_repeated_polls(), (std::vector<std::uint8_t>{0x24, 0x22, 0x1A}));
    EXPECT_EQ(fw->upgrade.adsp, *images.adsp);
    EXPECT_EQ(fw->upgrade.xu316, padded_xu316(xu316_announced));

    // The unit left and came back at a new address.
    EXPECT_FALSE(unit->connected());
    const auto listed = *bus->list_devices();
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_NE(listed.front().address, old_address);
    EXPECT_EQ(bus->unit_at(listed.front().address), fw->successor);
    // Exactly two notices in this order show that the unit left the bus before its successor
    // appeared, and that it restarted only once.
    ASSERT_EQ(bus_events->size(), 2u);
    EXPECT_TRUE(std::holds_alternative<usb::DeviceDisconnected>((*bus_events)[0]));
    ASSERT_TRUE(std::holds_alternative<usb::DeviceConnected>((*bus_events)[1]));
    EXPECT_EQ(std::get<usb::DeviceConnected>((*bus_events)[1]).record.address,
              listed.front().address);
}

TEST_F(Upgrade, StatusChangesAreLoggedOncePerStateAndHalf) {
    announced();
    base::ScopedLogCapture logs;
    ASSERT_TRUE(upgrade());
    // The unit can answer several polls with the same state, so counting the messages shows that
    // only a change of state or half is logged.
    const auto changes = logs.with_message("firmware upgrade status changed");
    // Preparing, ReadyForData, Receiving, Committing for each half, then Committed.
    ASSERT_EQ(changes.size(), 9u);
    const auto& first = changes.front();
    EXPECT_EQ(first.target, "dsp_device::capability::firmware::v2");
    EXPECT_EQ(base::field_text(*first.find("state")), "Preparing");
    EXPECT_EQ(base::field_text(*first.find("half")), "Adsp");
    EXPECT_EQ(base::field_text(*first.find("kind")), "Upgrade");
    EXPECT_EQ(base::field_text(*first.find("attempt")), std::to_string(attempt()));
    EXPECT_EQ(base::field_text(*first.find("reason")), "0");
    EXPECT_EQ(base::field_text(*changes.back().find("state")), "Committed");
}

TEST_F(Upgrade, AnUpgradeWithoutAdspImageStreamsOnlyTheXu316Half) {
    announced();
    images.adsp = base::Bytes{}; // an empty ADSP image does not count
    auto result = upgrade();
    ASSERT_TRUE(result) << result.error().to_string();
    // A present but empty image is announced with length 0, as if it were absent. The XU316 image
    // is still padded to 512 here, not to 4096.
    EXPECT_EQ(unit->traffic().controls().front().data, lengths(xu316_announced, 0));
    EXPECT_TRUE(fw->upgrade.adsp.empty());
    EXPECT_EQ(fw->upgrade.xu316, padded_xu316(xu316_announced));
}

TEST_F(Upgrade, ARefusedAnnouncementIsExplainedByTheStatus) {
    announced();
    // With this set the unit stalls the begin request and its status then gives reason 11, which
    // must reach the caller in place of the plain refusal.
    fw->upgrade.rebase_pending = true;
    {
        base::ScopedLogCapture logs;
        auto result = upgrade();
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error(), DeviceError(DeviceError::UpgradeFailed{11}));
        const auto logged =
            logs.with_message("the device refused the upgrade: a recovery image update is pending");
        ASSERT_EQ(logged.size(), 1u);
        EXPECT_EQ(logged[0].level, base::Level::Error);
        EXPECT_EQ(base::field_text(*logged[0].find("reason")),
                  "an upgrade was refused because a recovery-image update is pending; retry "
                  "that first");
        // One status read follows the refused announcement, and nothing after it. No phase is
        // published either, because Announced is reported only once the unit has accepted.
        EXPECT_EQ(requests(), (std::vector<std::uint8_t>{0x24, 0x22}));
        EXPECT_TRUE(phases.empty());
    }

    open();
    announced();
    // This refusal leaves no failure in the status to explain it, so the caller gets
    // UpgradeRefused.
    fw->upgrade.refuse_begin = true;
    auto refused = upgrade();
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), DeviceError(DeviceError::UpgradeRefused{}));

    // A status that cannot be read leaves the plain refusal, with a warning.
    open();
    announced();
    fw->upgrade.refuse_begin = true;
    unit->add_fault(emulator::on_request(0x22, emulator::fault::Stall{}));
    base::ScopedLogCapture logs;
    refused = upgrade();
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), DeviceError(DeviceError::UpgradeRefused{}));
    const auto warned = logs.with_message("could not read why the device refused the upgrade");
    ASSERT_EQ(warned.size(), 1u);
    EXPECT_EQ(base::field_text(*warned[0].find("error")), "device stalled the request");

    // Any other failure of the announcement is the transfer's own.
    open();
    announced();
    // A time-out does not say that the unit refused, so it must not turn into UpgradeRefused.
    unit->add_fault(emulator::on_request(0x24, emulator::fault::Timeout{}));
    auto timed_out = upgrade();
    ASSERT_FALSE(timed_out);
    EXPECT_TRUE(timed_out.error().get_if<DeviceError::Transport>()->is_timed_out());
}

TEST_F(Upgrade, AHalfTheTransferHasNoImageForOrAnEarlyCommitIsADecodeFailure) {
    announced();
    // Without an ADSP image the announcement covers the XU316 half only, so a request for the ADSP
    // half cannot be met and must end the upgrade before any bulk transfer.
    images.adsp.reset();
    fw->upgrade.scripted.push_back(scripted(UpgradeState::ReadyForData, ImageHalf::Adsp));
    auto result = upgrade();
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().to_string(),
              "could not decode device response: the device asked for the Adsp half, which this "
              "transfer has no image for");
    EXPECT_TRUE(unit->traffic().bulk_out_lengths().empty());

    // Neither of these names a half that can be streamed. They must fail with an error too, rather
    // than fall back to one of the images.
    for (auto half : {ImageHalf::None, ImageHalf::Factory}) {
        open();
        announced();
        fw->upgrade.scripted.push_back(scripted(UpgradeState::ReadyForData, half));
        result = upgrade();
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error(), DeviceError(DeviceError::Decode{fmt::format(
                                      "the device asked for the {} half, which this transfer has "
                                      "no image for",
                                      dsp_protocol::to_string(half))}));
    }

    open();
    announced();
    // A commit reported before any half was streamed cannot be this upgrade's success. Accepting
    // it would restart the unit with no image written, which the absence of 0x1A rules out.
    fw->upgrade.scripted.push_back(scripted(UpgradeState::Committed));
    result = upgrade();
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(),
              DeviceError(DeviceError::Decode{"the device reported the upgrade committed before "
                                              "receiving every half it was announced with"}));
    EXPECT_EQ(count_requests(0x1A), 0);
}

TEST_F(Upgrade, StatusesOfAnotherAttemptNeverCompleteNorFailTheUpgrade) {
    announced();
    // The first status names the attempt; every later one is another's,
    // among them a failure and a commit.
    fw->upgrade.foreign_attempt_from_poll = 1;
    // The sum is cut to eight bits like the attempt in the status, so it differs from the unit's
    // own attempt even when the addition wraps.
    const auto foreign = static_cast<std::uint8_t>(attempt() + 7);
    fw->upgrade.scripted = {scripted(UpgradeState::Preparing, ImageHalf::Adsp),
                            scripted(UpgradeState::Failed, ImageHalf::Adsp, 3, foreign),
                            scripted(UpgradeState::Committed, ImageHalf::None, 0, foreign)};
    auto result = upgrade();
    ASSERT_FALSE(result);
    // Ignored statuses do not count as progress, so the wait runs into its limit. The foreign
    // failure does not surface as UpgradeFailed with reason 3.
    EXPECT_EQ(result.error(), DeviceError(DeviceError::UpgradeTimedOut{}));
    EXPECT_TRUE(unit->traffic().bulk_out_lengths().empty());
    EXPECT_EQ(phases,
              (std::vector<UpgradePhase>{phase::Announced{}, phase::Preparing{ImageHalf::Adsp}}));
    EXPECT_EQ(count_requests(0x1A), 0);
}

TEST_F(Upgrade, ThreeFailedPollsInARowAreToleratedAndTheFourthEndsTheUpgrade) {
    announced();
    // Polls are numbered from 1. Polls 1 to 3 fail, poll 4 succeeds and resets the count, and
    // polls 5 to 7 fail again, so six failures pass although a total limit of three would have
    // ended the upgrade.
    for (std::size_t n : {1, 2, 3, 5, 6, 7}) // a good poll between resets the count
        unit->add_fault(emulator::on_nth_request(0x22, n, emulator::fault::Stall{}));
    {
        base::ScopedLogCapture logs;
        auto result = upgrade();
        ASSERT_TRUE(result) << result.error().to_string();
        const auto warned = logs.with_message("firmware upgrade status poll failed; polling again");
        ASSERT_EQ(warned.size(), 6u);
        EXPECT_EQ(warned[0].level, base::Level::Warn);
        EXPECT_EQ(warned[0].target, "dsp_device::capability::firmware::v2");
        EXPECT_EQ(base::field_text(*warned[0].find("error")), "device stalled the request");
        std::vector<std::string> counts;
        for (const auto& w : warned)
            counts.push_back(base::field_text(*w.find("consecutive_errors")));
        EXPECT_EQ(counts, (std::vector<std::string>{"1", "2", "3", "1", "2", "3"}));
    }

    open();
    announced();
    // Four failures in a row after two good polls. The fourth ends the upgrade with its own
    // transport error, hence exactly 2 + 4 = 6 status requests.
    for (std::size_t n : {3, 4, 5, 6})
        unit->add_fault(emulator::on_nth_request(0x22, n, emulator::fault::Timeout{}));
    auto result = upgrade();
    ASSERT_FALSE(result);
    EXPECT_TRUE(result.error().get_if<DeviceError::Transport>()->is_timed_out());
    EXPECT_EQ(count_requests(0x22), 6);
}

TEST_F(Upgrade, TheUnitMayStay30sReceivingOrCommittingAnd120sOtherwise) {
    struct Case {
        UpgradeState stuck;
        std::size_t polls; // polls answered in that state before the time-out
    };
    // Polls are 100 ms apart and the first comes at once, so a limit of 30 s allows 300 + 1 = 301
    // polls and one of 120 s allows 1200 + 1 = 1201.
    for (const auto& c : {Case{UpgradeState::Receiving, 301}, Case{UpgradeState::Committing, 301},
                          Case{UpgradeState::Preparing, 1201},
                          // The first ReadyForData ends one wait; the next wait starts its
                          // own count.
                          Case{UpgradeState::ReadyForData, 1 + 1201}}) {
        open();
        announced();
        fw->upgrade.stuck_in = c.stuck;
        auto result = upgrade();
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error(), DeviceError(DeviceError::UpgradeTimedOut{}))
            << dsp_protocol::to_string(c.stuck);
        // Stuck in ReadyForData, the half asked for was streamed once and is
        // never asked for again.
        EXPECT_EQ(polls_in(c.stuck), c.polls) << dsp_protocol::to_string(c.stuck);
    }
    // These look at the unit of the last case, stuck in ReadyForData: the ADSP half arrived whole,
    // and the XU316 half was never sent because it was never asked for.
    EXPECT_EQ(fw->upgrade.adsp, *images.adsp);
    EXPECT_TRUE(fw->upgrade.xu316.empty());
}

TEST_F(Upgrade, TheLimitsCountTheTimeInOneStateForOneHalf) {
    announced();
    // 100 s of preparing the ADSP half, then the XU316 half, then the ADSP
    // half again: 300 s in Preparing, but never 120 s for one half.
    for (auto half : {ImageHalf::Adsp, ImageHalf::Xu316, ImageHalf::Adsp})
        for (int i = 0; i < 1000; ++i)
            fw->upgrade.scripted.push_back(scripted(UpgradeState::Preparing, half));
    auto [result, took] = timed(
        upgrade_firmware(device, base::watch::channel<ProgressValue>(std::nullopt).sender, images));
    ASSERT_TRUE(result) << result.error().to_string();
    EXPECT_GT(took, 300s);
}

TEST_F(Upgrade, AStalledPieceEndsTheStreamWithinItsTimeOutAndAFailedRestartIsReported) {
    announced();
    // With one poll per state the number of transfers before the first image piece is fixed, which
    // the fault's position below depends on.
    fw->upgrade.polls_per_step = 1;
    // 0x24, a Preparing poll, a pause, the ReadyForData poll, then the first
    // bulk transfer of the ADSP half, which never completes.
    unit->add_fault(emulator::at_transfer(4, emulator::fault::Timeout{}));
    auto [result, took] = timed(
        upgrade_firmware(device, base::watch::channel<ProgressValue>(std::nullopt).sender, images));
    ASSERT_FALSE(result);
    EXPECT_TRUE(result.error().get_if<DeviceError::Transport>()->is_timed_out());
    // The total is one 100 ms pause between polls plus the 15 s limit of a single piece. The last
    // traffic entry is that piece, so neither a retry nor another poll follows it.
    EXPECT_EQ(took, 15s + 100ms);
    EXPECT_EQ(unit->traffic().entries().back().kind, emulator::TrafficKind::BulkOut);

    // The unit committed, but the restart request failed: the transfer's error.
    open();
    announced();
    unit->add_fault(emulator::on_request(0x1A, emulator::fault::Stall{}));
    result = upgrade();
    ASSERT_FALSE(result);
    EXPECT_TRUE(result.error().get_if<DeviceError::Transport>()->is_stalled());
    // Committed is published before the restart is requested, so a progress receiver can see
    // Committed although the call returns an error.
    EXPECT_EQ(phases.back(), UpgradePhase(phase::Committed{}));
}

TEST_F(Upgrade, ThePreparedProcedureIgnoresStatusesOfAnotherAttempt) {
    // Only upgrade_status is set, which selects the prepared procedure. It begins with 0x06 and
    // polls for readiness, but does not use the 0x24 announcement.
    device.capabilities.upgrade_status = true;
    const auto foreign = static_cast<std::uint8_t>(attempt() + 9);
    // Both foreign statuses would change the outcome if believed: the failure would end the
    // upgrade, and the ReadyForData would release the images too early.
    fw->upgrade.scripted = {scripted(UpgradeState::Preparing),
                            scripted(UpgradeState::Failed, ImageHalf::None, 3, foreign),
                            scripted(UpgradeState::ReadyForData, ImageHalf::None, 0, foreign)};
    auto result = upgrade();
    ASSERT_TRUE(result) << result.error().to_string();
    // The images went out only after the unit's own ReadyForData.
    const auto entries = unit->traffic().entries();
    const auto first_bulk = std::find_if(entries.begin(), entries.end(), [](const auto& e) {
        return e.kind == emulator::TrafficKind::BulkOut;
    });
    ASSERT_NE(first_bulk, entries.end());
    // The entry just before the first bulk transfer is the status poll that released the images;
    // byte 6 of its reply is the attempt number. A begin request precedes any bulk transfer, so
    // std::prev has an entry to step back to.
    EXPECT_EQ(std::prev(first_bulk)->data[6], attempt());
}

TEST_F(Upgrade, AUnitBelowHighSpeedOrWithoutTheCombinedPathGetsNothing) {
    // The speed check comes before any traffic, and it applies even to a unit that takes announced
    // upgrades.
    open({1, 9}, usb::UsbSpeed::Full);
    announced();
    auto result = upgrade();
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), DeviceError(DeviceError::ReducedUsbSpeed{}));
    EXPECT_EQ(unit->traffic().transfer_count(), 0u);

    // An unreported speed goes on.
    open({1, 9}, std::nullopt);
    announced();
    EXPECT_TRUE(upgrade());

    // The ADSP image is present, and firmware 1.0 has no way to take both images. The call fails
    // before the first transfer instead of sending the XU316 image alone.
    open({1, 0});
    result = upgrade();
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), DeviceError(DeviceError::NoCombinedUpgrade{}));
    EXPECT_EQ(unit->traffic().transfer_count(), 0u);

    open({1, 0});
    device.capabilities.upgrade_status = true; // prepared, but no combined path
    result = upgrade();
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), DeviceError(DeviceError::NoCombinedUpgrade{}));
    EXPECT_EQ(unit->traffic().transfer_count(), 0u);
}

TEST_F(Upgrade, ThePreparedProcedureWaitsForTheUnitBeforeAndAfterTheImages) {
    device.capabilities.upgrade_status = true;
    base::ScopedLogCapture logs;
    auto result = upgrade();
    ASSERT_TRUE(result) << result.error().to_string();
    EXPECT_EQ(*result, RestartKind::SelfResetting);
    // Phases belong to the announced procedure; this one leaves the progress channel without any.
    EXPECT_TRUE(phases.empty());
    EXPECT_EQ(requests_without_repeated_polls(), (std::vector<std::uint8_t>{0x06, 0x22, 0x1A}));
    const auto controls = unit->traffic().controls();
    EXPECT_EQ(controls.front().data, lengths(xu316_announced, adsp_length));

    // The images follow the status that reported the unit ready, XU316 first.
    const auto entries = unit->traffic().entries();
    const auto first_bulk = std::find_if(entries.begin(), entries.end(), [](const auto& e) {
        return e.kind == emulator::TrafficKind::BulkOut;
    });
    ASSERT_NE(first_bulk, entries.end());
    EXPECT_EQ(std::prev(first_bulk)->data[0],
              static_cast<std::uint8_t>(UpgradeState::ReadyForData));
    EXPECT_EQ(fw->upgrade.xu316, padded_xu316(xu316_announced));
    EXPECT_EQ(fw->upgrade.adsp, *images.adsp);
    // Searching from the back finds the final poll. It must have reported Committed, because the
    // restart request may only follow that state.
    const auto last_poll = std::find_if(entries.rbegin(), entries.rend(), [](const auto& e) {
        return e.kind == emulator::TrafficKind::Control && e.setup.request == 0x22;
    });
    EXPECT_EQ(last_poll->data[0], static_cast<std::uint8_t>(UpgradeState::Committed));

    const auto changes = logs.with_message("firmware upgrade status changed");
    ASSERT_FALSE(changes.empty());
    // The prepared procedure logs under the target without the v2 suffix and gives no half, since
    // its statuses cover both images together.
    EXPECT_EQ(changes[0].target, "dsp_device::capability::firmware");
    EXPECT_EQ(changes[0].find("half"), nullptr);
    EXPECT_EQ(base::field_text(*changes[0].find("state")), "Preparing");

    // Without an ADSP image the begin is the sector count.
    open();
    device.capabilities.upgrade_status = true;
    images.adsp.reset();
    result = upgrade();
    ASSERT_TRUE(result) << result.error().to_string();
    // The sector count travels in the setup value and there is no data stage: 200704 / 4096 = 49.
    // The image is therefore padded to whole 4096-byte sectors, unlike the 512-byte padding used
    // when lengths are sent.
    EXPECT_EQ(unit->traffic().controls().front().setup.bytes(),
              (std::array<std::uint8_t, 8>{0x41, 0x05, 49, 0, 2, 0, 0, 0}));
    EXPECT_EQ(fw->upgrade.xu316, padded_xu316(xu316_sectors));
}

TEST_F(Upgrade, ThePreparedProcedureFailsOnTheUnitsWordAndOnItsLimits) {
    device.capabilities.upgrade_status = true;
    fw->upgrade.fail_reason = 4;
    // The failure comes after the images have gone out. The unit's reason is passed on, and no
    // restart is requested.
    fw->upgrade.fail_at = UpgradeState::Committing;
    auto result = upgrade();
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), DeviceError(DeviceError::UpgradeFailed{4}));
    EXPECT_EQ(count_requests(0x1A), 0);

    // Ready for data within 120 s, committed within 30 s of the images; a
    // failed read is not retried.
    struct Case {
        UpgradeState stuck;
        std::size_t polls;
    };
    // The limits are again 120 s and 30 s at one poll per 100 ms, giving 1201 and 301 polls.
    for (const auto& c :
         {Case{UpgradeState::Preparing, 1201}, Case{UpgradeState::Receiving, 301}}) {
        open();
        device.capabilities.upgrade_status = true;
        fw->upgrade.stuck_in = c.stuck;
        result = upgrade();
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error(), DeviceError(DeviceError::UpgradeTimedOut{}));
        EXPECT_EQ(polls_in(c.stuck), c.polls);
    }

    open();
    device.capabilities.upgrade_status = true;
    // The second poll fails and the request list ends there. The announced procedure would have
    // gone on polling after this same single stall.
    unit->add_fault(emulator::on_nth_request(0x22, 2, emulator::fault::Stall{}));
    result = upgrade();
    ASSERT_FALSE(result);
    EXPECT_TRUE(result.error().get_if<DeviceError::Transport>()->is_stalled());
    EXPECT_EQ(requests(), (std::vector<std::uint8_t>{0x06, 0x22, 0x22}));
}

TEST_F(Upgrade, TheLegacyProcedureRestartsAfterAPauseWhereTheFirmwareCan) {
    // Firmware 1.6 with no capability flag set has no status to poll, so the procedure relies on a
    // fixed pause in place of a commit report.
    open({1, 6});
    images.adsp.reset();
    // Sets the version that the emulated unit runs once it has restarted.
    fw->upgrade.installs = dsp_protocol::FwVersion{1, 9};
    auto [result, took] = timed(
        upgrade_firmware(device, base::watch::channel<ProgressValue>(std::nullopt).sender, images));
    ASSERT_TRUE(result) << result.error().to_string();
    EXPECT_EQ(*result, RestartKind::SelfResetting);
    // The whole duration is the pause between the last image byte and the restart request. The
    // exact comparison works only while the transfers themselves take no time on the test's clock.
    EXPECT_EQ(took, 2s);
    const auto controls = unit->traffic().controls();
    ASSERT_EQ(controls.size(), 2u);
    EXPECT_EQ(controls[0].setup.bytes(),
              (std::array<std::uint8_t, 8>{0x41, 0x05, 49, 0, 2, 0, 0, 0}));
    EXPECT_EQ(controls[1].setup.request, 0x1A);
    EXPECT_EQ(fw->upgrade.xu316, padded_xu316(xu316_sectors));

    // The unit comes back running the new firmware.
    const auto listed = *bus->list_devices();
    ASSERT_EQ(listed.size(), 1u);
    // The USB device release encodes version 1.9 as 0x0190, so the new firmware can be told from
    // the listing without opening the unit.
    EXPECT_EQ(listed.front().device_release, 0x0190);
    ASSERT_TRUE(fw->successor);
    EXPECT_EQ(fw->successor->personality().firmware, (dsp_protocol::FwVersion{1, 9}));

    // Firmware without the restart request needs a power cycle.
    open({1, 4});
    images.adsp.reset();
    auto [plain, plain_took] = timed(
        upgrade_firmware(device, base::watch::channel<ProgressValue>(std::nullopt).sender, images));
    ASSERT_TRUE(plain) << plain.error().to_string();
    EXPECT_EQ(*plain, RestartKind::NeedsPowerCycle);
    // No restart request follows, so there is no pause either. The unit stays connected, and the
    // caller learns from NeedsPowerCycle that the user has to act.
    EXPECT_EQ(plain_took, 0s);
    EXPECT_EQ(requests(), (std::vector<std::uint8_t>{0x05}));
    EXPECT_TRUE(unit->connected());
}

TEST_F(Upgrade, TheCombinedProcedureSendsBothImagesAfterOneBegin) {
    open({1, 6});
    auto [result, took] = timed(
        upgrade_firmware(device, base::watch::channel<ProgressValue>(std::nullopt).sender, images));
    ASSERT_TRUE(result) << result.error().to_string();
    EXPECT_EQ(*result, RestartKind::SelfResetting);
    EXPECT_EQ(took, 2s);
    // One 0x06 request covers both images, and no 0x22 poll appears between it and the restart.
    EXPECT_EQ(requests(), (std::vector<std::uint8_t>{0x06, 0x1A}));
    EXPECT_EQ(unit->traffic().controls()[0].data, lengths(xu316_announced, adsp_length));
    EXPECT_EQ(fw->upgrade.xu316, padded_xu316(xu316_announced));
    EXPECT_EQ(fw->upgrade.adsp, *images.adsp);

    open({1, 4});
    result = run(
        upgrade_firmware(device, base::watch::channel<ProgressValue>(std::nullopt).sender, images));
    ASSERT_TRUE(result) << result.error().to_string();
    EXPECT_EQ(*result, RestartKind::NeedsPowerCycle);
    // Firmware 1.4 takes the combined begin but not the restart request, so the images go out and
    // the power cycle is left to the user.
    EXPECT_EQ(requests(), (std::vector<std::uint8_t>{0x06}));

    // A stalled begin leaves the unit unchanged; a failed image is the transfer's.
    open({1, 6});
    fw->upgrade.refuse_begin = true;
    result = run(
        upgrade_firmware(device, base::watch::channel<ProgressValue>(std::nullopt).sender, images));
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), DeviceError(DeviceError::UpgradeRefused{}));
    EXPECT_TRUE(unit->traffic().bulk_out_lengths().empty());

    open({1, 6});
    // The begin request is transfer 1, so this stalls the first piece of the first image. After
    // that failure the unit must not be asked to restart, or it could restart with an incomplete
    // image.
    unit->add_fault(emulator::at_transfer(2, emulator::fault::Stall{}));
    result = run(
        upgrade_firmware(device, base::watch::channel<ProgressValue>(std::nullopt).sender, images));
    ASSERT_FALSE(result);
    EXPECT_TRUE(result.error().get_if<DeviceError::Transport>()->is_stalled());
    EXPECT_EQ(requests(), (std::vector<std::uint8_t>{0x06}));
}

TEST_F(Upgrade, AStatusReplyThatDoesNotDecodeIsADecodeFailure) {
    device.capabilities.upgrade_status = true;
    // The reply must have exactly eight bytes. One byte less gives a decode error that names both
    // lengths, not a status with a missing field.
    unit->add_fault(emulator::on_request(0x22, emulator::fault::ShortReply{7}));
    auto status = run(read_upgrade_status(device));
    ASSERT_FALSE(status);
    EXPECT_EQ(status.error().to_string(),
              "could not decode device response: "
              "UsbGetFirmwareUpgradeStatus reply is 7 bytes, expected 8");
    // Request type 0xC1 is the device-to-host counterpart of 0x41, and the length field asks for
    // the eight bytes that the decoder expects.
    EXPECT_EQ(unit->traffic().controls()[0].setup.bytes(),
              (std::array<std::uint8_t, 8>{0xC1, 0x22, 0, 0, 2, 0, 8, 0}));

    open();
    fw->upgrade.active = true;
    // State, half and attempt all have values other than their defaults, so a field decoded from
    // the wrong byte would show.
    fw->upgrade.scripted.push_back(scripted(UpgradeState::Committing, ImageHalf::Xu316, 0, 5));
    status = run(read_upgrade_status(device));
    ASSERT_TRUE(status) << status.error().to_string();
    EXPECT_EQ(status->state, UpgradeState::Committing);
    EXPECT_EQ(status->half, ImageHalf::Xu316);
    EXPECT_EQ(status->attempt, 5);
}

TEST(PadImage, ExtendsWithZerosToTheNextMultipleOfTheBlock) {
    struct Case {
        std::size_t length, block, padded;
    };
    // A length that is already a multiple stays as it is (4096 at 4096), and an empty image stays
    // empty instead of growing to one block. For 92224 at 512 the result is 181 * 512 = 92672.
    for (const auto& c :
         {Case{200000, 512, 200192}, Case{200000, 4096, 200704}, Case{92224, 512, 92672},
          Case{4096, 4096, 4096}, Case{1, 512, 512}, Case{0, 512, 0}, Case{0, 4096, 0}}) {
        base::Bytes bytes(c.length, 0xA5);
        const auto padded = pad_image(bytes, c.block);
        ASSERT_EQ(padded.size(), c.padded) << c.length << " / " << c.block;
        EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), padded.begin()));
        EXPECT_TRUE(std::all_of(padded.begin() + static_cast<std::ptrdiff_t>(c.length),
                                padded.end(), [](std::uint8_t b) { return b == 0; }));
    }
}

} // namespace
} // namespace dsp_device::ops_test

namespace dsp_device::ops_test {
namespace {

using namespace capability::firmware;

using UpgradeRestart = UpgradeFixture;

// Shows that written firmware starts running only when the unit restarts. Firmware 1.4 does not
// restart by itself, so the test sends the reset request and then looks for the successor on the
// bus.
TEST_F(UpgradeRestart, APowerCycleOrRestartRequestBringsUpTheWrittenFirmwareAtANewAddress) {
    open({1, 4});
    fw->upgrade.installs = dsp_protocol::FwVersion{1, 9};
    // Makes a reset take the unit off the bus and bring up a successor; the expectations on the
    // listing after reset_device depend on it.
    fw->reset_re_enumerates = true;
    const auto old_address = bus->list_devices()->front().address;
    UpgradeImages images{image(100000, 4), std::nullopt};
    auto upgraded = run(
        upgrade_firmware(device, base::watch::channel<ProgressValue>(std::nullopt).sender, images));
    ASSERT_TRUE(upgraded) << upgraded.error().to_string();
    EXPECT_EQ(*upgraded, RestartKind::NeedsPowerCycle);
    // The image has been written, but the old unit is still attached until the reset.
    EXPECT_TRUE(unit->connected());

    ASSERT_TRUE(run(capability::reset_device(device)));
    EXPECT_FALSE(unit->connected());
    const auto listed = *bus->list_devices();
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_NE(listed.front().address, old_address);
    EXPECT_EQ(listed.front().device_release, 0x0190);
    // The address and the release have both changed, so the serial number is what identifies the
    // successor as the same unit.
    EXPECT_EQ(listed.front().serial_number, unit->identity().serial_number);
    // Talking to the old handle finds the unit gone.
    auto gone = run(read_upgrade_status(device));
    ASSERT_FALSE(gone);
    EXPECT_TRUE(gone.error().get_if<device::DeviceError::Transport>()->is_disconnected());

    // A restart without a finished upgrade comes back on the same firmware.
    open({1, 6});
    // The unit opened above is a new one, so the setting has to be made again. No image is written
    // this time, and the successor must keep version 1.6.
    fw->reset_re_enumerates = true;
    ASSERT_TRUE(run(capability::reset_device(device)));
    ASSERT_TRUE(fw->successor);
    EXPECT_EQ(fw->successor->personality().firmware, (dsp_protocol::FwVersion{1, 6}));
    EXPECT_EQ(bus->unit_at(bus->list_devices()->front().address), fw->successor);
}

} // namespace
} // namespace dsp_device::ops_test
