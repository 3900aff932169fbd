// A unit's dialog on the whole application, used as a user does: it lies
// over the unit's tabs and panel only, so while it shows the user still
// switches units with the device selector and opens the menus.
#include "gui/testing/emulated_app.h"
#include "unit_lookup.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

namespace merovane::testing {
namespace {

using namespace std::chrono_literals;
using ui::testing::key;
using ui::testing::text;
namespace nm = screen::normal_mode;

const PluggedKestavo8 dialog_owner{"00000000000000E1"};
const PluggedKestavo8 other_unit{"00000000000000E2"};

struct TwoUnits {
    EmulatedApp app{EmulatedAppOptions{.window_size = ui::ScreenSize{1280, 800}}};

    TwoUnits() {
        app.plug(emulated_kestavo8(dialog_owner.serial));
        app.plug(emulated_kestavo8(other_unit.serial));
        EXPECT_TRUE(app.run_until(
            [](const app::AppState& s) { return dialog_owner.ready(s) && other_unit.ready(s); }));
        app.run_for(100ms);
        // The connect notices lie over the selector's list until they go.
        app.run_for(6s);
        if (app.state().selected_device != dialog_owner.id()) {
            EXPECT_TRUE(app.user().click(key("device-selector-button")));
            EXPECT_TRUE(app.user().click(text("Kestavo-8 (1)")));
        }
        EXPECT_EQ(app.state().selected_device, dialog_owner.id());
    }
    // Device > Settings on the selected unit.
    void open_device_settings() {
        ASSERT_TRUE(app.user().click(text("Device")));
        ASSERT_TRUE(app.user().click(text("Settings")));
        app.run_for(100ms);
        const auto* unit = dialog_owner.state(app.state());
        ASSERT_TRUE(unit && unit->modal);
        ASSERT_TRUE(std::holds_alternative<nm::dialog::DeviceSettings>(*unit->modal));
        ASSERT_TRUE(app.user().shown(key("modal-frame")));
    }
};

TEST(UnitDialog, TheDeviceSelectorSwitchesUnitsWhileItShows) {
    TwoUnits t;
    t.open_device_settings();
    ASSERT_TRUE(t.app.user().click(key("device-selector-button")));
    ASSERT_TRUE(t.app.user().shown(key("device-selector-menu")))
        << "the selector is not under the dialog";
    ASSERT_TRUE(t.app.user().click(text("Kestavo-8 (2)")));
    t.app.run_for(100ms);
    EXPECT_EQ(t.app.state().selected_device, other_unit.id());
    EXPECT_FALSE(t.app.user().shown(key("modal-frame"))) << "the other unit has no dialog open";
    // The list stays open after a choice; the first unit's dialog waits
    // for it.
    ASSERT_TRUE(t.app.user().click(text("Kestavo-8 (1)")));
    t.app.run_for(100ms);
    EXPECT_TRUE(t.app.user().shown(key("modal-frame")));
}

TEST(UnitDialog, TheFileMenuOpensWhileItShows) {
    TwoUnits t;
    t.open_device_settings();
    ASSERT_TRUE(t.app.user().click(text("File")));
    ASSERT_TRUE(t.app.user().click(text("Preferences")));
    t.app.run_for(100ms);
    ASSERT_TRUE(t.app.state().modal) << "the menu is not under the dialog";
    EXPECT_TRUE(std::holds_alternative<app::modal::Preferences>(*t.app.state().modal));
}

TEST(UnitDialog, TheTabsUnderItDoNotReact) {
    TwoUnits t;
    t.open_device_settings();
    const auto shown = dialog_owner.state(t.app.state())->profiles.shown_slot;
    const int other = shown.value() == 2 ? 3 : 2;
    ASSERT_TRUE(t.app.user().click(key(fmt::format("profile-tab-{}", other))));
    EXPECT_EQ(dialog_owner.state(t.app.state())->profiles.shown_slot, shown);
}

} // namespace
} // namespace merovane::testing
