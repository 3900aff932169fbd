// Number and text fields are Tab stops in the order they are laid out, on a
// real shown window: Tab reaches a field ready to type over, typing changes
// it, Tab leaves it and commits, and the keyboard focus is drawn.
#include "gui_widget/spin_box_widget.h"
#include "gui_widget/text_input_widget.h"
#include "ui/testing/harness.h"

#include <QImage>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

namespace gui_widget::field_tab_stops_tests {
namespace {

// Runs a small program with a text field and two spin boxes in a shown window and drives it with
// simulated keys, clicks and wheel turns. Each input is followed by a settle, after which the
// tests read either the program's state or the widget that holds the focus. Field changes travel
// as messages through `update` into `State`, and `view` builds the fields from that state again.
// The drawing tests instead grab a field focused in two ways and compare pixels, so the window
// must be exposed first.
struct Name {
    std::string text;
};
// Gain and Trim carry the same payload but must stay separate types: `std::get_if` by type needs
// each alternative to occur once in the variant, and the type is what tells `update` which field
// changed.
struct Gain {
    SpinBoxChange change;
};
struct Trim {
    SpinBoxChange change;
};
struct Pressed {};
using Msg = std::variant<Name, Gain, Trim, Pressed>;
using E = ui::Elements<Msg>;

struct State {
    std::string name = "Main";
    // Values count tenths here: the field starts at 0.0, runs from -120.0 to 30.0 and moves by 0.5
    // a step.
    SpinBoxValue gain = *SpinBoxValue::make(FractionDigits::One, 0, -1200, 300, 5);
    SpinBoxValue trim = *SpinBoxValue::make(FractionDigits::One, 0, -1200, 300, 5);
};

ui::Program<State, Msg> program() {
    ui::Program<State, Msg> p;
    // A Pressed message matches none of the branches and leaves the state alone; the button serves
    // as a known place to start tabbing from.
    p.update = [](State& s, Msg m) {
        if (auto* n = std::get_if<Name>(&m))
            s.name = n->text;
        if (auto* g = std::get_if<Gain>(&m))
            s.gain.apply(g->change);
        if (auto* t = std::get_if<Trim>(&m))
            s.trim.apply(t->change);
        return ui::Task<Msg>();
    };
    p.view = [](const State& s, ui::WindowId) {
        TextInput name("Name", Value(s.name));
        name.on_input =
            ui::handler<Msg, std::string>([](std::string t) { return Msg(Name{std::move(t)}); });
        ManagedSpinBox gain(s.gain, ui::handler<Msg, SpinBoxChange>(
                                        [](SpinBoxChange c) { return Msg(Gain{std::move(c)}); }));
        ManagedSpinBox trim(s.trim, ui::handler<Msg, SpinBoxChange>(
                                        [](SpinBoxChange c) { return Msg(Trim{std::move(c)}); }));
        // The order of this column is the Tab order the tests expect, and the keys are the names
        // by which they look the widgets up.
        return E::column({E::button("Before").on_press(Pressed{}).key("before"),
                          text_input<Msg>(std::move(name)).key("name"),
                          spin_box<Msg>(std::move(gain)).width(ui::Length::fixed(120)).key("gain"),
                          spin_box<Msg>(std::move(trim)).width(ui::Length::fixed(120)).key("trim"),
                          E::space().height(ui::Length::fixed(100))});
    };
    return p;
}

struct Window : ui::testing::ProgramWindow<State, Msg> {
    Window() : ProgramWindow(program(), {}, {300, 300}) {}
    QPoint centre(QWidget* w) { return w->mapTo(win, w->rect().center()); }
    // The key goes to the window, not to a widget, so Qt's own focus handling picks the receiver.
    // Sending it straight to a field would pass even if Tab had not moved the focus there.
    void press(Qt::Key k, Qt::KeyboardModifiers mods = {}) {
        QTest::keyClick(win->windowHandle(), k, mods);
        h.settle();
    }
    // Settles once after the last character, so the keys of one text follow each other with no
    // settle between them.
    void type(const char* text) {
        for (const char* c = text; *c; ++c)
            QTest::keyClick(win->windowHandle(), *c);
        h.settle();
    }
    void click(QPoint at) {
        QTest::mouseClick(win->windowHandle(), Qt::LeftButton, {}, at);
        h.settle();
    }
    // Sends one notch down (an angle delta of -120) directly to `target`, whether or not it has
    // the focus. The event is marked spontaneous so that Qt takes it for one from the window
    // system.
    void wheel_down(QWidget* target) {
        const QPointF local = target->rect().center();
        QWheelEvent e(local, target->mapToGlobal(local), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QSpontaneKeyEvent::setSpontaneous(&e);
        qApp->notify(target, &e);
        h.settle();
    }
    // Tab from the button at the top of the window until `k` has the focus.
    void tab_to(const char* k) {
        key("before")->setFocus(Qt::OtherFocusReason);
        h.settle();
        // The bound ends the loop when Tab never reaches the field; the assertion below then
        // reports the key. A fatal assertion needs a void function and leaves only this helper,
        // not the test that called it.
        for (int i = 0; i < 6 && !key(k)->hasFocus(); ++i)
            press(Qt::Key_Tab);
        ASSERT_TRUE(key(k)->hasFocus()) << k;
    }
};

TEST(FieldTabStops, TabVisitsTheFieldsInLayoutOrderAndBack) {
    Window w;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.win));
    w.tab_to("name");
    w.press(Qt::Key_Tab);
    EXPECT_TRUE(w.key("gain")->hasFocus());
    w.press(Qt::Key_Tab);
    EXPECT_TRUE(w.key("trim")->hasFocus());
    w.press(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_TRUE(w.key("gain")->hasFocus());
    w.press(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_TRUE(w.key("name")->hasFocus());
}

TEST(FieldTabStops, TypingIntoAFieldReachedByTabReplacesItAndTabCommits) {
    Window w;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.win));
    w.tab_to("name");
    w.type("Sub");
    EXPECT_EQ(w.h.state().name, "Sub") << "the text is typed over";

