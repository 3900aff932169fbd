// A plugged Kestavo-8 through the whole application, checked against what
// the unit received: a save refused for the processing budget writes
// nothing; a save cut off by an unplug leaves the slot as it was and says
// so; the unit bar's volume, mute and source reach the unit, and what the
// unit reports by itself (its knob, source, peaks, standby) reaches the
// screen.
#include "dsp_protocol/default_profile.h"
#include "dsp_protocol/profile/serialise_profile.h"
#include "gui/screen/editor/profile_slot.h"
#include "gui/screen/normal_mode/normal_mode_view.h"
#include "gui/testing/emulated_app.h"
#include "sharc_cycles/load_check.h"
#include "unit_lookup.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace merovane::testing {
namespace {

using namespace std::chrono_literals;
using dsp_protocol::Model;
using ui::testing::key;
using ui::testing::text;
namespace nm = screen::normal_mode;

const std::string serial = "00000000000000C7";

const nm::DeviceState* unit(const app::AppState& s) {
    return unit_state(s, kestavo8_identity(serial));
}

// The profile-write requests: 0x03 starts a slot's write.
std::size_t writes(const EmulatedUnit& u) {
    const auto r = u.unit->traffic().requests();
    return static_cast<std::size_t>(std::count(r.begin(), r.end(), std::uint8_t{0x03}));
}

void open(EmulatedApp& app, const EmulatedUnit& u) {
    app.plug(u);
    ASSERT_TRUE(app.run_until(
        [](const app::AppState& s) { return profiles_read(s, kestavo8_identity(serial)); }));
    app.run_for(100ms);
}

TEST(UnitRoundTrips, ASaveOverTheProcessingBudgetIsRefusedAndNothingIsWritten) {
    // Slot 1 holds a profile within every firmware limit that needs more
    // than a 192 kHz block allows.
    auto big = dsp_protocol::default_channels(Model::Kestavo8);
    big.meta.sampling_rate = dsp::SampleRate::Sr192;
    for (std::size_t c = 0; c < big.outputs.size(); ++c) {
        if (c < 4)
            big.outputs[c].fir.taps.assign(4'608, 0.0F);
        big.outputs[c].eq_filters.assign(36, dsp::eq::Peak{});
    }
    for (auto& in : big.inputs) {
        in.fir.taps.assign(4'608, 0.0F);
        in.eq_filters.assign(30, dsp::eq::Peak{});
    }
    ASSERT_TRUE(sharc_cycles::check_dsp_load(big, Model::Kestavo8, 1, 9, 0));
    EmulatedApp app(EmulatedAppOptions{.window_size = ui::ScreenSize{1280, 800}});
    auto u = emulated_kestavo8(serial);
    u.firmware->slots[0] =
        *dsp_protocol::serialise_profile(big, dsp_protocol::FormatVersion::V2, Model::Kestavo8);
    open(app, u);
    const auto before = u.firmware->slots[0];
    const auto sent_before = u.unit->traffic().transfer_count();

    ASSERT_TRUE(app.user().click(text("Invert")));
    ASSERT_TRUE(app.user().click(text("File")));
    ASSERT_TRUE(app.user().click(text("Save Changes")));
    app.run_for(300ms);
    ASSERT_TRUE(unit(app.state())->modal);
    EXPECT_TRUE(std::holds_alternative<nm::dialog::ProfileTooLarge>(*unit(app.state())->modal));
    EXPECT_EQ(writes(u), 0U);
    EXPECT_EQ(u.firmware->slots[0], before);
    // Telemetry polls go on; nothing else was sent.
    const auto requests = u.unit->traffic().requests();
    for (std::size_t i = sent_before; i < requests.size(); ++i)
        EXPECT_EQ(requests[i], 0x15) << i;
}

TEST(UnitRoundTrips, AnUnplugDuringASaveLeavesTheSlotAndSaysTheSaveDidNotComplete) {
    EmulatedApp app(EmulatedAppOptions{.window_size = ui::ScreenSize{1280, 800}});
    auto u = emulated_kestavo8(serial);
    open(app, u);
    const auto before = u.firmware->slots;
    // Each transfer takes a while, as on a real bus, so the write is still
    // streaming when the cable goes.
    app.set_transfer_latency(5ms);
    ASSERT_TRUE(app.user().click(text("Invert")));
    ASSERT_TRUE(app.user().click(text("File")));
    ASSERT_TRUE(app.user().click(text("Save Changes")));
    ASSERT_TRUE(app.run_until([&](const app::AppState&) { return writes(u) == 1; }, 2s));
    app.unplug(u);
    ASSERT_TRUE(app.run_until([](const app::AppState& s) { return !unit(s); }));
    app.run_for(300ms);
    EXPECT_EQ(u.firmware->slots, before);
    EXPECT_TRUE(has_toast(app.state(), "Kestavo-8 disconnected"));
    EXPECT_TRUE(has_toast(app.state(), "Error: failed to save profile to device"));
}

TEST(UnitRoundTrips, VolumeMuteSourcePeaksAndStandbyTravelBothWays) {
    EmulatedApp app(EmulatedAppOptions{.window_size = ui::ScreenSize{800, 600}});
    auto u = emulated_kestavo8(serial);
    open(app, u);
    auto& settings = u.firmware->settings;

    // Mute and unmute from the bar.
    ASSERT_FALSE(settings.muted);
    ASSERT_TRUE(app.user().click(key("mute-button")));
    ASSERT_TRUE(app.run_until([&](const app::AppState&) { return settings.muted; }, 2s));
    EXPECT_TRUE(unit(app.state())->muted);
    ASSERT_TRUE(app.user().click(key("mute-button")));
    ASSERT_TRUE(app.run_until([&](const app::AppState&) { return !settings.muted; }, 2s));

    // A source the unit switched to by itself reaches the screen. (On the
    // 800-px test screen the bar's source list lies past the edge, where the
    // groups scroll sideways and the wheel does not move them.)
    settings.audio_source = 2;
    ASSERT_TRUE(
        app.run_until([](const app::AppState& s) { return unit(s)->audio_source == 2; }, 3s));

    // The slider: a press at its left end is the lowest level.
    const auto slider = app.user().find(key("volume-slider"));
    ASSERT_TRUE(slider);
    app.user().click_at(slider->window, QPoint(slider->rect.left() + 1, slider->rect.center().y()));
    ASSERT_TRUE(app.run_until([&](const app::AppState&) { return settings.volume > 200; }, 2s));

    // The unit's own knob: its telemetry brings the new level to the bar.
    settings.volume = 40;
    ASSERT_TRUE(app.run_until([](const app::AppState& s) { return unit(s)->volume == 40; }, 3s));
    EXPECT_TRUE(app.user().shown(text("-20.0dB")));

    // The outputs' peaks in the unit's telemetry drive the shown slot's
    // meters.
    u.telemetry->output_peaks[0] = 0.5F;
    u.telemetry->output_peaks[7] = 1.0F;
    ASSERT_TRUE(app.run_until(
        [](const app::AppState& s) {
            return unit(s)->meters && unit(s)->meters->readings[0].level == 0.5F;
        },
        3s));
    const auto meters = nm::slot_meters(*unit(app.state()));
    EXPECT_EQ(meters.outputs[0].kind, screen::editor::ChannelMeter::Kind::Live);
    EXPECT_EQ(meters.outputs[0].level, 0.5F);
    EXPECT_EQ(meters.outputs[7].level, 1.0F);
    EXPECT_EQ(meters.outputs[3].level, 0.0F);

    // Standby reported by the unit opens the notice; waking closes it.
    settings.in_standby = true;
    ASSERT_TRUE(app.run_until(
        [](const app::AppState& s) {
            return unit(s)->modal && std::holds_alternative<nm::dialog::Standby>(*unit(s)->modal);
        },
        3s));
    EXPECT_TRUE(app.user().shown(text("Your device is currently in standby.")));
    settings.in_standby = false;
    ASSERT_TRUE(app.run_until([](const app::AppState& s) { return !unit(s)->modal; }, 3s));
}

} // namespace
} // namespace merovane::testing
