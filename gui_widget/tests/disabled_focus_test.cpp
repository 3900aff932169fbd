// Disabled controls on a real shown window take no Tab stop, and one that
// is disabled while it holds the focus hands it on, so the keyboard is never
// left on a control that cannot act.
#include "gui_widget/feedback_cores.h"
#include "gui_widget/placed_widget.h"
#include "gui_widget/spin_box_widget.h"
#include "gui_widget/text_input_widget.h"
#include "ui/testing/harness.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

namespace gui_widget::disabled_focus_tests {
namespace {

// Tabs through a column of different controls in a real window, once enabled and once locked, and
// compares the keys of the focused elements. The state's one flag decides whether the view
// attaches handlers to the controls between Start and End, and a control without a handler counts
// as disabled. A Lock message sets the flag while a window is running, which lets the second test
// disable the very control that holds the focus.
struct Lock {};
struct Edit {};
using Msg = std::variant<Lock, Edit>;
using E = ui::Elements<Msg>;

struct State {
    bool locked = false;
};

ui::Program<State, Msg> program() {
    ui::Program<State, Msg> p;
    p.update = [](State& s, Msg m) {
        if (std::holds_alternative<Lock>(m))
            s.locked = true;
        return ui::Task<Msg>();
    };
    p.view = [](const State& s, ui::WindowId) {
        // Start and End ignore this flag, so at least two Tab stops remain when everything between
        // them is locked.
        const bool on = !s.locked;
        TextInput name("Name", Value("Main"));
        if (on)
            name.on_input = ui::handler<Msg, std::string>([](std::string) { return Msg(Edit{}); });
        ManagedSpinBox gain(*SpinBoxValue::make(FractionDigits::One, 0, -100, 100, 5), {});
        if (on)
            gain.on_change =
                ui::handler<Msg, SpinBoxChange>([](SpinBoxChange) { return Msg(Edit{}); });
        PickListRecord source = make_pick_list(
            std::vector<int>{1, 2}, std::optional(1), [](int i) { return std::to_string(i); },
            [](int) { return std::any(Msg(Edit{})); });
        // The record is built with its handler already in place, so disabling it means clearing
        // that handler afterwards.
        if (!on)
            source.on_select = {};
        auto path = E::text_input("Path", "/tmp/a");
        if (on)
            path = path.on_input([](std::string) { return Msg(Edit{}); });
        auto apply = E::button("Apply");
        if (on)
            apply = apply.on_press(Edit{});
        return E::column({E::button("Start").on_press(Edit{}).key("start"),
                          text_input<Msg>(std::move(name)).key("name"),
                          spin_box<Msg>(std::move(gain)).width(ui::Length::fixed(120)).key("gain"),
                          placed_widget<PickListCore, Msg>(std::move(source)).key("source"),
                          path.key("path"), apply.key("apply"),
                          E::button("End").on_press(Edit{}).key("end")});
    };
    return p;
}

struct Window : ui::testing::ProgramWindow<State, Msg> {
    // The state is passed in at construction, so a window can start out locked without a Lock
    // message.
    explicit Window(State s) : ProgramWindow(program(), s, {300, 400}) {}
    std::string focused() {
        // Finds the element whose widget has the application's focus. The null check matters: with
        // nothing focused, an element without a widget would otherwise compare equal to the null
        // focus widget.
        for (const auto& e : h.core().reconciler(id)->elements())
            if (e.widget && e.widget == QApplication::focusWidget())
                return e.key;
        return "?";
    }
    // Records the focus after each of n steps, not just the last, so a wrong stop along the way
    // shows up.
    std::vector<std::string> tabs(int n, bool back = false) {
        std::vector<std::string> out;
        for (int i = 0; i < n; ++i) {
            if (back)
                QTest::keyClick(win->windowHandle(), Qt::Key_Backtab, Qt::ShiftModifier);
            else
                QTest::keyClick(win->windowHandle(), Qt::Key_Tab);
            h.settle();
            out.push_back(focused());
        }
        return out;
    }
};

using Keys = std::vector<std::string>;

TEST(DisabledFocus, EnabledControlsAreTabStopsDisabledOnesAreNot) {
    {
        // The inner scope destroys this window before the locked one opens, so the two do not
        // compete for the focus.
        Window w({false});
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w.win));
        w.key("start")->setFocus(Qt::OtherFocusReason);
        w.h.settle();
        EXPECT_EQ(w.tabs(6), (Keys{"name", "gain", "source", "path", "apply", "end"}));
    }
    Window w({true});
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.win));
    w.key("start")->setFocus(Qt::OtherFocusReason);
    w.h.settle();
    // With five controls skipped, the first Tab goes from Start to End and the second wraps round
    // to Start.
    EXPECT_EQ(w.tabs(2), (Keys{"end", "start"}));
    // Going back from Start wraps the other way, to End.
    EXPECT_EQ(w.tabs(1, true), (Keys{"end"}));
}

TEST(DisabledFocus, AControlDisabledWhileFocusedHandsTheFocusOn) {
    for (const char* k : {"name", "gain", "source", "path"}) {
        SCOPED_TRACE(k);
        Window w({false});
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w.win));
        w.key("start")->setFocus(Qt::OtherFocusReason);
        w.h.settle();
        // Six steps cover the stops after Start, so a control that is never reached ends the loop
        // and fails the assertion below instead of looping forever.
        for (int i = 0; i < 6 && w.focused() != k; ++i)
            w.tabs(1);
        ASSERT_EQ(w.focused(), k);
        // The unit goes busy: everything but Start and End is disabled.
        w.h.dispatch(Lock{});
        // The focus moves forward past the other disabled controls: from "name" it skips "gain",
        // "source", "path" and "apply", and it does not fall back to Start.
        EXPECT_EQ(w.focused(), "end");
    }
}

} // namespace
} // namespace gui_widget::disabled_focus_tests
