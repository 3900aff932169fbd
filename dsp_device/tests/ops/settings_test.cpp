/*
 * Runs the settings calls against an emulated unit and judges them by the answer and by the
 * recorded control transfers. A write carries its value in wValue, then the settings page is read
 * with request 0x11, and confirmed tells whether that page shows the value asked for. The tests
 * share device, which holds what the host believes about the firmware, fw, which steers how the
 * emulated firmware behaves, and unit, which records traffic and injects faults. A test that
 * changes the wire layout has to change device and fw together.
 */
#include "dsp_device/capability/settings.h"
#include "dsp_device/emulator/fault.h"
#include "ops_fixture.h"

namespace dsp_device::ops_test {
namespace {

using namespace capability;
using device::DeviceError;

using Settings = OpsFixture;

// The scan stops at the first match, so the result is unambiguous only while the log holds the
// request once. A miss adds a non-fatal failure and returns 0, which lets the calling test run on.
std::uint16_t last_value(const emulator::Unit& unit, std::uint8_t request) {
    for (const auto& c : unit.traffic().controls())
        if (c.setup.request == request)
            return c.setup.value;
    ADD_FAILURE() << "request not sent";
    return 0;
}

TEST_F(Settings, VolumeWValueFollowsTheCombinedVolumeFlag) {
    // 1.9 has combined volume: level * 256 + muted.
    ASSERT_TRUE(device.capabilities.combined_volume);
    auto applied = run(apply_setting(device, setting::Volume{true, 40}));
    ASSERT_TRUE(applied);
    // 40 * 256 is 10240, and the set mute adds 1.
    EXPECT_EQ(last_value(*unit, 0x0D), 10241);
    EXPECT_TRUE(applied->confirmed);
    EXPECT_EQ(requests(), (std::vector<std::uint8_t>{0x0D, 0x11}));

    // Without it the level alone, and a mute that stayed off is not confirmed.
    open();
    // The host flag picks the encoding and the firmware flag the decoding, so changing just one
    // would make the two sides disagree about wValue.
    device.capabilities.combined_volume = false;
    fw->combined_volume = false;
    applied = run(apply_setting(device, setting::Volume{true, 40}));
    ASSERT_TRUE(applied);
    EXPECT_EQ(last_value(*unit, 0x0D), 40);
    EXPECT_EQ(applied->settings.volume, 40);
    EXPECT_FALSE(applied->settings.muted);
    // The volume matches, but the mute was asked for and is reported off, so one differing field
    // is enough to withhold confirmation.
    EXPECT_FALSE(applied->confirmed);
}

TEST_F(Settings, EachKindSendsItsRequestAndIsConfirmedByTheReadBack) {
    struct Case {
        Setting setting;
        std::uint8_t request;
        std::uint16_t value;
    };
    const Case cases[] = {
        {setting::DisplayBrightness{9}, 0x0C, 9}, {setting::DisplayTimeout{2}, 0x0B, 2},
        {setting::FullScaleVoltage{4}, 0x16, 4},  {setting::VolumeMode{true}, 0x17, 1},
        {setting::ActiveProfile{3}, 0x0E, 3},     {setting::AudioSource{1}, 0x0F, 1},
        {setting::Mute{true}, 0x18, 1},           {setting::OverviewMode{true}, 0x21, 1},
    };
    for (const auto& c : cases) {
        unit->traffic().clear();
        auto applied = run(apply_setting(device, c.setting));
        ASSERT_TRUE(applied) << applied.error().to_string();
        EXPECT_TRUE(applied->confirmed) << int(c.request);
        const auto controls = unit->traffic().controls();
        ASSERT_EQ(controls.size(), 2u);
        EXPECT_EQ(controls[0].setup.request, c.request);
        EXPECT_EQ(controls[0].setup.value, c.value);
        EXPECT_EQ(controls[0].setup.length, 0);
        EXPECT_EQ(controls[1].setup.request, 0x11);
        // Eleven bytes are the 10-byte GlobalSettings block plus the overview mode byte.
        EXPECT_EQ(controls[1].setup.length, 11);
    }
    // A unit that does not take the change: no error, not confirmed.
    fw->takes_settings = false;
    auto applied = run(apply_setting(device, setting::DisplayBrightness{6}));
    ASSERT_TRUE(applied);
    EXPECT_FALSE(applied->confirmed);
    EXPECT_EQ(applied->settings.display_brightness, 9);
}

TEST_F(Settings, ValuesOutsideTheBlockRangesAreRefusedUnsent) {
    // Profiles 0 and 5 lie beyond both ends of the range. Brightness 7 is refused although 6 and 9
    // are accepted above, so the check is more than an upper bound.
    const Setting bad[] = {setting::ActiveProfile{0},     setting::ActiveProfile{5},
                           setting::FullScaleVoltage{11}, setting::DisplayBrightness{7},
                           setting::AudioSource{3},       setting::DisplayTimeout{4}};
    for (const auto& s : bad) {
        auto applied = run(apply_setting(device, s));
        ASSERT_FALSE(applied);
        const auto* refused = applied.error().get_if<DeviceError::RefusedParameters>();
        ASSERT_NE(refused, nullptr);
        EXPECT_EQ(refused->text, check_setting(s).error());
    }
    EXPECT_EQ(unit->traffic().transfer_count(), 0u);
}

TEST_F(Settings, OverviewModeOnATenBytePageIsNeverConfirmed) {
    fw->settings_page_len = 10;
    device.capabilities.settings_page_len = 10;
    // False is the telling request: a missing byte taken as false would seem to match it.
    auto applied = run(apply_setting(device, setting::OverviewMode{false}));
    ASSERT_TRUE(applied);
    EXPECT_FALSE(applied->confirmed);
}

TEST_F(Settings, ASevenBytePageIsWidenedByTheCapabilityRow) {
    open({1, 1});
    ASSERT_EQ(device.capabilities.settings_page_len, 7);
    fw->settings.muted = true; // not on the 7-byte page
    auto page = run(read_settings_page(device));
    ASSERT_TRUE(page) << page.error().to_string();
    // Mute is left at its default here, so the comparison also fails if the unit's true finds its
    // way into the widened page.
    dsp_protocol::GlobalSettings expected;
    expected.volume = 60;
    expected.display_brightness = 12;
    expected.display_timeout = 3;
    expected.full_scale_voltage = 10;
    EXPECT_EQ(page->settings, expected);
    EXPECT_FALSE(page->overview_mode);
    EXPECT_EQ(unit->traffic().controls()[0].setup.length, 7);
}

TEST_F(Settings, PagesThatDoNotDecodeAreDecodeErrors) {
    fw->overview_raw = 2;
    auto page = run(read_settings_page(device));
    ASSERT_FALSE(page);
    EXPECT_EQ(page.error(),
              DeviceError(DeviceError::Decode{"overview mode byte 2 is neither 0 nor 1"}));

    fw->overview_raw.reset();
    // One byte short of the block itself, so the error comes from GlobalSettings and not from the
    // overview byte.
    fw->settings_reply_len = 9;
    page = run(read_settings_page(device));
    ASSERT_FALSE(page);
    EXPECT_EQ(page.error(),
              DeviceError(DeviceError::Decode{"GlobalSettings expects 10 bytes of data to parse"}));
}

TEST_F(Settings, AFailedWriteReadsNothingBack) {
    unit->add_fault(emulator::on_request(0x0C, emulator::fault::Stall{}));
    auto applied = run(apply_setting(device, setting::DisplayBrightness{3}));
    ASSERT_FALSE(applied);
    EXPECT_TRUE(applied.error().get_if<DeviceError::Transport>()->is_stalled());
    EXPECT_EQ(requests(), (std::vector<std::uint8_t>{0x0C}));
}

TEST_F(Settings, RestoreSendsTheDefaultsAndChecksTheSevenFields) {
    fw->settings.volume = 20;
    fw->settings.display_brightness = 1;
    auto restored = run(restore_settings(device));
    ASSERT_TRUE(restored) << restored.error().to_string();
    EXPECT_EQ(restored->volume, 60);
    const auto controls = unit->traffic().controls();
    EXPECT_EQ(controls[0].setup.request, 0x19);
    EXPECT_EQ(controls[0].data, (base::Bytes{60, 1, 0, 0, 12, 3, 10}));

    // Mute is not compared.
    auto muted = fw->settings;
    muted.muted = true;
    fw->restore_result = muted;
    EXPECT_TRUE(run(restore_settings(device)));

    auto off = muted;
    // Volume 59 against the default 60 is the only difference that counts, as the mute is still
    // set and ignored.
    off.volume = 59;
    fw->restore_result = off;
    restored = run(restore_settings(device));
    ASSERT_FALSE(restored);
    EXPECT_EQ(restored.error(), DeviceError(DeviceError::SettingsRestoreDeclined{}));
}

} // namespace
} // namespace dsp_device::ops_test
