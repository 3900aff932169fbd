// A unit in recovery mode on the emulated bus, through the whole
// application: the screen opens, a reflash brings it back to normal mode,
// the factory reset's five steps, an unplug part way through, and profiles
// exported from the flash dump that import again.
#include "base/log_capture.h"
#include "dsp_protocol/default_profile.h"
#include "dsp_protocol/profile/parse_profile.h"
#include "gui/devices/device_message.h"
#include "gui/devices/devices.h"
#include "gui/devices/profile_files.h"
#include "gui/file_ops/integrity_key.h"
#include "gui/file_ops/profile_file.h"
#include "gui/screen/recovery_mode/recovery_mode_state.h"
#include "gui/testing/emulated_app.h"
#include "unit_lookup.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace merovane::testing {
namespace {

using namespace std::chrono_literals;
using devices::DeviceIdentity;
using dsp_protocol::Model;
namespace nm = screen::normal_mode;
namespace rm = screen::recovery_mode;

// Sixteen hex digits, which the screen shows in groups of four: this one is expected as
// "0000-0000-0000-00D4". The two constants below are built from it in turn, so the three must stay
// in this order, and the text must parse because the result is dereferenced unchecked.
const std::string recovery_serial_text = "00000000000000D4";
const dsp_protocol::SerialNumber recovery_serial =
    *dsp_protocol::parse_serial_number(recovery_serial_text);
const DeviceIdentity recovery_unit_id = DeviceIdentity::physical(recovery_serial, Model::Kestavo8);

// Addresses a recovery screen message to the one unit these tests plug in, so a test can dispatch
// it without finding and clicking the button.
app::Message recovery(rm::RecoveryModeMessage m) {
    return devices::to_unit(recovery_unit_id, std::move(m));
}

// The payload's meaning depends on the dialog: for ExportProfiles, 2 picks a profile while
// export_selected starts the export.
app::Message modal(rm::DialogIndex dialog, std::uint8_t payload) {
    return recovery(rm::message::Modal{rm::modal_message(dialog, payload)});
}

// Null means the unit is not in recovery, which the tests also use to see that it has left, by a
// reflash or an unplug. The pointer leads into the given state, so it is looked up afresh after
// the app has run.
const rm::RecoveryModeState* recovery_unit(const app::AppState& s) {
    auto it = s.devices->recovery_units.find(recovery_serial);
    return it == s.devices->recovery_units.end() ? nullptr : &it->second;
}

// Plugs the unit and waits for its recovery screen.
void open_recovery(EmulatedApp& app, const EmulatedUnit& unit) {
    app.plug(unit);
    ASSERT_TRUE(app.run_until([](const app::AppState& s) { return recovery_unit(s) != nullptr; }));
    app.run_for(50ms);
}

// Nothing is clicked or dispatched here: plugging the unit in must be enough to select it and open
// its screen. The unit must also be missing from the normal mode map, as the two maps are kept
// apart.
TEST(RecoveryMode, AUnitThatBootsIntoRecoveryOpensTheRecoveryScreen) {
    EmulatedApp app;
    auto unit = emulated_recovery_kestavo8(recovery_serial_text);
    open_recovery(app, unit);
    EXPECT_EQ(app.state().selected_device, recovery_unit_id);
    EXPECT_FALSE(app.state().devices->units.contains(recovery_unit_id));
    EXPECT_TRUE(app.gui().find_text("Recovery Mode"));
    EXPECT_TRUE(app.gui().find_text("Serial number:"));
    EXPECT_TRUE(app.gui().find_text("0000-0000-0000-00D4"));
    // The dump's slots hold the unit's customised profiles.
    for (const auto& slot : recovery_unit(app.state())->slots)
        EXPECT_EQ(slot, (dsp_protocol::DumpSlotState{dsp_protocol::DumpSlotState::Valid{false}}));
    EXPECT_TRUE(app.gui().find_text("Valid (Customised)"));
}

TEST(RecoveryMode, TheSupportAddressIsALinkInTheNoticesLastSentence) {
    const std::string address(app::default_support_address);
    for (const ui::ScreenSize size : {ui::ScreenSize{1280, 900}, ui::ScreenSize{600, 600}}) {
        SCOPED_TRACE(size.width);
        EmulatedAppOptions options;
        options.window_size = size;
        // Where the notice wraps depends on the width of its words, so both window sizes are laid
        // out with real text measurements.
        options.real_text_measurer = true;
        EmulatedApp app(options);
        auto unit = emulated_recovery_kestavo8(recovery_serial_text);
        open_recovery(app, unit);
        // One paragraph: its last sentence is not laid out in pieces, so it
        // wraps as a whole, the address inside it.
        const auto notice = app.gui().find_key("recovery-support-address");
        ASSERT_TRUE(notice);
        const std::string& whole = notice->node->text;
        EXPECT_TRUE(whole.ends_with("Please contact us at " + address +
                                    " for further assistance, if required."));
        // The paragraph itself ends with these words, so this relies on find_text comparing an
        // element's whole text and not a part of it.
        EXPECT_FALSE(app.gui().find_text(" for further assistance, if required."))
            << "no element of its own";
        const auto paragraph = app.user().find(ui::testing::text(whole));
        // The key leads to the address's own rectangle here, though the node found by the same key
        // above holds the whole notice. That is why the paragraph is looked up by its text.
        const auto link = app.user().find(ui::testing::key("recovery-support-address"));
        ASSERT_TRUE(paragraph && link);
        EXPECT_TRUE(paragraph->rect.contains(link->rect));
        EXPECT_LT(link->rect.height(), 30) << "the address's words on one line";
        // A click on the paragraph's first words copies nothing; one on the
        // address copies it.
        app.user().click_at(app.state().main_window, paragraph->rect.topLeft() + QPoint(4, 6));
        // This has to be checked before the address is clicked, since that click produces the very
        // effect that must be absent here.
        EXPECT_FALSE(app.gui().find_effect<ui::effect::WriteClipboard>());
        ASSERT_TRUE(app.user().click(ui::testing::key("recovery-support-address")));
        EXPECT_EQ(app.gui().find_effect<ui::effect::WriteClipboard>(),
                  (ui::effect::WriteClipboard{address}));
    }
}

TEST(RecoveryMode, AReflashFromTheCarriedImageBringsTheUnitBackInNormalMode) {
    EmulatedAppOptions options;
    options.carried_firmware = generated_firmware();
    EmulatedApp app(options);
    auto unit = emulated_recovery_kestavo8(recovery_serial_text);
    open_recovery(app, unit);
    app.dispatch(recovery(rm::message::OpenReflash{}));
    // The capture must be open before the second start is dispatched, and at Debug level, for the
    // refusal to be counted below.
    base::ScopedLogCapture log(base::Level::Debug);
    ASSERT_TRUE(app.gui().find_text("Flash v1.9"));
    app.dispatch(modal(rm::DialogIndex::Reflash, rm::reflash::start));
    // A second click while it runs sends nothing more.
    app.dispatch(modal(rm::DialogIndex::Reflash, rm::reflash::start));
    ASSERT_TRUE(recovery_unit(app.state())->operation);
    EXPECT_TRUE(app.gui().find_text("Flash in progress. Do not turn off your device..."));
    // The unit turning up in the normal mode map is not enough: its profiles load afterwards, and
    // the std::get below throws on a slot that is not Loaded.
    ASSERT_TRUE(app.run_until(
        [](const app::AppState& s) {
            const auto* u = nm::device_map_get(s.devices->units, recovery_unit_id);
            if (!u)
                return false;
            for (const auto& slot : u->profiles.slots)
                if (!std::holds_alternative<nm::slot::Loaded>(slot))
                    return false;
            return true;
        },
        120s));
    // Exactly one line shows that the first start was accepted and the second refused.
    EXPECT_EQ(
        log.with_message("A reflash is already in flight; ignoring the second request").size(), 1U);
    EXPECT_FALSE(recovery_unit(app.state()));
    const auto* back = nm::device_map_get(app.state().devices->units, recovery_unit_id);
    // Slots count from zero, so index 1 holds "Slot 2".
    EXPECT_EQ(std::get<nm::slot::Loaded>(back->profiles.slots[1]).editor.stored_name.text(),
              "Slot 2");
    ASSERT_TRUE(unit.firmware->successor_state);
    // Equal slots before and after show that the reflash left the stored profiles alone.
    EXPECT_EQ(unit.firmware->successor_state->slots, unit.firmware->slots);
}

TEST(RecoveryMode, TheFactoryResetRunsItsFiveStepsAndEndsWithTheDefaults) {
    EmulatedApp app;
    auto unit = emulated_recovery_kestavo8(recovery_serial_text);
    // Both values differ from the defaults of 60 and 12 expected below, so a reset that skipped
    // the settings would be noticed. They are set before the unit is plugged in.
    unit.firmware->settings.volume = 10;
    unit.firmware->settings.display_brightness = 3;
    open_recovery(app, unit);
    app.dispatch(recovery(rm::message::OpenFactoryReset{}));
    ASSERT_TRUE(app.gui().find_text("Factory Reset"));
    app.dispatch(modal(rm::DialogIndex::FactoryReset, rm::factory_reset::reset));
    EXPECT_TRUE(app.gui().find_text("Step 1 of 5: Restoring the device settings"));
    const std::string done =
        "Factory reset complete - settings and all four profiles are back to their defaults";
    ASSERT_TRUE(app.run_until([&](const app::AppState& s) { return has_toast(s, done); }, 60s));
    const auto* state = recovery_unit(app.state());
    ASSERT_NE(state, nullptr);
    EXPECT_FALSE(state->operation);
    EXPECT_FALSE(state->modal);
    ASSERT_TRUE(state->settings_read_back);
    // The settings are checked twice: as the app read them back, and in the emulated unit itself.
    EXPECT_EQ(state->settings_read_back->volume, 60);
    EXPECT_EQ(state->settings_read_back->display_brightness, 12);
    EXPECT_EQ(unit.firmware->settings.volume, 60);
    EXPECT_EQ(unit.firmware->settings.display_brightness, 12);
    const auto defaults = dsp_protocol::default_channels(Model::Kestavo8);
    for (std::size_t i = 0; i < 4; ++i) {
        auto stored = dsp_protocol::parse_profile(unit.firmware->slots[i], Model::Kestavo8);
        ASSERT_TRUE(stored) << i;
        EXPECT_EQ(*stored, defaults) << i;
        // Valid{true} marks a factory default profile and Valid{false} a customised one, as in the
        // first test.
        EXPECT_EQ(state->slots[i],
                  (dsp_protocol::DumpSlotState{dsp_protocol::DumpSlotState::Valid{true}}));
    }
    EXPECT_TRUE(app.gui().find_text("Valid (Factory default)"));
}

TEST(RecoveryMode, AnUnplugAtStepThreeEndsWithTheFailureText) {
    EmulatedApp app;
    auto unit = emulated_recovery_kestavo8(recovery_serial_text);
    open_recovery(app, unit);
    app.dispatch(recovery(rm::message::OpenFactoryReset{}));
    app.dispatch(modal(rm::DialogIndex::FactoryReset, rm::factory_reset::reset));
    ASSERT_TRUE(app.run_until([](const app::AppState& s) {
        const auto* u = recovery_unit(s);
        const auto* reset =
            u && u->operation ? std::get_if<rm::operation::FactoryReset>(&*u->operation) : nullptr;
        // The step counts from zero while the screen counts from one: step 0 is the settings and
        // step n is Profile n. At step 3 the settings and Profiles 1 and 2 are done and Profile 3
        // is being written, which is what the expected text says.
        return reset && reset->run.step == 3;
    }));
    app.unplug(unit);
    const std::string text =
        "Profile 3 could not be written.\n\nthe device was disconnected\n\nThe factory reset "
        "stopped there: the device settings and Profile 1 and Profile 2 were restored, and "
        "Profile 3 and Profile 4 left as they were. Turn the device off and on again, then run "
        "the factory reset once more.";
    ASSERT_TRUE(app.run_until([&](const app::AppState& s) { return has_toast(s, text); }, 10s));
    // The unit's state is gone by now, so the failure has to be told by a toast that outlives the
    // recovery screen.
    EXPECT_FALSE(recovery_unit(app.state()));
}

TEST(RecoveryMode, ProfilesExportedFromTheDumpImportAgain) {
    EmulatedApp app;
    auto unit = emulated_recovery_kestavo8(recovery_serial_text);
    open_recovery(app, unit);
    app.dispatch(recovery(rm::message::OpenExportProfiles{}));
    app.dispatch(modal(rm::DialogIndex::ExportProfiles, 2));
    app.dispatch(modal(rm::DialogIndex::ExportProfiles, rm::export_profiles::export_selected));
    // The export is left as a pending effect, which lets the test inspect the image and the
    // suggested name without a real file dialog.
    auto job = app.gui().find_effect<devices::ExportProfileFile>();
    ASSERT_TRUE(job);
    EXPECT_EQ(job->stem, "profile_2");
    EXPECT_TRUE(app.state().file_dialog_open);
    const auto key = file_ops::IntegrityKey::built_in();
    // Builds the file from the job's image in memory and reads it back with the same key and
    // model, so the round trip needs no disk.
    const auto file = file_ops::build_profile_file(*job->image, Model::Kestavo8, key);
    auto imported = file_ops::read_profile_file(file, Model::Kestavo8, key);
    ASSERT_TRUE(imported);
    EXPECT_EQ(imported->meta.name.text(), "Slot 2");
    // Answers the pending effect as if the user had saved to this path. Only then is the dialog
    // flag cleared and the toast shown, with the path taken from this answer.
    ASSERT_TRUE(app.gui().complete<devices::ExportProfileFile>(
        file_ops::ExportSaved{"/home/user/profile_2.dat"}));
    app.run_for(20ms);
    EXPECT_FALSE(app.state().file_dialog_open);
    EXPECT_TRUE(has_toast(app.state(), "Profile 2 saved to \"/home/user/profile_2.dat\""));
}

} // namespace
} // namespace merovane::testing
