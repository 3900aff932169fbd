/*
 * Runs the whole open against emulated units on a virtual clock and checks what went over the
 * wire, what the resulting Device holds and what was logged. A unit is set up first, with its
 * state, faults or identity, then plugged into the bus and opened from the record the bus returns;
 * its recorded traffic is compared afterwards. The tests separate failures that end the open
 * (identity, claim, mode query) from those of the optional questions, which leave a field empty
 * and let the open succeed. The interface stays claimed for as long as the Device lives. The last
 * tests cover the shorter summary read on an open device and the late state that copies of a
 * Device share.
 */
#include "base/async/runtime.h"
#include "base/log_capture.h"
#include "dsp_device/device/open_device.h"
#include "dsp_device/emulator/bus.h"

#include <gtest/gtest.h>

namespace dsp_device::device {
namespace {

using namespace std::chrono_literals;
using emulator::Unit;
using Packet = std::array<std::uint8_t, 8>;

// These are raw USB setup packets: request type, request, then value, index and length as
// little-endian 16-bit words. 0xC1 is a device-to-host vendor request to an interface, the index
// is 2 throughout, and the last word is the reply length asked for, here 2 bytes.
constexpr Packet mode_packet{0xC1, 0x01, 0x00, 0x00, 0x02, 0x00, 0x02, 0x00};
constexpr Packet self_reset_packet{0xC1, 0xF0, 0x00, 0x00, 0x02, 0x00, 0x10, 0x00};
// The open asks for 0x71, or 113, bytes; a later read_connect_summary on the open device asks for
// 97.
constexpr Packet summary_packet{0xC1, 0x1C, 0x00, 0x00, 0x02, 0x00, 0x71, 0x00};
constexpr Packet status_packet{0xC1, 0x22, 0x00, 0x00, 0x02, 0x00, 0x08, 0x00};

class OpenDevice : public ::testing::Test {
protected:
    // There are two layers of result: the outer one says whether the runtime finished the task,
    // the inner one is the open's own. An outer failure is recorded as a test failure, and the
    // NotRecognised returned then only gives the caller a value to go on with.
    base::Result<Device, OpenError> open(const usb::EnumerationRecord& record) {
        auto r = rt.block_on(open_device(bus, record));
        if (!r) {
            ADD_FAILURE() << base::to_string(r.error());
            return base::Err(OpenError(OpenError::NotRecognised{}));
        }
        return std::move(r).value();
    }
    // Plugging happens here, so faults, state and identity must be set on the unit before this
    // call.
    base::Result<Device, OpenError> open(const std::shared_ptr<Unit>& unit) {
        return open(bus->plug(unit));
    }

