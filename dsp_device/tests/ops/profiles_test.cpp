/*
 * Checks writing, reading, repairing and reloading profile slots on the emulated unit. A write
 * sends one control request naming the slot and then streams the image in bulk transfers; a read
 * sends its own request and takes the image from the stream, and a repair also decodes it.
 * Refusals over contents, length or link speed must come before the first transfer, so those tests
 * expect a transfer count of zero. Changes to fw belong after open(), which replaces it.
 */
#include "dsp_device/capability/profiles.h"
#include "dsp_device/emulator/fault.h"
#include "dsp_protocol/default_profile.h"
#include "dsp_protocol/profile/image_layout.h"
#include "dsp_protocol/profile/parse_profile.h"
#include "dsp_protocol/profile/serialise_profile.h"
#include "ops_fixture.h"

namespace dsp_device::ops_test {
namespace {

using namespace std::chrono_literals;
using capability::read_profile;
using capability::reload_profile;
using capability::repair_profile;
using capability::write_profile;
using capability::write_profile_blob;
using device::DeviceError;
using dsp_protocol::ProfileId;
using emulator::TrafficKind;

// The slot number on the wire is one more than the index in fw->slots: slot2 goes out as 2 and is
// stored in slots[1], slot3 goes out as 3 and is stored in slots[2].
const ProfileId slot2 = ProfileId::iter()[1];
const ProfileId slot3 = ProfileId::iter()[2];

using ProfileSlots = OpsFixture;

TEST_F(ProfileSlots, AProfileWrittenReadsBackIdentical) {
    const auto profile = dsp_protocol::default_channels(dsp_protocol::Model::Kestavo8);
    ASSERT_TRUE(run(write_profile(device, slot3, profile)));
    // Announced on slot 3, then 446 transfers of 512 bytes and no ZLP.
    const auto controls = unit->traffic().controls();
    ASSERT_EQ(controls.size(), 1u);
    EXPECT_EQ(controls[0].setup.bytes(),
              (std::array<std::uint8_t, 8>{0x41, 0x03, 0x03, 0x00, 0x02, 0x00, 0x00, 0x00}));
    const auto lengths = unit->traffic().bulk_out_lengths();
    // 446 * 512 = 228,352 bytes, the whole image.
    EXPECT_EQ(lengths, std::vector<std::size_t>(446, 512));

    auto bytes = run(read_profile(device, slot3));
    ASSERT_TRUE(bytes);
    EXPECT_EQ(*bytes, fw->slots[2]);
    auto decoded = run(repair_profile(device, slot3));
    ASSERT_TRUE(decoded) << decoded.error().to_string();
    EXPECT_EQ(*decoded, profile);
    // The last control request is the one from repair_profile: it uses read request 0x02, with
    // slot 3 in the value field and one byte of answer asked for.
    EXPECT_EQ(unit->traffic().controls().back().setup.bytes(),
              (std::array<std::uint8_t, 8>{0xC1, 0x02, 0x03, 0x00, 0x02, 0x00, 0x01, 0x00}));
}

TEST_F(ProfileSlots, AProfileTheImageCannotHoldIsRefusedUnsent) {
    auto profile = dsp_protocol::default_channels(dsp_protocol::Model::Kestavo8);
    profile.outputs.resize(4); // a Kestavo-4 profile on a Kestavo-8
    // The serialiser is run directly first, so that its own error text can be compared with the
    // text write_profile reports.
    const auto expected = dsp_protocol::serialise_profile(profile, dsp_protocol::FormatVersion::V2,
                                                          dsp_protocol::Model::Kestavo8);
    ASSERT_FALSE(expected);
    auto written = run(write_profile(device, slot2, profile));
    ASSERT_FALSE(written);
    const auto* refused = written.error().get_if<DeviceError::RefusedParameters>();
    ASSERT_NE(refused, nullptr);
    EXPECT_EQ(refused->text, dsp_protocol::to_string(expected.error()));
    EXPECT_EQ(unit->traffic().transfer_count(), 0u);
}

TEST_F(ProfileSlots, AnImageOfTheWrongLengthIsRefusedUnsent) {
    // 0x37BFF is 228,351, one byte short of an image; the error gives the expected length first,
    // then the actual one.
    const base::Bytes image(0x37BFF, 0);
    auto written = run(write_profile_blob(device, slot2, image));
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error(), DeviceError(DeviceError::UnexpectedLength{228352, 228351}));
    EXPECT_EQ(unit->traffic().transfer_count(), 0u);
}

TEST_F(ProfileSlots, BelowHighSpeedReadsAndWritesAreRefusedButReloadWorks) {
    open({1, 9}, usb::UsbSpeed::Full);
    const base::Bytes image(dsp_protocol::image::size, 0);
    auto read = run(read_profile(device, slot2));
    auto written = run(write_profile_blob(device, slot2, image));
    ASSERT_FALSE(read);
    ASSERT_FALSE(written);
    EXPECT_EQ(read.error(), DeviceError(DeviceError::ReducedUsbSpeed{}));
    EXPECT_EQ(written.error(), DeviceError(DeviceError::ReducedUsbSpeed{}));
    // This has to be checked before the reload, which does reach the unit.
    EXPECT_EQ(unit->traffic().transfer_count(), 0u);
    EXPECT_TRUE(run(reload_profile(device, slot2)));
    EXPECT_EQ(fw->reloads, (std::vector<std::uint8_t>{2}));
}

// A link speed that is not reported does not count as below high speed, and the one-byte
// acknowledgement that a read asks for may come back empty.
TEST_F(ProfileSlots, AnUnreportedSpeedAndAnEmptyAcknowledgementStillRead) {
    open({1, 9}, std::nullopt);
    fw->get_profile_ack = {};
    fw->slots[1].assign(dsp_protocol::image::size, 0x5A);
    auto read = run(read_profile(device, slot2));
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, fw->slots[1]);
}

