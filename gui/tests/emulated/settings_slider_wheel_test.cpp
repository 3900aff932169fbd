// The wheel over a Device Settings slider on the shown dialog: one notch
// moves the slider one stop, and that stop is what the unit is sent.
#include "gui/testing/emulated_app.h"
#include "unit_lookup.h"

#include <gtest/gtest.h>

namespace merovane::testing::settings_slider_wheel {
namespace {

using namespace std::chrono_literals;
using ui::testing::key;
using ui::testing::text;

TEST(SettingsSliderWheel, OneNotchMovesOneStopAndSendsIt) {
    const PluggedKestavo8 id{"00000000000000E5"};
    EmulatedUnit unit = emulated_kestavo8(id.serial);
    unit.firmware->settings.display_brightness = 0;
    EmulatedApp app;
    app.plug(unit);
    ASSERT_TRUE(app.run_until([&](const app::AppState& s) { return id.ready(s); }));
    app.run_for(100ms);
    ASSERT_TRUE(app.user().click(text("Device")));
    ASSERT_TRUE(app.user().click(text("Settings")));
    app.run_for(100ms);
    // Brightness stops are 3 apart on the unit: "Min" is 0, "Max" 15.
    for (const int expected : {3, 6, 9}) {
        ASSERT_TRUE(app.user().scroll(key("display-brightness"), 1));
        app.run_for(200ms);
        EXPECT_EQ(unit.firmware->settings.display_brightness, expected);
    }
    ASSERT_TRUE(app.user().scroll(key("display-brightness"), -1));
    app.run_for(200ms);
    EXPECT_EQ(unit.firmware->settings.display_brightness, 6) << "and one notch back";
}

} // namespace
} // namespace merovane::testing::settings_slider_wheel
