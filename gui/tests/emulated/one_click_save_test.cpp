// A value typed into the filter-editor window but not entered is saved by
// one click on that window's "Save Changes", and by the main window's
// "Save Changes" (the profile settings panel's button, or the File menu's
// item): every Save commits what was typed in any window of the unit, and a
// typed value that differs from the unit's is something to save.
#include "dsp_protocol/default_profile.h"
#include "dsp_protocol/profile/parse_profile.h"
#include "dsp_protocol/profile/serialise_profile.h"
#include "gui/screen/editor/profile_slot.h"
#include "gui/testing/emulated_app.h"
#include "gui_widget/spin_box_widget.h"
#include "output_filter_buttons.h"
#include "peak_unit.h"
#include "unit_lookup.h"

#include <QWidget>
#include <gtest/gtest.h>

namespace merovane::testing::one_click_save {
namespace {

using namespace std::chrono_literals;
using dsp_protocol::Model;
namespace nm = screen::normal_mode;

const PluggedKestavo8 saved_unit{"00000000000000E2"};

TEST(OneClickSave, AValueTypedButNotEnteredInTheFilterEditorIsSavedByOneClick) {
    EmulatedUnit unit = unit_with_a_peak(saved_unit.serial);
    EmulatedApp app(EmulatedAppOptions{.window_size = ui::ScreenSize{1280, 800}});
    app.plug(unit);
    ASSERT_TRUE(app.run_until([](const app::AppState& s) { return saved_unit.ready(s); }));
    app.run_for(100ms);
    QWidget* window = open_output_eq_editor(app);
    ASSERT_NE(window, nullptr);
    const ui::WindowId editor = *app.state().filter_editor_window;
    // Frequency, gain and Q of the one card; the gain is the second.
    const auto boxes = spin_boxes(*window);
    ASSERT_GE(boxes.size(), 3U);
    app.user().click_at(editor, boxes[1].center());
    app.user().key(Qt::Key_A, Qt::ControlModifier);
    app.user().type("6");
    app.run_for(20ms);
    ASSERT_TRUE(saved_unit.idle_and_saved(app.state()))
        << "typed, not entered: nothing to save yet";

    ASSERT_TRUE(app.user().click(ui::testing::text("Save Changes", editor)));
    ASSERT_TRUE(app.run_until(
        [&](const app::AppState& s) {
            auto stored = dsp_protocol::parse_profile(unit.firmware->slots[0], Model::Kestavo8);
            return saved_unit.idle_and_saved(s) && stored &&
                   !stored->outputs[0].eq_filters.empty() &&
                   stored->outputs[0].eq_filters[0] ==
                       dsp::EqFilter(dsp::eq::Peak{true, 1000, 60, 1410});
        },
        10s))
        << "one click saved the typed 6.0 dB";
}

// The main window's Save of a value typed into the filter-editor window but
// not entered, clicked in turn on the main window.
struct MainWindowSave {
    const char* name;
    std::vector<const char*> clicks;
};

class TypedInTheEditorSavedFromTheMainWindow : public ::testing::TestWithParam<MainWindowSave> {};

TEST_P(TypedInTheEditorSavedFromTheMainWindow, SavesTheTypedValue) {
    EmulatedUnit unit = unit_with_a_peak(saved_unit.serial);
    EmulatedApp app(EmulatedAppOptions{.window_size = ui::ScreenSize{1280, 800}});
    app.plug(unit);
    ASSERT_TRUE(app.run_until([](const app::AppState& s) { return saved_unit.ready(s); }));
    // The connection's toast lies over the settings panel's buttons at the
    // window's foot, and a press there would be the toast's.
    ASSERT_TRUE(app.run_until([](const app::AppState& s) { return s.toasts.empty(); }));
    app.run_for(100ms);
    QWidget* window = open_output_eq_editor(app);
    ASSERT_NE(window, nullptr);
    const ui::WindowId editor = *app.state().filter_editor_window;
    const auto boxes = spin_boxes(*window);
    ASSERT_GE(boxes.size(), 3U);
    app.user().click_at(editor, boxes[1].center());
    app.user().key(Qt::Key_A, Qt::ControlModifier);
    app.user().type("4.5");
    app.run_for(20ms);

    const ui::WindowId main = app.state().main_window;
    for (const char* label : GetParam().clicks) {
        ASSERT_TRUE(app.user().click(ui::testing::text(label, main))) << label;
        app.run_for(50ms);
    }
    const auto stored_gain = [&]() -> std::optional<std::int16_t> {
        auto stored = dsp_protocol::parse_profile(unit.firmware->slots[0], Model::Kestavo8);
        if (!stored || stored->outputs[0].eq_filters.empty())
            return std::nullopt;
        const auto* peak = std::get_if<dsp::eq::Peak>(&stored->outputs[0].eq_filters[0]);
        if (!peak)
            return std::nullopt;
        return peak->gain;
    };
    EXPECT_TRUE(app.run_until(
        [&](const app::AppState& s) { return saved_unit.idle_and_saved(s) && stored_gain() == 45; },
        10s))
        << "the unit holds gain " << ::testing::PrintToString(stored_gain());
}

INSTANTIATE_TEST_SUITE_P(OneClick, TypedInTheEditorSavedFromTheMainWindow,
                         ::testing::Values(MainWindowSave{"FileMenuItem", {"File", "Save Changes"}},
                                           MainWindowSave{"SettingsPanelButton", {"Save Changes"}}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace merovane::testing::one_click_save