TEST_F(ProfileSlots, AStalledAnnouncementStreamsNothing) {
    unit->add_fault(emulator::on_request(0x03, emulator::fault::Stall{}));
    const base::Bytes image(dsp_protocol::image::size, 0);
    auto written = run(write_profile_blob(device, slot2, image));
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error().to_string(), "device stalled the request");
    EXPECT_TRUE(unit->traffic().bulk_out_lengths().empty());
}

TEST_F(ProfileSlots, AStreamThatStopsTimesOutAfterTheBulkTimeOut) {
    // The stream stops after 4096 of 228,352 bytes. The paired bounds below tell two limits apart:
    // a plain read gives up after 15 s, a repair read after 120 s.
    fw->profile_stream_cut = 4096;
    auto [read, took] = timed(read_profile(device, slot2));
    ASSERT_FALSE(read);
    EXPECT_TRUE(read.error().get_if<DeviceError::Transport>()->is_timed_out());
    EXPECT_GE(took, 15s);
    EXPECT_LT(took, 16s);
    auto [repair, repair_took] = timed(repair_profile(device, slot2));
    ASSERT_FALSE(repair);
    EXPECT_TRUE(repair.error().get_if<DeviceError::Transport>()->is_timed_out());
    EXPECT_GE(repair_took, 120s);
    EXPECT_LT(repair_took, 121s);
}

TEST_F(ProfileSlots, ARepairReadThatDoesNotDecodeCarriesTheDecoderTextAlone) {
    // The image has its full length, so the transfer succeeds and the error comes from decoding.
    fw->slots[1].assign(dsp_protocol::image::size, 0xFF);
    auto expected = dsp_protocol::parse_profile(fw->slots[1], dsp_protocol::Model::Kestavo8);
    ASSERT_FALSE(expected);
    auto repaired = run(repair_profile(device, slot2));
    ASSERT_FALSE(repaired);
    EXPECT_EQ(repaired.error(),
              DeviceError(DeviceError::Decode{dsp_protocol::to_string(expected.error())}));
}

} // namespace
} // namespace dsp_device::ops_test
