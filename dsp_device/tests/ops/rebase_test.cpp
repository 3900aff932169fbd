/*
 * Checks replacing a unit's factory image through rebase_firmware. The host announces the image
 * with request 0x23, polls the status with 0x22 and streams the image once the unit asks for the
 * factory half; the update ends on a commit, a failure or a lack of progress. Progress arrives as
 * phases, which the tests compare with an expected sequence, while fw->upgrade steers the unit's
 * side. After open(), prepare() must run again, since open() replaces the unit, its firmware state
 * and the device record.
 */
#include "base/log_capture.h"
#include "dsp_device/capability/firmware/rebase.h"
#include "dsp_device/emulator/fault.h"
#include "upgrade_fixture.h"

namespace dsp_device::ops_test {
namespace {

using namespace capability::firmware;
using device::DeviceError;
using dsp_protocol::ImageHalf;
using dsp_protocol::UpgradeState;

constexpr std::uint32_t first_user_sector = 0x33000;
// The image is shorter than the first user sector's offset, 0x33000, so the unit does not find it
// too large.
constexpr std::size_t container_length = 0x32000; // 204,800 bytes
constexpr std::uint32_t loader_crc = 0x1234ABCD;

// Builds the expected streaming progress: 0 first, then a step for every 32,768 bytes, with the
// last one cut to the total. For 204,800 bytes that is 0, 32768, 65536 and so on to 196608, then
// 204800: eight entries.
std::vector<UpgradePhase> streaming_factory(std::uint32_t total) {
    std::vector<UpgradePhase> out{phase::Streaming{ImageHalf::Factory, 0, total}};
    for (std::uint32_t sent = 0; sent < total;) {
        sent = std::min<std::uint32_t>(sent + 32768, total);
        out.push_back(phase::Streaming{ImageHalf::Factory, sent, total});
    }
    return out;
}

class Rebase : public UpgradeFixture {
protected:
    // The base SetUp has to run first, because prepare() writes to unit, fw and device.
    void SetUp() override {
        UpgradeFixture::SetUp();
        prepare();
    }
    // A unit that takes the rebase and reports the image's first user sector.
    void prepare() {
        bytes = image(container_length, 9);
        device.capabilities.upgrade_status = true;
        device.capabilities.rebase = true;
        // The image's first user sector is checked against this fingerprint before anything is
        // sent, so both use the same constant here.
        device.factory_fingerprint =
            dsp_protocol::FactoryFingerprint{0x3C800, 0x9B7A01E3, first_user_sector};
        unit->state().summary.factory_first_user_sector = first_user_sector;
        fw->upgrade.loader_crc = loader_crc;
    }
    // Takes bytes as they are at the time of the call, so a test makes its changes first. The
    // image's sector and CRC are fixed here; a test that wants a loader mismatch changes the
    // unit's CRC instead.
    base::Result<void, DeviceError> rebase() {
        const RebaseImage image{bytes, first_user_sector, loader_crc};
        return with_progress([&](ProgressSender progress) {
            return rebase_firmware(device, image, std::move(progress));
        });
    }

