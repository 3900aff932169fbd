// A firmware upgrade from the Firmware dialog of the whole application on an
// emulated Kestavo-8 that answers every transfer after a while: the
// confirmation, the progress dialog through its phases, and the unit back on
// the bus running the new firmware.
#include "base/log_capture.h"
#include "dsp_device/device/factory_release.h"
#include "gui/devices/device_message.h"
#include "gui/devices/devices.h"
#include "gui/testing/emulated_app.h"
#include "unit_lookup.h"

#include <gtest/gtest.h>

namespace merovane::testing {
namespace {

using namespace std::chrono_literals;
using dsp_protocol::FwVersion;
namespace nm = screen::normal_mode;

const PluggedKestavo8 upgraded_unit{"00000000000000F3"};
const PluggedKestavo8 rebased_unit{"00000000000000F4"};

std::optional<std::string> text_of(EmulatedApp& app, std::string_view key) {
    const auto e = app.gui().find_key(key, app.state().main_window);
    if (!e)
        return std::nullopt;
    return e->node->text;
}

TEST(EmulatedFirmwareUpgrade, FromTheFirmwareDialogThroughItsPhasesToTheNewFirmware) {
    EmulatedAppOptions options;
    options.carried_firmware = generated_firmware();
    EmulatedApp app(options);
    // A 1.8 release that reports its upgrade status and asks for each
    // image in turn, so the dialog follows the unit's own phases.
    auto personality = dsp_device::emulator::kestavo8_personality(FwVersion{1, 8});
    personality.answers_upgrade_status = true;
    personality.summary_length = 113;
    auto unit = emulated_kestavo8(upgraded_unit.serial, personality);
    unit.unit->state().summary.feature_bits = 0b0011;
    unit.firmware->upgrade.installs = FwVersion{1, 9};
    app.plug(unit);
    ASSERT_TRUE(app.run_until([](const app::AppState& s) { return upgraded_unit.ready(s); }));
    app.run_for(100ms);

    app.dispatch(upgraded_unit.message(
        nm::message::Controls{{nm::ControlsKind::OpenFirmwareUpgrade, 0, {}}}));
    EXPECT_EQ(text_of(app, "firmware-version"), "v1.8");
    ASSERT_TRUE(app.gui().press("Upgrade to v1.9"));
    ASSERT_TRUE(app.gui().find_text("Upgrade Firmware"));
    EXPECT_TRUE(
        app.gui().find_text("Merovane will install v1.9 on this device, which takes a few "
                            "seconds. Don't unplug the device or quit while it's running."));

    // From here on the unit answers each transfer a millisecond later, so
    // every phase the upgrade passes reaches the dialog.
    app.set_transfer_latency(1ms);
    base::ScopedLogCapture log;
    ASSERT_TRUE(app.gui().press("Upgrade"));
    ASSERT_TRUE(text_of(app, "upgrade-status"));
    EXPECT_TRUE(app.gui().find_text(
        "Firmware upgrade in progress - do not turn off or disconnect your device"));

    // The status lines in the order they were drawn, each once, and the bar,
    // until the unit restarts.
    std::vector<std::string> statuses;
    std::optional<std::string> result;
    double last_bar = 0.0;
    bool bar_went_back = false;
    const bool restarted = app.run_until(
        [&](const app::AppState& s) {
            if (const auto status = text_of(app, "upgrade-status"))
                if (statuses.empty() || statuses.back() != *status)
                    statuses.push_back(*status);
            if (const auto bar = app.gui().find_key("upgrade-progress", s.main_window)) {
                bar_went_back = bar_went_back || bar->node->value + 1e-9 < last_bar;
                last_bar = bar->node->value;
            }
            if (auto text = text_of(app, "upgrade-result"))
                result = std::move(text);
            return !upgraded_unit.state(s);
        },
        120s);
    ASSERT_TRUE(restarted);
    EXPECT_FALSE(bar_went_back);
    EXPECT_DOUBLE_EQ(last_bar, 1.0);
    EXPECT_EQ(log.with_message("Starting firmware upgrade").size(), 1U);
    EXPECT_EQ(log.with_message("Firmware upgrade write finished").size(), 1U);

    // The DSP half goes first, then the controller's, each sent in steps.
    const std::vector<std::string> milestones{"Starting",
                                              "Preparing the DSP slot",
                                              "Sending DSP firmware 0%",
                                              "Verifying",
                                              "Preparing the controller slot",
                                              "Sending controller firmware 0%",
                                              "Sending controller firmware 100%",
                                              "Verifying",
                                              "Restarting"};
    auto at = statuses.begin();
    for (const auto& m : milestones) {
        at = std::find(at, statuses.end(), m);
        ASSERT_NE(at, statuses.end()) << m << " in " << ::testing::PrintToString(statuses);
    }
    std::size_t partial = 0;
    for (const auto& s : statuses)
        if (s.starts_with("Sending ") && !s.ends_with(" 0%") && !s.ends_with(" 100%"))
            ++partial;
    EXPECT_GE(partial, 4U) << "each image is seen part way";
    // The upgrade-installed state: written, the unit restarting on its own.
    EXPECT_EQ(result, "Firmware installed. Your device is restarting itself and will reconnect "
                      "in a moment to finish the upgrade. Keep it connected.");
    EXPECT_EQ(unit.firmware->upgrade.commits, 1U);
    EXPECT_EQ(unit.firmware->upgrade.adsp.size(), 92224U);

    // While it is away the user is asked to keep it powered.
    ASSERT_TRUE(app.state().modal);
    EXPECT_TRUE(std::holds_alternative<app::modal::DeviceNotReconnected>(*app.state().modal));

    // It comes back on the new firmware, and the notice closes.
    ASSERT_TRUE(unit.firmware->successor);
    EXPECT_EQ(unit.firmware->successor->personality().firmware, (FwVersion{1, 9}));
    ASSERT_TRUE(app.run_until([](const app::AppState& s) { return upgraded_unit.ready(s); }, 60s));
    app.run_for(100ms);
    const auto* back = upgraded_unit.state(app.state());
    EXPECT_EQ((FwVersion{back->unit.capabilities.major, back->unit.capabilities.minor}),
              (FwVersion{1, 9}));
    EXPECT_FALSE(app.state().modal);
    EXPECT_FALSE(back->modal);
    EXPECT_FALSE(back->busy);
    EXPECT_EQ(std::get<nm::slot::Loaded>(back->profiles.slots[0]).editor.stored_name.text(),
              "Slot 1");
}

// A unit on current firmware whose factory image is an old release it can
// no longer fall back to: the application rewrites that image with the
// carried recovery image as soon as the unit is connected, without the user
// asking, and tells the user when it is done.
TEST(EmulatedFirmwareUpgrade, AnOldFactoryImageIsRewrittenAtConnect) {
    EmulatedAppOptions options;
    options.carried_firmware = generated_firmware();
    ASSERT_TRUE(options.carried_firmware->recovery);
    EmulatedApp app(options);
    auto unit = emulated_kestavo8(rebased_unit.serial);
    const auto& old_release = dsp_device::device::known_factory_releases()[0];
    auto& summary = unit.unit->state().summary;
    summary.factory_size = old_release.size;
    summary.factory_crc = old_release.crc;
    summary.factory_first_user_sector = old_release.first_user_sector;

    base::ScopedLogCapture log;
    app.plug(unit);
    // The rebase runs at once: the dialog shows while it streams.
    bool saw_progress = false;
    ASSERT_TRUE(app.run_until(
        [&](const app::AppState& s) {
            const auto* state = rebased_unit.state(s);
            if (state && state->busy &&
                std::holds_alternative<screen::normal_mode::busy::Rebasing>(state->busy->kind) &&
                state->modal && std::holds_alternative<nm::dialog::UpgradeInstalled>(*state->modal))
                saw_progress = true;
            return has_toast(s, "Firmware upgrade complete");
        },
        120s));
    EXPECT_TRUE(saw_progress);
    EXPECT_EQ(log.with_message("Factory image is not a viable fallback for current firmware; "
                               "rewriting it to finish the update")
                  .size(),
              1U);
    EXPECT_EQ(
        log.with_message("Finishing the firmware upgrade: rewriting the factory image").size(), 1U);
    // The unit received the whole carried image as its factory half.
    EXPECT_EQ(unit.firmware->upgrade.factory.size(),
              options.carried_firmware->recovery->image.size());
    EXPECT_TRUE(std::equal(unit.firmware->upgrade.factory.begin(),
                           unit.firmware->upgrade.factory.end(),
                           options.carried_firmware->recovery->image.begin()));
    const auto* done = rebased_unit.state(app.state());
    ASSERT_TRUE(done);
    EXPECT_FALSE(done->busy);
    EXPECT_FALSE(done->modal);
    EXPECT_FALSE(done->rebase_plan);
    EXPECT_FALSE(done->deferred_command);
}

// The same unit on the newest factory image keeps it: nothing is written.
TEST(EmulatedFirmwareUpgrade, ACurrentFactoryImageIsLeftAsItIs) {
    EmulatedAppOptions options;
    options.carried_firmware = generated_firmware();
    EmulatedApp app(options);
    auto unit = emulated_kestavo8(rebased_unit.serial);
    app.plug(unit);
    ASSERT_TRUE(app.run_until([](const app::AppState& s) { return rebased_unit.ready(s); }));
    app.run_for(500ms);
    EXPECT_TRUE(unit.firmware->upgrade.factory.empty());
    EXPECT_FALSE(rebased_unit.state(app.state())->busy);
    EXPECT_FALSE(rebased_unit.state(app.state())->rebase_plan);
}

} // namespace
} // namespace merovane::testing