    // With a virtual clock, time-outs pass without real waiting and elapsed time can be compared
    // exactly.
    base::Runtime rt{base::virtual_clock()};
    std::shared_ptr<emulator::Bus> bus = std::make_shared<emulator::Bus>();
};

// One row of the firmware table: the version a unit reports and the setup packets its open must
// send, in order.
struct RowCase {
    dsp_protocol::FwVersion firmware;
    std::vector<Packet> packets;
};

class OpenSequence : public OpenDevice, public ::testing::WithParamInterface<RowCase> {};

// The whole packet list is compared, so an extra, missing or reordered question fails the row.
// Asking something the firmware does not support counts as a failure even when the open would
// survive it.
TEST_P(OpenSequence, SendsExactlyTheQuestionsItsCapabilitiesAllow) {
    auto unit = Unit::kestavo8(GetParam().firmware);
    auto device = open(unit);
    ASSERT_TRUE(device) << device.error().to_string();
    EXPECT_EQ(unit->traffic().setup_packets(), GetParam().packets);
    EXPECT_EQ(device->firmware, GetParam().firmware);
    EXPECT_EQ(device->capabilities.minor, GetParam().firmware.minor);
    EXPECT_EQ(device->serial_number.value, 0xEFCDAB8967452301u);
    // The claim is held by `device`, which is still in scope here.
    EXPECT_TRUE(unit->claimed());
    // The open itself fills in none of the late values; they start out as not yet known.
    EXPECT_EQ(device->late->calibration_mode(), CalibrationModeState::NotYetKnown);
    EXPECT_FALSE(device->late->boot_meta_version());
    EXPECT_FALSE(device->late->calibration_length());
}

INSTANTIATE_TEST_SUITE_P(
    FirmwareRows, OpenSequence,
    ::testing::Values(
        // Old firmware answers no mode query and has no summary; the
        // self-reset request is always asked (and stalled by these units).
        RowCase{{1, 0}, {self_reset_packet}}, RowCase{{1, 1}, {self_reset_packet}},
        RowCase{{1, 4}, {self_reset_packet}},
        // 96- and 97-byte summaries carry no feature bits: no status request.
        RowCase{{1, 6}, {mode_packet, self_reset_packet, summary_packet}},
        RowCase{{1, 7}, {mode_packet, self_reset_packet, summary_packet}},
        RowCase{{1, 8}, {mode_packet, self_reset_packet, summary_packet}},
        RowCase{{1, 9}, {mode_packet, self_reset_packet, summary_packet, status_packet}}));

// Follows one set of unit replies through to the Device fields and then to the three log lines
// written at connect.
TEST_F(OpenDevice, ANewestFirmwareUnitOpensWithItsFeatureBitsAndFingerprint) {
    base::ScopedLogCapture logs;
    auto unit = Unit::kestavo8({1, 9});
    unit->state().mode_byte = 1;
    unit->state().requires_restart = true;
    unit->state().self_reset_record = {2, 0x11, 0x4C, 0x56, 1, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0};
    // The second byte, 0x0B, comes back below as the logged reason 11.
    unit->state().upgrade_status = {5, 0x0B, 0, 0, 0, 0, 3, 0x15};
    auto device = open(unit);
    ASSERT_TRUE(device);
    EXPECT_EQ(device->mode_byte, 1);
    EXPECT_TRUE(device->requires_restart);
    ASSERT_TRUE(device->self_reset);
    EXPECT_EQ(device->self_reset->kind, capability::SelfResetKind::Kind1);
    // A 1.9 unit's summary carries feature bits, and these decide the capabilities; here they
    // grant upgrade_status and rebase but not announced_upgrade.
    EXPECT_TRUE(device->capabilities.upgrade_status);
    EXPECT_TRUE(device->capabilities.rebase);
    EXPECT_FALSE(device->capabilities.announced_upgrade);
    ASSERT_TRUE(device->upgrade_status);
    EXPECT_EQ(device->upgrade_status->state, dsp_protocol::UpgradeState::Committed);
    // A null pointer would mean that no known release has this fingerprint.
    ASSERT_NE(device->factory_release, nullptr);
    EXPECT_EQ(device->factory_release->name, "v1.6");
    EXPECT_EQ(device->link_speed, usb::UsbSpeed::High);

    const auto status = logs.with_message("firmware upgrade status at connect");
    ASSERT_EQ(status.size(), 1u);
    // The serial is logged in the order of the reported string, in upper case and groups of four,
    // not in the byte order of the integer value.
    EXPECT_EQ(base::field_text(*status[0].find("serial_number")), "0123-4567-89AB-CDEF");
    EXPECT_EQ(base::field_text(*status[0].find("state")), "Committed");
    EXPECT_EQ(base::field_text(*status[0].find("reason")), "11");
    EXPECT_EQ(base::field_text(*status[0].find("kind")), "Rebase");
    const auto fingerprint = logs.with_message("factory image fingerprint at connect");
    ASSERT_EQ(fingerprint.size(), 1u);
    EXPECT_EQ(base::field_text(*fingerprint[0].find("release")), "v1.6");
    // The numbers are logged in decimal: 208896 is 0x33000, the first user sector of the known
    // releases.
    EXPECT_EQ(base::field_text(*fingerprint[0].find("fingerprint")),
              "FactoryFingerprint { size: 247808, crc: 2608464355, first_user_sector: 208896 }");
    const auto connected = logs.with_message("device connected");
    ASSERT_EQ(connected.size(), 1u);
    EXPECT_EQ(base::field_text(*connected[0].find("speed")), "High");
}

// A unit must be refused from its enumeration record alone, before the bus is asked to open it, so
// that a device the library does not support is left undisturbed.
TEST_F(OpenDevice, UnitsThatAreNotOpenedGetNoTrafficAtAll) {
    struct Case {
        std::uint16_t product_id;
        std::uint16_t device_release;
        std::string text;
    };
    for (const auto& c :
         {Case{0xD598, 0x01A0,
               "Kestavo-8 firmware v1.10 exceeds the v1.9 this library supports "
               "for that model"},
          Case{0xD594, 0x0100, "Kestavo-4 is not a model this build of the library supports"},
          Case{0xD598, 0x0290, "device not recognised as a Kestavo-8 or Kestavo-4"}}) {
        auto unit = Unit::kestavo8({1, 9});
        auto identity = unit->identity();
        // Only the reported identity changes; the emulated unit behind it is an ordinary 1.9 one.
        identity.product_id = c.product_id;
        identity.device_release = c.device_release;
        unit->set_identity(identity);
        auto device = open(unit);
        ASSERT_FALSE(device);
        EXPECT_EQ(device.error().to_string(), c.text);
        EXPECT_EQ(unit->traffic().entries().size(), 0u);
    }
    // The fixture's bus serves all three cases, so this one count covers them together.
    EXPECT_EQ(bus->open_calls(), 0u);
}

// The claim comes before the first question, so a refused claim must leave the unit without a
// single transfer.
TEST_F(OpenDevice, ABusyInterfaceIsClaimedByAnotherProcess) {
    auto unit = Unit::kestavo8({1, 9});
    unit->set_busy_claim(true);
    auto device = open(unit);
    ASSERT_FALSE(device);
    EXPECT_EQ(device.error().to_string(),
              "configurator interface is already claimed by another process");
    EXPECT_EQ(unit->traffic().transfer_count(), 0u);
}

// The record still identifies a supported unit, so identification passes and the failure comes
// from opening the bus device; its text reaches the caller unchanged.
TEST_F(OpenDevice, AFailedOpenIsATransportError) {
    usb::EnumerationRecord record = bus->plug(Unit::kestavo8({1, 9}));
    record.address = 99; // not on the bus any more
    auto device = open(record);
    ASSERT_FALSE(device);
    EXPECT_EQ(device.error().to_string(), "usb i/o error: No such device");
}

// The mode query is not optional: a short reply, a stall and a time-out each end the open with
// their own error. Firmware 1.8 is new enough to be asked; 1.4 and older would never meet these
// faults.
TEST_F(OpenDevice, AFailedModeQueryEndsTheOpenAndReleasesTheInterface) {
    struct Case {
        emulator::Fault fault;
        std::string text;
    };
    for (const auto& c :
         {Case{emulator::fault::ShortReply{1},
               "could not decode UsbGetMode response: UsbGetMode expects at least 2 bytes, got 1"},
          Case{emulator::fault::Stall{}, "device stalled the request"},
          Case{emulator::fault::Timeout{}, "transfer timed out"}}) {
        auto unit = Unit::kestavo8({1, 8});
        unit->add_fault(emulator::on_request(0x01, c.fault));
        auto device = open(unit);
        ASSERT_FALSE(device);
        EXPECT_EQ(device.error().to_string(), c.text);
        // Nothing may be asked after the failed query; the self-reset and summary requests would
        // have come next.
        EXPECT_EQ(unit->traffic().requests(), (std::vector<std::uint8_t>{0x01}));
        // `device` holds only an error here, so the failing open itself must have given the claim
        // back.
        EXPECT_FALSE(unit->claimed());
    }
}

// Two bytes arrive, so the length check passes and the values are refused. The ModeDecode error
// carries the bare decoder text; the \"could not decode UsbGetMode response\" prefix is added by
// to_string.
TEST_F(OpenDevice, ModeBytesOutOfRangeAreModeDecodeErrors) {
    for (auto [reply, text] :
         {std::pair{base::Bytes{3, 0}, "unrecognised operating mode byte 3"},
          std::pair{base::Bytes{0, 2}, "unrecognised requires_restart byte 2"}}) {
        auto unit = Unit::kestavo8({1, 9});
        // The reply is captured by copy, so the handler stored in the unit owns its bytes.
        unit->on_request(0x01, [reply](Unit&, const emulator::ControlRequest&) {
            return emulator::ControlReply::bytes(reply);
        });
        auto device = open(unit);
        ASSERT_FALSE(device);
        EXPECT_EQ(device.error(), OpenError(OpenError::ModeDecode{text}));
    }
}

// Two optional questions fail in one open, one by time-out and one by a reply that does not
// decode. Both leave their fields empty, and the first failure must not keep the second question
// from being asked.
TEST_F(OpenDevice, OptionalQuestionsThatFailAreLoggedAndReadAsNotKnown) {
    base::ScopedLogCapture logs;
    auto unit = Unit::kestavo8({1, 9});
    unit->add_fault(emulator::on_request(0xF0, emulator::fault::Timeout{}));
    // Byte 0 is the summary version. The mask 0x03 turns 1 into 2, since 1 xor 3 is 2, which is
    // the version the logged error names.
    unit->add_fault(emulator::on_request(0x1C, emulator::fault::CorruptReply{0, 0x03}));
    const auto start = rt.now();
    auto device = open(unit);
    ASSERT_TRUE(device);
    EXPECT_EQ(rt.now() - start, 5s); // the self-reset request's time-out, on virtual time
    EXPECT_FALSE(device->self_reset);
    EXPECT_FALSE(device->factory_fingerprint);
    // Without feature bits the table's clear upgrade_status holds: no 0x22.
    EXPECT_FALSE(device->capabilities.upgrade_status);
    EXPECT_EQ(unit->traffic().requests(), (std::vector<std::uint8_t>{0x01, 0xF0, 0x1C}));

    const auto self_reset =
        logs.with_message("UsbGetSelfResetRecord failed at open; reading it as no record");
    ASSERT_EQ(self_reset.size(), 1u);
    EXPECT_EQ(self_reset[0].target, "dsp_device::capability::self_reset");
    EXPECT_EQ(base::field_text(*self_reset[0].find("error")), "transfer timed out");
    const auto summary = logs.with_message("could not decode the connect summary at open");
    ASSERT_EQ(summary.size(), 1u);
    EXPECT_EQ(base::field_text(*summary[0].find("error")), "connect summary version 2, expected 1");
}

// A stall is how units without this request answer it, so it reads as no record and logs nothing,
// unlike the time-out in the test above.
TEST_F(OpenDevice, AStalledSelfResetRequestIsSilent) {
    base::ScopedLogCapture logs;
    auto unit = Unit::kestavo8({1, 9});
    unit->add_fault(emulator::on_request(0xF0, emulator::fault::Stall{}));
    auto device = open(unit);
    ASSERT_TRUE(device);
    EXPECT_FALSE(device->self_reset);
    EXPECT_TRUE(
        logs.with_message("UsbGetSelfResetRecord failed at open; reading it as no record").empty());
}

// An undecodable reply and a failed transfer have separate log messages, and neither ends the
// open. A stall is logged here, unlike for the self-reset request, because this question is asked
// only of units whose feature bits announce it.
TEST_F(OpenDevice, UpgradeStatusFailuresAreLoggedAndTheOpenSucceeds) {
    base::ScopedLogCapture logs;
    auto unit = Unit::kestavo8({1, 9});
    unit->add_fault(emulator::on_request(0x22, emulator::fault::ShortReply{7}));
    auto device = open(unit);
    ASSERT_TRUE(device);
    EXPECT_FALSE(device->upgrade_status);
    const auto lines = logs.with_message("could not decode the firmware upgrade status at open");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(base::field_text(*lines[0].find("error")),
              "UsbGetFirmwareUpgradeStatus reply is 7 bytes, expected 8");

    auto stalled = Unit::kestavo8({1, 9});
    stalled->add_fault(emulator::on_request(0x22, emulator::fault::Stall{}));
    // The temporary Device is dropped at the end of this statement, which also ends its claim.
    ASSERT_TRUE(open(stalled));
    EXPECT_EQ(logs.with_message("could not read the firmware upgrade status at open").size(), 1u);
}

// One flipped CRC bit keeps the fingerprint readable but matches no known release: the fingerprint
// is still kept and logged, with \"none\" as its release.
TEST_F(OpenDevice, AFingerprintWithAnotherCrcMatchesNoRelease) {
    base::ScopedLogCapture logs;
    auto unit = Unit::kestavo8({1, 9});
    unit->state().summary.factory_crc ^= 1;
    auto device = open(unit);
    ASSERT_TRUE(device);
    ASSERT_TRUE(device->factory_fingerprint);
    EXPECT_EQ(device->factory_release, nullptr);
    const auto lines = logs.with_message("factory image fingerprint at connect");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(base::field_text(*lines[0].find("release")), "none");
}

// Bit 0 is a gate for the others. The value 0b0110 sets bits 1 and 2 without it, so no capability
// is granted and the status request 0x22 is not sent.
TEST_F(OpenDevice, FeatureBitsWithoutBitZeroGrantNothing) {
    auto unit = Unit::kestavo8({1, 9});
    unit->state().summary.feature_bits = 0b0110;
    auto device = open(unit);
    ASSERT_TRUE(device);
    EXPECT_FALSE(device->capabilities.upgrade_status);
    EXPECT_FALSE(device->capabilities.rebase);
    EXPECT_FALSE(device->capabilities.announced_upgrade);
    EXPECT_EQ(unit->traffic().requests(), (std::vector<std::uint8_t>{0x01, 0xF0, 0x1C}));
}

// A unit below high speed still opens, with a warning. An absent speed is kept as absent and gets
// a message of its own instead of being taken for a slow link.
TEST_F(OpenDevice, LinkSpeedIsLoggedByWhatEnumerationReported) {
    base::ScopedLogCapture logs;
    auto full = Unit::kestavo8({1, 9});
    auto identity = full->identity();
    identity.speed = usb::UsbSpeed::Full;
    full->set_identity(identity);
    ASSERT_TRUE(open(full));
    const auto slow = logs.with_message("device connected below USB high speed");
    ASSERT_EQ(slow.size(), 1u);
    EXPECT_EQ(slow[0].level, base::Level::Warn);
    EXPECT_EQ(base::field_text(*slow[0].find("speed")), "Full");

    auto unknown = Unit::kestavo8({1, 9});
    // `identity` is the first unit's copy, reused here with the speed taken out.
    identity.speed.reset();
    unknown->set_identity(identity);
    auto device = open(unknown);
    ASSERT_TRUE(device);
    EXPECT_FALSE(device->link_speed);
    EXPECT_EQ(logs.with_message("device connected; link speed not reported").size(), 1u);
}

// The inner block ends the Device's life; no explicit close is called, so its destruction alone
// must release the interface.
TEST_F(OpenDevice, DroppingTheDeviceReleasesTheInterface) {
    auto unit = Unit::kestavo8({1, 9});
    {
        auto device = open(unit);
        ASSERT_TRUE(device);
        EXPECT_TRUE(unit->claimed());
    }
    EXPECT_FALSE(unit->claimed());
}

// The read on an open device asks for 0x61, or 97, bytes even on 1.9 firmware. That is long enough
// for overview_mode but stops short of the feature bits, which therefore stay empty here.
TEST_F(OpenDevice, TheLoadReadsA97ByteSummary) {
    auto unit = Unit::kestavo8({1, 9});
    auto device = open(unit);
    ASSERT_TRUE(device);
    // Forgets the open's own packets, so that the comparison below sees this read alone.
    unit->traffic().clear();
    auto summary = rt.block_on(read_connect_summary(*device));
    ASSERT_TRUE(summary);
    // `summary` is the runtime's result and `*summary` the read's; both must hold before the value
    // is used.
    ASSERT_TRUE(*summary) << summary->error().to_string();
    EXPECT_TRUE((*summary)->overview_mode.has_value());
    EXPECT_FALSE((*summary)->feature_bits.has_value());
    EXPECT_EQ(unit->traffic().setup_packets(),
              (std::vector<Packet>{{0xC1, 0x1C, 0x00, 0x00, 0x02, 0x00, 0x61, 0x00}}));

    unit->add_fault(emulator::on_request(0x1C, emulator::fault::CorruptReply{0, 0x03}));
    auto bad = rt.block_on(read_connect_summary(*device));
    // The task itself finishes; the decoding error sits in the inner result.
    ASSERT_TRUE(bad);
    EXPECT_EQ(bad->error().to_string(),
              "could not decode device response: connect summary version 2, expected 1");
}

} // namespace
} // namespace dsp_device::device

namespace dsp_device::device {
namespace {

// `late` is held through a pointer that copies of a Device share, so values set through one are
// seen through the other, even a const copy made beforehand.
TEST(LateStates, StartUnknownAndAreSharedByCopies) {
    Device device;
    const Device copy = device;
    EXPECT_EQ(copy.late->calibration_mode(), CalibrationModeState::NotYetKnown);
    device.late->set_calibration_mode(CalibrationModeState::Present);
    // The version is an optional inside an optional. The outer one says whether the answer is
    // known, the inner one whether the unit has a version, so setting nullopt records a known
    // absence.
    device.late->set_boot_meta_version(std::nullopt);
    device.late->set_calibration_length(68);
    EXPECT_EQ(copy.late->calibration_mode(), CalibrationModeState::Present);
    ASSERT_TRUE(copy.late->boot_meta_version());
    EXPECT_FALSE(*copy.late->boot_meta_version()); // known: the unit has none
    EXPECT_EQ(copy.late->calibration_length(), 68);
    device.late->set_boot_meta_version(BootMetaVersion{1, 2});
    EXPECT_EQ(**copy.late->boot_meta_version(), (BootMetaVersion{1, 2}));
}

} // namespace
} // namespace dsp_device::device