    base::Bytes bytes;
};

TEST_F(Rebase, TheFactoryImageIsStreamedWhenAskedForAndTheUnitCommitsIt) {
    base::ScopedLogCapture logs;
    auto result = rebase();
    ASSERT_TRUE(result) << result.error().to_string();

    const auto controls = unit->traffic().controls();
    ASSERT_FALSE(controls.empty());
    EXPECT_EQ(controls.front().setup.bytes(),
              (std::array<std::uint8_t, 8>{0x41, 0x23, 0, 0, 2, 0, 12, 0}));
    // Three little-endian 32-bit values: the length 0x00032000, the first user sector 0x00033000
    // and the loader CRC 0x1234ABCD, sent as CD AB 34 12.
    EXPECT_EQ(controls.front().data, (base::Bytes{0x00, 0x20, 0x03, 0x00, 0x00, 0x30, 0x03, 0x00,
                                                  0xCD, 0xAB, 0x34, 0x12}));
    // No restart request follows.
    EXPECT_EQ(requests_without_repeated_polls(), (std::vector<std::uint8_t>{0x23, 0x22}));
    EXPECT_EQ(fw->upgrade.factory, bytes);
    EXPECT_TRUE(unit->connected());

    std::vector<UpgradePhase> expected{phase::Announced{}, phase::Preparing{ImageHalf::Factory}};
    for (auto p : streaming_factory(container_length))
        expected.push_back(p);
    expected.push_back(phase::Committing{ImageHalf::Factory});
    expected.push_back(phase::Committed{});
    EXPECT_EQ(phases, expected);

    const auto changes = logs.with_message("firmware upgrade status changed");
    ASSERT_FALSE(changes.empty());
    EXPECT_EQ(base::field_text(*changes[0].find("kind")), "Rebase");
    EXPECT_EQ(base::field_text(*changes[0].find("half")), "Factory");
}

TEST_F(Rebase, RefusalsComeInTheirOrderAndSendNothing) {
    struct Case {
        const char* what;
        bool rebase;
        std::size_t length;
        std::optional<std::uint32_t> unit_sector; // none: no fingerprint
        usb::UsbSpeed speed;
        DeviceError expected;
    };
    // A case also carries the faults of the checks that come later, so its error shows the order:
    // capability, size, sector, link speed. The first case fails all four and reports just the
    // missing capability.
    const std::vector<Case> cases{
        {"no rebase, also at full speed", false, 204801, std::nullopt, usb::UsbSpeed::Full,
         DeviceError(DeviceError::RecoveryImageRefused{})},
        {"partial sector", true, 204801, std::nullopt, usb::UsbSpeed::Full,
         DeviceError(DeviceError::RecoveryImageSize{204801})},
        {"empty", true, 0, std::nullopt, usb::UsbSpeed::Full,
         DeviceError(DeviceError::RecoveryImageSize{0})},
        {"no fingerprint", true, container_length, std::nullopt, usb::UsbSpeed::Full,
         DeviceError(DeviceError::RecoveryImageSectorMismatch{first_user_sector, std::nullopt})},
        {"another sector", true, container_length, 0x34000, usb::UsbSpeed::Full,
         DeviceError(DeviceError::RecoveryImageSectorMismatch{first_user_sector, 0x34000})},
        {"full speed", true, container_length, first_user_sector, usb::UsbSpeed::Full,
         DeviceError(DeviceError::ReducedUsbSpeed{})},
    };
    for (const auto& c : cases) {
        device.capabilities.rebase = c.rebase;
        bytes.assign(c.length, 0x5A);
        // Drops the fingerprint left by prepare() or an earlier case; otherwise "no fingerprint"
        // would still find a matching sector.
        device.factory_fingerprint.reset();
        if (c.unit_sector)
            device.factory_fingerprint = dsp_protocol::FactoryFingerprint{0, 0, *c.unit_sector};
        device.link_speed = c.speed;
        auto result = with_progress([&](ProgressSender progress) {
            return rebase_firmware(device, RebaseImage{bytes, first_user_sector, loader_crc},
                                   std::move(progress));
        });
        ASSERT_FALSE(result) << c.what;
        EXPECT_EQ(result.error(), c.expected) << c.what;
        EXPECT_EQ(unit->traffic().transfer_count(), 0u) << c.what;
        EXPECT_TRUE(phases.empty()) << c.what;
    }
    EXPECT_EQ(DeviceError(DeviceError::RecoveryImageSectorMismatch{first_user_sector, std::nullopt})
                  .to_string(),
              "the recovery image is for a unit whose first user sector is 0x33000, but this unit "
              "reports none; nothing was changed");
}

TEST_F(Rebase, TheUnitsFailureCodesEndTheUpdate) {
    struct Case {
        const char* what;
        std::uint8_t code;
    };
    for (const auto& c :
         {Case{"slot not valid", 9}, Case{"loader mismatch", 8}, Case{"image too large", 10}}) {
        open();
        prepare();
        // The faults go in after prepare(), which would put loader_crc and bytes back to values
        // the unit accepts.
        if (c.code == 9)
            fw->upgrade.upgrade_slot_valid = false;
        if (c.code == 8)
            fw->upgrade.loader_crc = loader_crc ^ 1;
        if (c.code == 10) {
            // The image is whole sectors but reaches past the first user sector.
            bytes.assign(0x34000, 0x11);
        }
        auto result = rebase();
        ASSERT_FALSE(result) << c.what;
        EXPECT_EQ(result.error(), DeviceError(DeviceError::RecoveryImageFailed{c.code})) << c.what;
        // The unit reports these failures in answer to the announcement, before it asks for data,
        // so Failed follows Announced directly.
        EXPECT_EQ(phases, (std::vector<UpgradePhase>{phase::Announced{}, phase::Failed{c.code}}))
            << c.what;
        EXPECT_TRUE(unit->traffic().bulk_out_lengths().empty()) << c.what;
    }

    // A failure while committing, after the image went out.
    open();
    prepare();
    fw->upgrade.fail_reason = 4;
    fw->upgrade.fail_at = UpgradeState::Committing;
    auto result = rebase();
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), DeviceError(DeviceError::RecoveryImageFailed{4}));
    // The unit had already taken the whole image when it failed, so its factory contents match
    // even though the update reports code 4.
    EXPECT_EQ(fw->upgrade.factory, bytes);
}

