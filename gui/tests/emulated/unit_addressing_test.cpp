// Several units on the emulated bus, in both modes, through the whole
// application: what the user does on one unit, and what that unit answers,
// reaches it and no other, whichever unit the window shows by then; and an
// answer for a unit that has left is dropped without touching the others.
#include "base/log_capture.h"
#include "gui/devices/devices.h"
#include "gui/filter_editor/filter_editor_tasks.h"
#include "gui/screen/recovery_mode/recovery_mode_state.h"
#include "gui/testing/emulated_app.h"
#include "output_filter_buttons.h"
#include "unit_lookup.h"

#include <gtest/gtest.h>

namespace merovane::testing::unit_addressing {
namespace {

using namespace std::chrono_literals;
using ui::testing::key;
using ui::testing::text;

const PluggedKestavo8 normal_a{"00000000000000A1"};
const PluggedKestavo8 normal_c{"00000000000000C3"};
const std::string recovery_b_serial = "00000000000000B2";

const screen::recovery_mode::RecoveryModeState* recovery_b(const app::AppState& s) {
    const auto it = s.devices->recovery_units.find(kestavo8_identity(recovery_b_serial).serial);
    return it == s.devices->recovery_units.end() ? nullptr : &it->second;
}

// Chooses the unit listed as `label` in the device selector, as the user
// does, and closes the list again.
void choose_unit(EmulatedApp& app, const std::string& label, const PluggedKestavo8* expected) {
    ASSERT_TRUE(app.user().click(key("device-selector-button")));
    ASSERT_TRUE(app.user().click(text(label)));
    ASSERT_TRUE(app.user().click(key("device-selector-button")));
    if (expected) {
        ASSERT_EQ(app.state().selected_device, expected->id());
    }
}

// The unit bar's mute button of the shown unit.
void press_mute(EmulatedApp& app) {
    ASSERT_TRUE(app.user().click(key("mute-button")));
}

TEST(UnitAddressing, EachUnitTakesOnlyItsOwnMessagesInEitherMode) {
    EmulatedApp app{EmulatedAppOptions{.window_size = ui::ScreenSize{1280, 900}}};
    auto a = emulated_kestavo8(normal_a.serial);
    auto b = emulated_recovery_kestavo8(recovery_b_serial);
    auto c = emulated_kestavo8(normal_c.serial);
    for (const auto* unit : {&a, &b, &c})
        unit->firmware->settings.volume = 10;
    app.plug(a);
    app.plug(c);
    app.plug(b);
    ASSERT_TRUE(app.run_until([](const app::AppState& s) {
        return normal_a.ready(s) && normal_c.ready(s) && recovery_b(s) != nullptr;
    }));
    // The connect notices lie over the selector's list until they go.
    app.run_for(6s);

    // The factory reset of the unit in recovery mode, a run of commands,
    // while the units in normal mode poll theirs.
    choose_unit(app, "Kestavo-8 (2)", nullptr);
    ASSERT_EQ(app.state().selected_device, kestavo8_identity(recovery_b_serial));
    ASSERT_TRUE(app.user().scroll(key("recovery-heading"), -20));
    app.run_for(50ms);
    ASSERT_TRUE(app.user().click(key("recovery-factory-reset")));
    ASSERT_TRUE(app.user().click(key("confirm")));
    ASSERT_TRUE(recovery_b(app.state()) && recovery_b(app.state())->operation);
    const std::string done =
        "Factory reset complete - settings and all four profiles are back to their defaults";
    ASSERT_TRUE(app.run_until([&](const app::AppState& s) { return has_toast(s, done); }, 60s));
    EXPECT_EQ(b.firmware->settings.volume, 60) << "the defaults, on the unit reset";
    EXPECT_EQ(a.firmware->settings.volume, 10);
    EXPECT_EQ(c.firmware->settings.volume, 10);

    // One normal-mode unit is muted from its unit bar, and the window has
    // moved on to the other one before the unit's answer comes back.
    app.set_transfer_latency(100ms);
    const auto answers_a = normal_a.state(app.state())->outcomes_received;
    const auto answers_c = normal_c.state(app.state())->outcomes_received;
    choose_unit(app, "Kestavo-8 (1)", &normal_a);
    press_mute(app);
    choose_unit(app, "Kestavo-8 (3)", &normal_c);
    EXPECT_EQ(normal_a.state(app.state())->outcomes_received, answers_a) << "still on its way";
    ASSERT_TRUE(app.run_until([](const app::AppState& s) { return !normal_a.state(s)->pending; }));
    app.run_for(1s);
    EXPECT_TRUE(a.firmware->settings.muted);
    EXPECT_FALSE(b.firmware->settings.muted);
    EXPECT_FALSE(c.firmware->settings.muted);
    EXPECT_EQ(normal_a.state(app.state())->outcomes_received, answers_a + 1);
    EXPECT_EQ(normal_c.state(app.state())->outcomes_received, answers_c);
    EXPECT_TRUE(normal_a.state(app.state())->muted);
    EXPECT_FALSE(normal_c.state(app.state())->muted);
    for (const auto* plugged : {&normal_a, &normal_c}) {
        const auto* unit = plugged->state(app.state());
        ASSERT_NE(unit, nullptr);
        EXPECT_FALSE(unit->pending) << plugged->serial;
        EXPECT_FALSE(unit->modal) << plugged->serial;
        EXPECT_FALSE(unit->busy) << plugged->serial;
    }
    const auto* reset = recovery_b(app.state());
    ASSERT_NE(reset, nullptr);
    EXPECT_FALSE(reset->operation);
    EXPECT_FALSE(reset->modal);
}

// The unit goes while the file dialog of its filter import is open; the
// dialog's answer, a file chosen just as it closed, then finds no unit and
// is dropped: the unit left in its place reads nothing.
TEST(UnitAddressing, AnAnswerForAUnitThatHasLeftTouchesNoOther) {
    EmulatedApp app{EmulatedAppOptions{.window_size = ui::ScreenSize{1280, 800}}};
    auto a = emulated_kestavo8(normal_a.serial);
    auto c = emulated_kestavo8(normal_c.serial);
    app.plug(a);
    app.plug(c);
    ASSERT_TRUE(app.run_until(
        [](const app::AppState& s) { return normal_a.ready(s) && normal_c.ready(s); }));
    app.run_for(6s);
    choose_unit(app, "Kestavo-8 (1)", &normal_a);
    const auto at = output_filter_button_at(app, 0, "EQ Filters");
    ASSERT_TRUE(at);
    app.user().click_at(app.state().main_window, *at);
    app.run_for(50ms);
    ASSERT_TRUE(app.state().filter_editor_window);
    const ui::WindowId editor = *app.state().filter_editor_window;
    ASSERT_TRUE(app.user().click(text("Import...", editor)));
    app.run_for(50ms);
    ASSERT_TRUE(app.gui().find_effect<ui::effect::PickFile>());
    const auto before = normal_c.state(app.state())->outcomes_received;

    base::ScopedLogCapture logs(base::Level::Debug);
    app.unplug(a);
    app.run_for(500ms);
    ASSERT_FALSE(normal_a.state(app.state()));
    ASSERT_TRUE(app.gui().complete<ui::effect::CloseFileDialogs>(base::Unit{}));
    ASSERT_TRUE(app.gui().complete<ui::effect::PickFile>(
        std::optional<std::filesystem::path>("/tmp/filters.txt")));
    app.run_for(100ms);
    const auto dropped = logs.with_message("A message for a unit that is not here; dropped");
    EXPECT_EQ(dropped.size(), 1U);
    const auto* device = dropped.empty() ? nullptr : dropped[0].find("device");
    EXPECT_TRUE(device && base::field_text(*device) == devices::debug_text(normal_a.id()));

    EXPECT_FALSE(app.state().file_dialog_open);
    EXPECT_FALSE(app.gui().find_effect<filter_editor::ReadEqFilterFile>()) << "no unit reads it";
    const auto* other = normal_c.state(app.state());
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->outcomes_received, before);
    EXPECT_FALSE(other->modal);
    EXPECT_FALSE(other->busy);
    EXPECT_EQ(app.state().selected_device, normal_c.id());
}

} // namespace
} // namespace merovane::testing::unit_addressing
