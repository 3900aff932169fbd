// The application's dialogs used from the keyboard alone once open: Tab
// moves through their controls, Space and Enter press and pick, and a
// question's destructive answer never takes the focus first.
#include "dsp_device/capability/siggen.h"
#include "gui/testing/emulated_app.h"
#include "gui/vocabulary/modal_message.h"
#include "unit_lookup.h"

#include <QApplication>
#include <QWidget>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace merovane::testing {
namespace {

using namespace std::chrono_literals;

// The widget the main window shows for `key`, or null.
QWidget* widget(EmulatedApp& app, const std::string& key) {
    // Looked up afresh on each call, so callers that press keys in between see the widget the
    // window holds now; a key that is not on screen gives null.
    return app.gui().core().reconciler(app.state().main_window)->widget_for_key(key);
}

// True when the focus is on `w` itself or on a widget nested in it, since a keyed element may hand
// the focus to an inner control. A null `w`, or no focus at all, counts as not focused.
bool focus_in(QWidget* w) {
    QWidget* focus = QApplication::focusWidget();
    return w && focus && (focus == w || w->isAncestorOf(focus));
}

// Presses Tab until the focus is in the element keyed `key`; false when it
// never gets there within a screenful of controls.
bool tab_to(EmulatedApp& app, const std::string& key) {
    // Looks before it presses, so an element that already has the focus costs no Tab. The bound
    // ends the loop when Tab cycles through the window without ever meeting the key.
    for (int i = 0; i < 30; ++i) {
        if (focus_in(widget(app, key)))
            return true;
        app.user().key(Qt::Key_Tab);
        app.run_for(20ms);
    }
    return false;
}

TEST(KeyboardPaths, TabThenSpaceInUnsavedChangesCancelsTheExit) {
    // Declared before the app because the message hook below holds a reference to it.
    std::vector<bool> answers;
    EmulatedAppOptions options;
    options.on_message = [&answers](const app::Message& m) {
        // The answer sits two variants deep: the boxed modal message first, then the kind of modal
        // inside it. Other messages pass by unrecorded.
        if (const auto* modal = std::get_if<app::BoxedMessage<app::Modal>>(&m))
            if (const auto* u = std::get_if<app::modal_message::UnsavedChanges>(&(*modal)->message))
                answers.push_back(u->exit);
    };
    EmulatedApp app(options);
    ASSERT_TRUE(app.user().click(ui::testing::text("New...")));
    ASSERT_TRUE(app.user().click(ui::testing::text("Kestavo-8")));
    app.run_for(200ms);
    // An edit to the new profile, so that Exit has unsaved changes to ask about.
    ASSERT_TRUE(app.user().click(ui::testing::text("Invert")));
    ASSERT_TRUE(app.user().click(ui::testing::text("File")));
    ASSERT_TRUE(app.user().click(ui::testing::text("Exit")));
    app.run_for(50ms);
    ASSERT_TRUE(app.user().shown(ui::testing::text("Unsaved Changes")));
    QWidget* exit = widget(app, "confirm");
    QWidget* cancel = widget(app, "cancel");
    ASSERT_TRUE(exit && cancel);
    EXPECT_FALSE(focus_in(exit)) << "the destructive answer does not hold the focus on opening";
    EXPECT_FALSE(focus_in(cancel)) << "nor anything a Space would press unseen";

    app.user().key(Qt::Key_Tab);
    app.run_for(20ms);
    EXPECT_TRUE(focus_in(cancel)) << "the first Tab reaches \"Cancel\"";
    app.user().key(Qt::Key_Space);
    app.run_for(50ms);
    // Exactly one answer, with `exit` false: a repeated message, or one that confirms the exit,
    // fails here.
    EXPECT_EQ(answers, std::vector<bool>{false});
    EXPECT_FALSE(app.state().modal);
    EXPECT_FALSE(app.user().shown(ui::testing::text("Unsaved Changes")));
}

TEST(KeyboardPaths, CopyProfileIsChosenAndAppliedWithKeys) {
    const PluggedKestavo8 unit{"00000000000000D7"};
    EmulatedApp app;
    app.plug(emulated_kestavo8(unit.serial));
    ASSERT_TRUE(app.run_until([&](const app::AppState& s) { return unit.ready(s); }));
    app.run_for(100ms);
    ASSERT_TRUE(app.user().click(ui::testing::text("File")));
    ASSERT_TRUE(app.user().click(ui::testing::text("Copy Profile...")));
    app.run_for(50ms);
    ASSERT_TRUE(app.user().shown(ui::testing::key("copy-to")));

    // To: Profile 2, 3 and 4; the list opens on Profile 2, Down moves to 3.
    ASSERT_TRUE(tab_to(app, "copy-to")) << "Tab reaches the \"To:\" list";
    app.user().key(Qt::Key_Space);
    app.run_for(20ms);
    app.user().key(Qt::Key_Down);
    // Return picks the highlighted entry, so the Tabs that follow move between the dialog's
    // controls again.
    app.user().key(Qt::Key_Return);
    app.run_for(20ms);
    ASSERT_TRUE(tab_to(app, "copy-apply")) << "Tab reaches \"Apply\"";
    app.user().key(Qt::Key_Space);
    app.run_for(200ms);
    EXPECT_TRUE(
        std::any_of(app.state().toasts.begin(), app.state().toasts.end(),
                    [](const app::Toast& t) { return t.text == "Copied profile 1 to profile 3"; }));
}

// A plugged unit whose screen is ready, as the tests below start.
struct Plugged {
    // Members are built in this order and destroyed in reverse, so the app goes before the unit
    // plugged into it.
    PluggedKestavo8 id;
    EmulatedUnit unit;
    EmulatedApp app;
    explicit Plugged(const char* serial) : id{serial}, unit(emulated_kestavo8(serial)) {
        app.plug(unit);
        // EXPECT rather than ASSERT, which returns from the function and so cannot stand in a
        // constructor; if the unit never becomes ready, the failure is recorded and the test body
        // still runs.
        EXPECT_TRUE(app.run_until([this](const app::AppState& s) { return id.ready(s); }));
        app.run_for(100ms);
    }
};

TEST(KeyboardPaths, SignalGeneratorLevelIsChosenAndPlayedWithKeys) {
    Plugged p("00000000000000D8");
    ASSERT_TRUE(p.app.user().click(ui::testing::text("Debug")));
    ASSERT_TRUE(p.app.user().click(ui::testing::text("Signal Generator")));
    p.app.run_for(200ms);
    ASSERT_TRUE(tab_to(p.app, "generator-amplitude")) << "Tab reaches the level list";
    p.app.user().key(Qt::Key_Space);
    p.app.run_for(20ms);
    p.app.user().key(Qt::Key_Home); // 0.0 dBFS, the first level
    p.app.user().key(Qt::Key_Return);
    p.app.run_for(20ms);
    ASSERT_TRUE(tab_to(p.app, "generator-action")) << "Tab reaches \"Enable\"";
    p.app.user().key(Qt::Key_Space);
    // Waits on the generator state held for the unit, which may be empty at first, hence the check
    // before `enabled` is read.
    ASSERT_TRUE(p.app.run_until([&](const app::AppState& s) {
        const auto& r = p.id.state(s)->signal_generator;
        return r && r->enabled;
    }));
    EXPECT_EQ(p.id.state(p.app.state())->signal_generator->level,
              dsp_device::capability::siggen_full_scale);
}

TEST(KeyboardPaths, DeviceSettingsSliderMovesWithArrowKeys) {
    Plugged p("00000000000000D9");
    // Set in the emulated firmware before the dialog opens, so the slider starts from a known 0.
    p.unit.firmware->settings.display_brightness = 0;
    ASSERT_TRUE(p.app.user().click(ui::testing::text("Device")));
    ASSERT_TRUE(p.app.user().click(ui::testing::text("Settings")));
    p.app.run_for(100ms);
    ASSERT_TRUE(tab_to(p.app, "display-brightness")) << "Tab reaches the brightness slider";
    p.app.user().key(Qt::Key_Right);
    p.app.run_for(100ms);
    // One Right takes the brightness from 0 to 3. It is read from the firmware, so the change must
    // have reached the unit and not just moved the slider.
    EXPECT_EQ(p.unit.firmware->settings.display_brightness, 3);
}

} // namespace
} // namespace merovane::testing