TEST_F(Rebase, AStalledStartIsARefusalAndOtherFailuresAreTheTransfers) {
    fw->upgrade.refuse_begin = true;
    auto result = rebase();
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), DeviceError(DeviceError::RecoveryImageRefused{}));
    // Announced is reported once the unit has accepted request 0x23, so a stalled start leaves no
    // phases at all.
    EXPECT_TRUE(phases.empty());

    open();
    prepare();
    unit->add_fault(emulator::on_request(0x23, emulator::fault::Disconnect{}));
    result = rebase();
    ASSERT_FALSE(result);
    EXPECT_NE(result.error().get_if<DeviceError::Transport>(), nullptr);
}

TEST_F(Rebase, OnlyTheFactoryHalfIsStreamedAndOnlyAfterItWasAskedFor) {
    // A unit asking for the XU316 half.
    fw->upgrade.scripted.push_back(
        emulator::ScriptedStatus{UpgradeState::ReadyForData, ImageHalf::Xu316, 0, std::nullopt});
    auto result = rebase();
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().to_string(),
              "could not decode device response: the device asked for the Xu316 half, which this "
              "transfer has no image for");
    EXPECT_TRUE(unit->traffic().bulk_out_lengths().empty());

    // A commit before the half was asked for does not end the update.
    open();
    prepare();
    fw->upgrade.scripted.push_back(
        emulator::ScriptedStatus{UpgradeState::Committed, ImageHalf::None, 0, std::nullopt});
    result = rebase();
    ASSERT_TRUE(result) << result.error().to_string();
    EXPECT_EQ(fw->upgrade.factory, bytes);
    // The scripted commit shows up as a phase straight after Announced, yet the image is still
    // streamed, and the real commit then gives the last phase.
    EXPECT_EQ(phases[1], UpgradePhase(phase::Committed{}));
    EXPECT_EQ(phases.back(), UpgradePhase(phase::Committed{}));
}

TEST_F(Rebase, AUnitThatMakesNoProgressTimesOutAndFailedPollsAreTolerated) {
    fw->upgrade.stuck_in = UpgradeState::Committing;
    auto result = rebase();
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), DeviceError(DeviceError::RecoveryImageTimedOut{}));
    // This pins how long the update waits: 301 polls see Committing before it gives up. A change
    // to the poll limit or timing can change the number.
    EXPECT_EQ(polls_in(UpgradeState::Committing), 301u);

    open();
    prepare();
    // The first poll succeeds, the next three fail in a row, and the update still completes.
    for (std::size_t n : {2, 3, 4})
        unit->add_fault(emulator::on_nth_request(0x22, n, emulator::fault::Stall{}));
    EXPECT_TRUE(rebase());

    open();
    prepare();
    // One more failure in a row ends the update, and the caller gets the stall itself rather than
    // RecoveryImageTimedOut.
    for (std::size_t n : {2, 3, 4, 5})
        unit->add_fault(emulator::on_nth_request(0x22, n, emulator::fault::Stall{}));
    result = rebase();
    ASSERT_FALSE(result);
    EXPECT_TRUE(result.error().get_if<DeviceError::Transport>()->is_stalled());
}

} // namespace
} // namespace dsp_device::ops_test
