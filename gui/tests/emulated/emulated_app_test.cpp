// The whole application with emulated units on the bus: units are found,
// loaded, announced and selected; their order in the selector; a unit lost
// mid-read leaves the others working; a unit that needs a reset-required
// dialog opens it.
#include "base/log_capture.h"
#include "dsp_device/capability/profiles.h"
#include "dsp_device/emulator/fault.h"
#include "gui/devices/device_message.h"
#include "gui/devices/devices.h"
#include "gui/screen/editor/profile_slot.h"
#include "gui/testing/emulated_app.h"
#include "gui_widget/overlay_button_widget.h"
#include "gui_widget/spin_box_widget.h"
#include "unit_lookup.h"

#include <QTest>
#include <functional>
#include <gtest/gtest.h>

namespace merovane::testing {
namespace {

// The device selector's label as shown.
std::string selector_label(EmulatedApp& app) {
    const auto holder = app.gui().find_key("device-selector-button");
    // A missing button or one without content gives an empty label, so a comparison fails with a
    // readable message instead of a crash.
    if (!holder || holder->node->children.empty())
        return {};
    // The label is kept in the record of the holder's first child, not in the holder itself.
    const auto* r =
        std::any_cast<gui_widget::OverlayButtonElementRecord>(&holder->node->children[0]->record);
    return r ? r->button.label : std::string();
}

using namespace std::chrono_literals;
using devices::DeviceIdentity;
using dsp_protocol::Model;
namespace nm = screen::normal_mode;

const std::string serial_a = "00000000000000A1";
const std::string serial_b = "00000000000000B2";

DeviceIdentity identity_of(const std::string& serial) {
    // The parse result is dereferenced unchecked, so the serial must be a well-formed one like the
    // two constants above.
    return DeviceIdentity::physical(*dsp_protocol::parse_serial_number(serial), Model::Kestavo8);
}

const nm::DeviceState* unit_of(const app::AppState& s, const std::string& serial) {
    // Gives null while the application does not know the unit, which the tests use to wait for
    // arrival and removal. Look it up again after the application has run instead of keeping the
    // pointer.
    return nm::device_map_get(s.devices->units, identity_of(serial));
}

// A unit is listed before its profiles are read, so being present is not enough: one slot in any
// other state makes this false.
bool all_loaded(const app::AppState& s, const std::string& serial) {
    const auto* unit = unit_of(s, serial);
    if (!unit)
        return false;
    for (const auto& slot : unit->profiles.slots)
        if (!std::holds_alternative<nm::slot::Loaded>(slot))
            return false;
    return true;
}

TEST(EmulatedApp, APluggedUnitIsSelectedAndOpensWithItsFourProfiles) {
    EmulatedApp app;
    app.plug(emulated_kestavo8(serial_a));
    ASSERT_TRUE(app.run_until([](const app::AppState& s) { return all_loaded(s, serial_a); }));
    const auto* unit = unit_of(app.state(), serial_a);
    // The emulated unit names its profiles from 1 while slots count from 0, so slots[0] holds
    // "Slot 1".
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ(std::get<nm::slot::Loaded>(unit->profiles.slots[i]).editor.stored_name.text(),
                  "Slot " + std::to_string(i + 1));
    EXPECT_FALSE(unit->modal);
    EXPECT_EQ(app.state().selected_device, identity_of(serial_a));
    EXPECT_TRUE(has_toast(app.state(), "Kestavo-8 connected"));
    // The main window shows it.
    EXPECT_TRUE(app.gui().find_text("Profile 4 (Slot 4)").has_value());
}

TEST(EmulatedApp, UnitsAndADemoUnitAppearInTheSelectorsOrder) {
    EmulatedApp app;
    app.plug(emulated_kestavo8(serial_b));
    app.plug(emulated_kestavo8(serial_a));
    // The demo unit is requested before the wait, while the two plugged units may still be
    // loading. It still has to be listed after them and stay selected.
    app.dispatch(app::DeviceSelector{app::selector::NewDemo{Model::Kestavo8}});
    ASSERT_TRUE(app.run_until(
        [](const app::AppState& s) { return all_loaded(s, serial_a) && all_loaded(s, serial_b); }));
    ASSERT_TRUE(app.user().click(ui::testing::key("device-selector-button")));
    const auto menu = app.gui().find_key("device-selector-menu");
    ASSERT_TRUE(menu);
    std::vector<std::string> texts;
    // The lambda calls itself for the children, which needs a named std::function captured by
    // reference.
    std::function<void(const ui::detail::Node&)> walk = [&](const ui::detail::Node& n) {
        // A node is recorded before its children, so the texts come out in tree order, headings
        // ahead of the entries below them.
        if ((n.kind == ui::detail::Kind::Text || n.kind == ui::detail::Kind::Button) &&
            !n.text.empty())
            texts.push_back(n.text);
        for (const auto& c : n.children)
            walk(*c);
    };
    walk(*menu->node);
    // The whole list is compared, so a missing, extra or misplaced entry fails as well.
    EXPECT_EQ(texts,
              (std::vector<std::string>{"Connected Devices", "Kestavo-8 (1)", "Kestavo-8 (2)",
                                        "Demo Devices", "Demo Kestavo-8", "Close"}));
    // The demo unit was opened last and is the selected one.
    EXPECT_EQ(selector_label(app), "Demo Kestavo-8");
}

TEST(EmulatedApp, UnpluggingTheSelectedUnitSelectsTheNext) {
    EmulatedApp app;
    // Both units are kept in variables because unplug needs the same unit that was plugged.
    auto a = emulated_kestavo8(serial_a);
    auto b = emulated_kestavo8(serial_b);
    app.plug(a);
    app.plug(b);
    ASSERT_TRUE(app.run_until(
        [](const app::AppState& s) { return all_loaded(s, serial_a) && all_loaded(s, serial_b); }));
    // Selects the first unit explicitly, so that the unplugged one is the selected one whatever
    // plugging the second did to the selection.
    app.dispatch(app::DeviceSelector{app::selector::Select{identity_of(serial_a)}});
    app.unplug(a);
    ASSERT_TRUE(app.run_until([](const app::AppState& s) { return !unit_of(s, serial_a); }));
    EXPECT_EQ(app.state().selected_device, identity_of(serial_b));
    // With a single unit left the label carries no number.
    EXPECT_EQ(selector_label(app), "Kestavo-8 Connected");
}

TEST(EmulatedApp, AUnitUnpluggedMidReadLeavesTheOthersWorking) {
    EmulatedApp app;
    auto a = emulated_kestavo8(serial_a);
    auto b = emulated_kestavo8(serial_b);
    app.plug(a);
    // The first unit is fully loaded before the second arrives, so the fault can only interrupt
    // the second one's reads.
    ASSERT_TRUE(app.run_until([](const app::AppState& s) { return all_loaded(s, serial_a); }));
    // It leaves the bus as its second profile read arrives.
    b.unit->add_fault(
        dsp_device::emulator::on_nth_request(0x02, 2, dsp_device::emulator::fault::Disconnect{}));
    // Capturing starts after the first unit has connected and before the second is plugged;
    // otherwise the count of one below would not belong to the second unit alone.
    base::ScopedLogCapture logs;
    app.plug(b);
    // Waits for the toast because the unit's absence alone would also be true before it was ever
    // found.
    ASSERT_TRUE(app.run_until(
        [](const app::AppState& s) { return has_toast(s, "Kestavo-8 disconnected"); }));
    // It had loaded in normal mode before it went.
    EXPECT_EQ(logs.with_message("DSP connected").size(), 1U);
    EXPECT_EQ(unit_of(app.state(), serial_b), nullptr);
    EXPECT_EQ(app.state().selected_device, identity_of(serial_a));
    // The unit left still answers commands.
    const auto before = unit_of(app.state(), serial_a)->outcomes_received;
    app.dispatch(
        devices::to_unit(identity_of(serial_a), nm::NormalModeMessage(nm::message::SetVolume{20})));
    ASSERT_TRUE(app.run_until(
        [&](const app::AppState& s) { return unit_of(s, serial_a)->outcomes_received > before; }));
    EXPECT_EQ(app.state().devices->units.size(), 1U);
}

TEST(EmulatedApp, AUnitHoldingARestartOpensTheResetRequiredDialog) {
    EmulatedApp app;
    auto a = emulated_kestavo8(serial_a);
    // Set before plugging, so the application meets the pending restart on its first contact with
    // the unit.
    a.unit->state().requires_restart = true;
    app.plug(a);
    // Waits only for the unit to be listed, not for its profiles, since the dialog is what this
    // test is about.
    ASSERT_TRUE(
        app.run_until([](const app::AppState& s) { return unit_of(s, serial_a) != nullptr; }));
    const auto* unit = unit_of(app.state(), serial_a);
    ASSERT_TRUE(unit->modal);
    // The modal is an optional variant: the line above makes sure it holds something, and get_if
    // gives null if it is another dialog.
    const auto* dialog = std::get_if<nm::dialog::ResetRequired>(&*unit->modal);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->dialog.kind, screen::modal::ResetRequired::RestartPending);
    app.run_for(100ms);
    // Drawn over the screen in its frame, with no title and no close button.
    EXPECT_TRUE(app.gui().find_key("modal-frame").has_value());
    EXPECT_TRUE(app.gui()
                    .find_text("Your device is pending a restart following a firmware "
                               "upgrade.\n\nPlease turn your device off and then on again for "
                               "the process to complete.")
                    .has_value());
    EXPECT_FALSE(app.gui().find_key("modal-close").has_value());
}

TEST(EmulatedApp, AGainTypedIntoAnOutputIsSavedToTheUnit) {
    EmulatedApp app(EmulatedAppOptions{.window_size = ui::ScreenSize{1280, 800}});
    app.plug(emulated_kestavo8(serial_a));
    ASSERT_TRUE(app.run_until([](const app::AppState& s) { return all_loaded(s, serial_a); }));
    const auto controls = app.gui().find_key("output-channel-controls-0");
    ASSERT_TRUE(controls && controls->widget);
    std::vector<QWidget*> boxes;
    for (QWidget* w : controls->widget->findChildren<QWidget*>())
        if (dynamic_cast<ui::CoreWidget<gui_widget::SpinBoxCore>*>(w))
            boxes.push_back(w);
    // Guards the index below: the gain box is expected first and the delay box second.
    ASSERT_EQ(boxes.size(), 2U) << "gain and delay";
    QWidget* gain = boxes[0];
    QTest::mouseClick(gain, Qt::LeftButton, {}, QPoint(10, gain->height() / 2));
    // Selects the old text so that the typed value replaces it instead of being inserted into it.
    QTest::keyClick(gain, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(gain, "-3.5");
    // Return commits the typed text to the editor.
    QTest::keyClick(gain, Qt::Key_Return);
    app.run_for(50ms);
    // Finds the editor anew on each call, as the state changes between the checks. The explicit
    // return type keeps it a reference, where plain deduction would copy the whole editor.
    const auto editor = [&]() -> const screen::editor::ProfileEditor& {
        return std::get<nm::slot::Loaded>(unit_of(app.state(), serial_a)->profiles.slots[0]).editor;
    };
    // Gains are held as whole tenths of the typed value: -3.5 becomes -35.
    ASSERT_EQ(editor().outputs[0].gain.value(), -35);
    EXPECT_TRUE(nm::profile_has_unapplied_changes(editor()));
    ASSERT_TRUE(app.gui().press("Save Changes"));
    // Saving takes time, so the test waits until the stored gain has followed the edited one and
    // the profile no longer counts as changed.
    ASSERT_TRUE(app.run_until([&](const app::AppState&) {
        return editor().outputs[0].stored_gain == -35 &&
               !nm::profile_has_unapplied_changes(editor());
    }));
    // press reports false when there is no such button to press, which is how the saved state
    // shows on the screen.
    EXPECT_FALSE(app.gui().press("Save Changes")) << "nothing left to save";
}

} // namespace
} // namespace merovane::testing
