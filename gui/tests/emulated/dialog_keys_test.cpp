// Enter and Escape in the dialogs, on the shown windows: Escape presses a
// dialog's own cancel or close control ("Cancel", "Close", "×") and never
// a destructive one, and Enter presses the focused button, in a dialog as
// on the window.
#include "gui/screen/recovery_mode/recovery_mode_state.h"
#include "gui/testing/emulated_app.h"
#include "unit_lookup.h"

#include <QApplication>
#include <QWidget>
#include <gtest/gtest.h>

namespace merovane::testing::dialog_keys {
namespace {

using namespace std::chrono_literals;
using ui::testing::key;
using ui::testing::Target;
using ui::testing::text;

// What the application shows before the first click: no unit plugged in, a unit in normal mode, or
// a unit in recovery mode.
enum class Start : std::uint8_t { StartCard, PluggedUnit, RecoveryUnit };

const PluggedKestavo8 normal_unit{"00000000000000E3"};
const std::string recovery_serial = "00000000000000E4";

// Brings the application to the chosen start. The unit is declared before the application, so it
// is built first and destroyed last. For StartCard a normal unit is still built but never plugged
// in, which leaves untouched() a firmware to read.
struct Fixture {
    EmulatedUnit unit;
    EmulatedApp app;
    explicit Fixture(Start start)
        : unit(start == Start::RecoveryUnit ? emulated_recovery_kestavo8(recovery_serial)
                                            : emulated_kestavo8(normal_unit.serial)),
          app([] {
              EmulatedAppOptions o;
              o.carried_firmware = generated_firmware();
              return o;
          }()) {
        if (start == Start::StartCard)
            return;
        app.plug(unit);
        // The two modes are awaited differently: a recovery unit appears in recovery_units, while
        // ready() asks about normal_unit only. A gtest ASSERT cannot be used in a constructor, so
        // a timeout here is recorded as a failure and the test body still runs.
        EXPECT_TRUE(app.run_until([start](const app::AppState& s) {
            return start == Start::RecoveryUnit ? !s.devices->recovery_units.empty()
                                                : normal_unit.ready(s);
        }));
        app.run_for(100ms);
    }
    // Nothing the dialogs could start has reached the unit or begun.
    [[nodiscard]] bool untouched() const {
        // Two traces are checked: an operation set on some recovery unit in the application's
        // state, and a restart counted by the emulated firmware. With no recovery unit the loop
        // has nothing to check and the restart count alone decides.
        const auto& s = app.state();
        for (const auto& [serial, r] : s.devices->recovery_units)
            if (r.operation)
                return false;
        return unit.firmware->restarts == 0;
    }
};

// One dialog and the way to it. The title serves twice: it must be shown after the clicks and gone
// after Escape.
struct EscapeCase {
    const char* name;
    Start start;
    std::vector<Target> open; // clicked in turn
    const char* title;
    // On the recovery page's lower half, which the wheel brings into view.
    bool lower = false;
};

class EscapeInDialog : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(EscapeInDialog, PressesItsOwnCancelOrClose) {
    Fixture f(GetParam().start);
    if (GetParam().lower) {
        // The negative count turns the wheel towards the page's foot, with the heading as the
        // scroll target. It has to come before the clicks in `open`, which need their button in
        // view.
        ASSERT_TRUE(f.app.user().scroll(key("recovery-heading"), -20));
        f.app.run_for(50ms);
    }
    for (const auto& t : GetParam().open) {
        ASSERT_TRUE(f.app.user().click(t)) << t.value;
        // Each click gets time to take effect, since the next target may exist only once a menu
        // has opened.
        f.app.run_for(100ms);
    }
    // Without this check a dialog that never opened would pass the test, because its title would
    // also be missing after Escape.
    ASSERT_TRUE(f.app.user().shown(text(GetParam().title)));
    f.app.user().key(Qt::Key_Escape);
    f.app.run_for(100ms);
    EXPECT_FALSE(f.app.user().shown(text(GetParam().title))) << "Escape closed it";
    EXPECT_TRUE(f.untouched());
    // A second Escape, with no dialog, changes nothing on the window.
    f.app.user().key(Qt::Key_Escape);
    f.app.run_for(100ms);
    EXPECT_TRUE(f.untouched());
}

// The name of each case becomes the end of its test's name, so it must be unique and hold only
// letters, digits or underscores. Menu entries are found by their text, the recovery page's
// buttons by key.
INSTANTIATE_TEST_SUITE_P(
    UnitAndUpdateDialogs, EscapeInDialog,
    ::testing::Values(
        EscapeCase{"DeviceSettings",
                   Start::PluggedUnit,
                   {text("Device"), text("Settings")},
                   "Device Settings"},
        EscapeCase{"SignalGenerator",
                   Start::PluggedUnit,
                   {text("Debug"), text("Signal Generator")},
                   "Signal Generator"},
        EscapeCase{
            "Firmware", Start::PluggedUnit, {text("Device"), text("Firmware\u2026")}, "Firmware"},
        EscapeCase{"CopyProfile",
                   Start::PluggedUnit,
                   {text("File"), text("Copy Profile...")},
                   "Copy Profile"},
        EscapeCase{"ExportProfiles",
                   Start::RecoveryUnit,
                   {key("recovery-export")},
                   "Export Profiles",
                   true},
        EscapeCase{"Reflash", Start::RecoveryUnit, {key("recovery-reflash")}, "Reflash Firmware"},
        EscapeCase{"FactoryReset",
                   Start::RecoveryUnit,
                   {key("recovery-factory-reset")},
                   "Factory Reset",
                   true},
        EscapeCase{
            "Restart", Start::RecoveryUnit, {key("recovery-restart")}, "Restart Device", true},
        EscapeCase{"Update",
                   Start::StartCard,
                   {text("Help"), text("Check for Updates")},
                   "Merovane Update"}),
    [](const auto& info) { return std::string(info.param.name); });

// True when the focus is on `w` or on a widget inside it. The equality test is needed because
// isAncestorOf() is false for the widget itself. A null `w`, or no focus at all, gives false.
bool focus_in(QWidget* w) {
    QWidget* focus = QApplication::focusWidget();
    return w && focus && (focus == w || w->isAncestorOf(focus));
}

// One dialog that Enter should close through a particular button, found by its key rather than its
// label.
struct EnterCase {
    const char* name;
    std::vector<Target> open;
    const char* title;
    const char* button; // the key of the button Tab reaches and Enter presses
};

class EnterInDialog : public ::testing::TestWithParam<EnterCase> {};

TEST_P(EnterInDialog, PressesTheFocusedButton) {
    Fixture f(Start::StartCard);
    auto& app = f.app;
    for (const auto& t : GetParam().open) {
        ASSERT_TRUE(app.user().click(t)) << t.value;
        app.run_for(100ms);
    }
    ASSERT_TRUE(app.user().shown(text(GetParam().title)));
    // The dialog is looked up in the main window's reconciler, so the keys in the cases must
    // belong to widgets of that window.
    const auto* reconciler = app.gui().core().reconciler(app.state().main_window);
    bool reached = false;
    // The focus is checked only after a Tab, so at least one is pressed even if the button had the
    // focus already. If the third Tab reaches it, the loop ends with three pressed, and a fourth
    // cannot move the focus on before Enter. After twelve without success the assertion below
    // fails.
    for (int i = 0; i < 12 && !reached; ++i) {
        app.user().key(Qt::Key_Tab);
        app.run_for(20ms);
        // The widget is looked up again after every Tab, so no pointer is kept across a run of the
        // application.
        reached = focus_in(reconciler->widget_for_key(GetParam().button));
    }
    ASSERT_TRUE(reached) << "Tab reaches " << GetParam().button;
    app.user().key(Qt::Key_Return);
    app.run_for(100ms);
    EXPECT_FALSE(app.user().shown(text(GetParam().title))) << "Enter pressed it";
}

// The last case makes its own unsaved edit: it opens a demo unit, clicks "Invert" and then asks to
// exit. Enter on "cancel" must make the question go away.
INSTANTIATE_TEST_SUITE_P(AppDialogs, EnterInDialog,
                         ::testing::Values(EnterCase{"CautionIUnderstand",
                                                     {text("Help"), text("Show Safety Message")},
                                                     "Caution",
                                                     "understood"},
                                           EnterCase{"PreferencesClose",
                                                     {text("File"), text("Preferences")},
                                                     "Application Preferences",
                                                     "modal-close"},
                                           EnterCase{"UnsavedChangesCancel",
                                                     {text("New..."), text("Kestavo-8"),
                                                      text("Invert"), text("File"), text("Exit")},
                                                     "Unsaved Changes",
                                                     "cancel"}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace merovane::testing::dialog_keys