    w.press(Qt::Key_Tab);
    ASSERT_TRUE(w.key("gain")->hasFocus());
    // No digit or point of the old "0.0" may survive: the field has to arrive with its text
    // selected, so that "-3.5" replaces it and is stored as -35 tenths.
    w.type("-3.5");
    EXPECT_EQ(w.h.state().gain.value(), 0) << "nothing committed while typing";
    w.press(Qt::Key_Tab);
    EXPECT_EQ(w.h.state().gain.value(), -35) << "Tab commits the number typed";
    EXPECT_TRUE(w.key("trim")->hasFocus()) << "and goes on";
    EXPECT_EQ(w.h.state().trim.value(), 0);
}

TEST(FieldTabStops, AFieldReachedByTabTakesTheWheel) {
    Window w;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.win));
    w.tab_to("gain");
    w.wheel_down(w.key("gain"));
    EXPECT_EQ(w.h.state().gain.value(), -5) << "Tab chose the field";
    // The focus is still on "gain" here, so this turn reaches a field that is merely under the
    // wheel.
    w.wheel_down(w.key("trim"));
    EXPECT_EQ(w.h.state().trim.value(), 0) << "the field nobody chose is left";
}

TEST(FieldTabStops, TheKeyboardFocusIsDrawnAndAClickDrawsNoRing) {
    for (const char* k : {"name", "gain"}) {
        SCOPED_TRACE(k);
        Window w; // never Tabbed in: a click shows no ring
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w.win));
        QWidget* field = w.key(k);
        w.click(w.centre(field));
        ASSERT_TRUE(field->hasFocus());
        const QImage by_click = field->grab().toImage();
        // Out and back with the keyboard, the pointer still over the field.
        w.press(Qt::Key_Tab);
        w.press(Qt::Key_Backtab, Qt::ShiftModifier);
        ASSERT_TRUE(field->hasFocus());
        const QImage by_tab = field->grab().toImage();
        // Both focused; the ring runs along the edge, caret and selection
        // lie inside the padding.
        const int y = by_tab.height() / 2;
        bool ring = false;
        // Only the outermost columns at mid-height are compared, because further in a different
        // caret or selection would also change pixels and pass for a ring. One differing pixel is
        // enough.
        for (int x : {0, 1, 2, by_tab.width() - 2, by_tab.width() - 1})
            ring = ring || by_tab.pixel(x, y) != by_click.pixel(x, y);
        EXPECT_TRUE(ring);
    }
}

TEST(FieldTabStops, AClickAfterTheKeyboardWasUsedDrawsNoRing) {
    // The same click on a field, in a window never Tabbed in and in one
    // where Tab was used before: both draw the field as a click focuses it.
    Window plain;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(plain.win));
    plain.click(plain.centre(plain.key("trim")));
    ASSERT_TRUE(plain.key("trim")->hasFocus());
    const QImage by_click = plain.key("trim")->grab().toImage();

    Window tabbed;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(tabbed.win));
    tabbed.tab_to("gain");
    tabbed.click(tabbed.centre(tabbed.key("trim")));
    ASSERT_TRUE(tabbed.key("trim")->hasFocus());
    // Comparing whole images also covers caret and selection, which works because both windows
    // have the same size and are clicked at the same spot.
    EXPECT_EQ(tabbed.key("trim")->grab().toImage(), by_click);
    const QImage gain_idle = tabbed.key("gain")->grab().toImage();
    tabbed.press(Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_TRUE(tabbed.key("gain")->hasFocus());
    const QImage gain_tabbed = tabbed.key("gain")->grab().toImage();
    const int y = gain_tabbed.height() / 2;
    // The reference picture was taken while "trim" had the focus, so the left edge of "gain" is
    // compared without and with the ring.
    EXPECT_NE(gain_tabbed.pixel(0, y), gain_idle.pixel(0, y))
        << "the next Tab draws the ring again";
}

} // namespace
} // namespace gui_widget::field_tab_stops_tests
