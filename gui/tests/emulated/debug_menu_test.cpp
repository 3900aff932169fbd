// The Debug menu of a plugged unit, used as a user does: its entries open
// the telemetry window and the Signal Generator dialog.
#include "gui/testing/emulated_app.h"
#include "unit_lookup.h"

#include <QWidget>
#include <gtest/gtest.h>

namespace merovane::testing {
namespace {

using namespace std::chrono_literals;
using ui::testing::text;
namespace nm = screen::normal_mode;

// Each test plugs a new emulated unit with this serial into its own EmulatedApp, so neither
// depends on what the other left open. The telemetry window shows the same digits in groups of
// four, 0000-0000-0000-00D1.
const PluggedKestavo8 debugged{"00000000000000D1"};

TEST(DebugMenu, TelemetryOpensTheTelemetryWindowWithItsTitleAndView) {
    EmulatedApp app;
    app.plug(emulated_kestavo8(debugged.serial));
    ASSERT_TRUE(app.run_until([](const app::AppState& s) { return debugged.ready(s); }));
    ASSERT_TRUE(app.user().click(text("Debug")));
    ASSERT_TRUE(app.user().click(text("Telemetry")));
    app.run_for(300ms);
    ASSERT_TRUE(app.state().telemetry_window);
    // The assertion above guards this dereference: without an open telemetry window the optional
    // holds no id.
    const ui::WindowId window = *app.state().telemetry_window;
    const QWidget* shown = app.gui().core().window(window);
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(shown->isVisible());
    EXPECT_EQ(shown->windowTitle().toStdString(), "Device Telemetry");
    // Passing the window id ties the search to the telemetry window.
    EXPECT_TRUE(app.user().shown(text("Kestavo-8 \u00B7 0000-0000-0000-00D1", window)));
}

TEST(DebugMenu, SignalGeneratorOpensItsDialog) {
    EmulatedApp app;
    app.plug(emulated_kestavo8(debugged.serial));
    ASSERT_TRUE(app.run_until([](const app::AppState& s) { return debugged.ready(s); }));
    ASSERT_TRUE(app.user().click(text("Debug")));
    ASSERT_TRUE(app.user().click(text("Signal Generator")));
    app.run_for(100ms);
    const auto* unit = debugged.state(app.state());
    // This dialog is held in the unit's own state, not in the application's modal. Both the
    // pointer and the optional must be set before the variant is read.
    ASSERT_TRUE(unit && unit->modal);
    EXPECT_TRUE(std::holds_alternative<nm::dialog::SignalGenerator>(*unit->modal));
}

} // namespace
} // namespace merovane::testing
