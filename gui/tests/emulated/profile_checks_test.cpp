// The shown profile's checks (its limits and its load estimates, each a
// walk of the whole editor) are worked out again only after a change that
// may touch a profile: never for a setting the unit applied, nor for the
// reload of the active slot that follows its save.
#include "dsp_protocol/profile/parse_profile.h"
#include "dsp_protocol/profile/serialise_profile.h"
#include "gui/testing/emulated_app.h"
#include "gui_widget/spin_box_widget.h"
#include "output_filter_buttons.h"
#include "peak_unit.h"
#include "unit_lookup.h"

#include <QWidget>
#include <gtest/gtest.h>

namespace merovane::testing::profile_checks {
namespace {

using namespace std::chrono_literals;
using dsp_protocol::Model;
using ui::testing::key;
using ui::testing::text;
namespace nm = screen::normal_mode;

const PluggedKestavo8 checked_unit{"00000000000000EA"};

// The counter lives in the unit's own state, and the lookup is dereferenced unchecked, so this is
// called only after the unit is ready.
std::uint64_t checks(const EmulatedApp& app) {
    return checked_unit.state(app.state())->profile_checks;
}

TEST(ProfileChecks, ASettingTheUnitAppliedChecksNoProfile) {
    EmulatedUnit unit = emulated_kestavo8(checked_unit.serial);
    // A known start away from the result: one wheel notch takes the brightness from 0 to the 3
    // expected below.
    unit.firmware->settings.display_brightness = 0;
    EmulatedApp app;
    app.plug(unit);
    ASSERT_TRUE(app.run_until([](const app::AppState& s) { return checked_unit.ready(s); }));
    app.run_for(100ms);
    ASSERT_TRUE(app.user().click(text("Device")));
    ASSERT_TRUE(app.user().click(text("Settings")));
    app.run_for(100ms);
    // Read after the settings page has opened, so that only the wheel's change falls between the
    // two readings.
    const std::uint64_t before = checks(app);
    ASSERT_TRUE(app.user().scroll(key("display-brightness"), 1));
    app.run_for(200ms);
    ASSERT_EQ(unit.firmware->settings.display_brightness, 3) << "the unit took the setting";
    EXPECT_EQ(checks(app), before);
}

bool reloading(const app::AppState& s) {
    // The state may be null and a unit may have nothing pending; both are tested before the kind
    // is read.
    const auto* unit = checked_unit.state(s);
    return unit && unit->pending &&
           std::holds_alternative<nm::pending::ReloadActive>(unit->pending->kind);
}

// Output 1's EQ filters open in the filter-editor window, opened by a click
// on the main window.
struct ProfileChecksInTheEqEditor : ::testing::Test {
    // Declared before the app, so it is built first and outlives it. The peak's gain starts at
    // -30, which is -3.0 dB.
    EmulatedUnit unit = unit_with_a_peak(checked_unit.serial);
    EmulatedApp app{EmulatedAppOptions{.window_size = ui::ScreenSize{1280, 800}}};
    ui::WindowId editor{};
    QPoint gain;

    // A fatal failure here keeps the test body from running, so the tests use `editor` and `gain`
    // without checking them.
    void SetUp() override {
        app.plug(unit);
        ASSERT_TRUE(app.run_until([](const app::AppState& s) { return checked_unit.ready(s); }));
        // The editor is opened by a click at a point, which a toast lying there would take.
        ASSERT_TRUE(app.run_until([](const app::AppState& s) { return s.toasts.empty(); }));
        QWidget* window = open_output_eq_editor(app);
        ASSERT_NE(window, nullptr);
        editor = *app.state().filter_editor_window;
        const auto field = gain_field(*window);
        ASSERT_TRUE(field);
        gain = *field;
    }

    // Refers into the app's state, so it is fetched anew after each run. std::get throws unless
    // the shown slot is loaded.
    const filter_editor::EqFiltersEditor& output_1_eq() {
        const auto& slot = checked_unit.state(app.state())
                               ->profiles.at(checked_unit.state(app.state())->profiles.shown_slot);
        return std::get<nm::slot::Loaded>(slot).editor.outputs[0].eq_filters;
    }
};

TEST_F(ProfileChecksInTheEqEditor, HoveringACardChecksNoProfile) {
    // Starting off the card makes the next move a real change, from no hovered row to row 0;
    // without one, an equal count would prove nothing.
    app.user().move_to(editor, QPoint(4, 4));
    app.run_for(50ms);
    ASSERT_EQ(output_1_eq().hovered, filter_editor::HoveredFilter::none());
    const std::uint64_t before = checks(app);
    app.user().move_to(editor, gain);
    app.run_for(50ms);
    ASSERT_EQ(output_1_eq().hovered, filter_editor::HoveredFilter::at_row(0));
    EXPECT_EQ(checks(app), before);
}

TEST_F(ProfileChecksInTheEqEditor, TheActiveSlotsReloadAfterASaveChecksNothingAgain) {
    app.user().click_at(editor, gain);
    // One notch raises the gain from -30 to -29, which gives the save something to write.
    app.user().scroll_at(editor, gain, 1);
    app.run_for(50ms);

    ASSERT_TRUE(app.user().click(text("Save Changes", editor)));
    ASSERT_TRUE(app.run_until(reloading, 10s)) << "the saved slot is the active one";
    // Taken while the reload is pending, so checks made by the edit and the save are already
    // counted and only the reload's could add more.
    const std::uint64_t written = checks(app);
    ASSERT_TRUE(app.run_until(
        [](const app::AppState& s) { return !reloading(s) && checked_unit.idle_and_saved(s); },
        10s));
    EXPECT_EQ(checks(app), written);
    // Parsed from the emulated unit's own slot, so it shows what reached the unit and not what the
    // editor holds.
    const auto stored = dsp_protocol::parse_profile(unit.firmware->slots[0], Model::Kestavo8);
    ASSERT_TRUE(stored && !stored->outputs[0].eq_filters.empty());
    EXPECT_EQ(stored->outputs[0].eq_filters[0], dsp::EqFilter(dsp::eq::Peak{true, 1000, -29, 1410}))
        << "the stepped gain was saved";
}

} // namespace
} // namespace merovane::testing::profile_checks
