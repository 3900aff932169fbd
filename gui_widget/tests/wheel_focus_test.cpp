// A page of fields in a scroll area, driven as a user does: the wheel over a
// field nobody chose scrolls the page and changes nothing; once the field
// has the focus (a click, or Tab for the pick list) the wheel steps it. The
// pick list also opens and chooses with the keyboard.
#include "gui_widget/feedback_cores.h"
#include "gui_widget/placed_widget.h"
#include "gui_widget/spin_box_widget.h"
#include "ui/testing/harness.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

namespace gui_widget::wheel_focus_tests {
namespace {

struct Gain {
    SpinBoxChange change;
};
struct Rate {
    int rate;
};
using Msg = std::variant<Gain, Rate>;
using E = ui::Elements<Msg>;

struct State {
    SpinBoxValue gain = *SpinBoxValue::make(FractionDigits::One, 0, -1200, 300, 5);
    int rate = 96;
    int changes = 0;
};

ui::Program<State, Msg> program() {
    ui::Program<State, Msg> p;
    p.update = [](State& s, Msg m) {
        ++s.changes;
        if (auto* g = std::get_if<Gain>(&m))
            s.gain.apply(g->change);
        if (auto* r = std::get_if<Rate>(&m))
            s.rate = r->rate;
        return ui::Task<Msg>();
    };
    p.view = [](const State& s, ui::WindowId) {
        ManagedSpinBox gain(s.gain, ui::handler<Msg, SpinBoxChange>(
                                        [](SpinBoxChange c) { return Msg(Gain{std::move(c)}); }));
        PickListRecord rate = make_pick_list<int>(
            {48, 96, 192}, s.rate, [](int v) { return std::to_string(v) + " kHz"; },
            [](int v) { return std::any(Msg(Rate{v})); });
        return E::scrollable(
            E::column({E::space().height(ui::Length::fixed(120)),
                       spin_box<Msg>(std::move(gain)).width(ui::Length::fixed(120)).key("gain"),
                       placed_widget<PickListCore, Msg>(std::move(rate)).key("rate"),
                       E::space().height(ui::Length::fixed(1500))}));
    };
    return p;
}

struct Page : ui::testing::ProgramWindow<State, Msg> {
    Page() : ProgramWindow(program(), {}, {300, 300}) {}
    QPoint centre(QWidget* w) { return w->mapTo(win, w->rect().center()); }
    int scroll() { return win->findChild<QScrollArea*>()->verticalScrollBar()->value(); }
    // One notch toward the user, delivered as the platform's own wheel
    // (only a spontaneous wheel goes on to the page when a field leaves it).
    void wheel_down(QPoint at_window) {
        QWidget* target = win->childAt(at_window);
        ASSERT_NE(target, nullptr);
        const QPointF local = target->mapFrom(win, at_window);
        QWheelEvent e(local, win->mapToGlobal(QPointF(at_window)), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QSpontaneKeyEvent::setSpontaneous(&e);
        qApp->notify(target, &e);
        h.settle();
    }
    void click(QPoint at) {
        QTest::mouseClick(win->windowHandle(), Qt::LeftButton, {}, at);
        h.settle();
    }
    void key_press(Qt::Key k) {
        QTest::keyClick(win->windowHandle(), k);
        h.settle();
    }
};

TEST(WheelFocus, TheWheelOverFieldsNobodyChoseScrollsThePage) {
    Page p;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(p.win));
    for (const char* k : {"gain", "rate"}) {
        SCOPED_TRACE(k);
        QScrollArea* area = p.win->findChild<QScrollArea*>();
        area->verticalScrollBar()->setValue(0);
        p.h.settle();
        // The pick list may hold the focus the window gave its first
        // control on opening: nobody chose it either.
        QWidget* field = p.key(k);
        ASSERT_NE(field, nullptr);
        const int before = p.scroll();
        p.wheel_down(p.centre(field));
        EXPECT_GT(p.scroll(), before) << "the page scrolled";
        EXPECT_EQ(p.h.state().changes, 0) << "no value changed";
    }
    EXPECT_EQ(p.h.state().gain.value(), 0);
    EXPECT_EQ(p.h.state().rate, 96);
}

TEST(WheelFocus, AFocusedFieldTakesTheWheelNotchByNotch) {
    Page p;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(p.win));
    QWidget* gain = p.key("gain");
    p.click(p.centre(gain));
    ASSERT_TRUE(gain->hasFocus());
    const int before = p.scroll();
    for (int i = 0; i < 3; ++i)
        p.wheel_down(p.centre(gain));
    EXPECT_EQ(p.h.state().gain.value(), -15) << "three notches, three steps";
    EXPECT_EQ(p.scroll(), before) << "the page stays";

    // Tab goes on to the pick list, which then takes the wheel too.
    p.key_press(Qt::Key_Tab);
    QWidget* rate = p.key("rate");
    ASSERT_TRUE(rate->hasFocus());
    p.wheel_down(p.centre(rate));
    EXPECT_EQ(p.h.state().rate, 192);
    EXPECT_EQ(p.scroll(), before);
}

TEST(WheelFocus, ThePickListOpensAndChoosesWithTheKeyboard) {
    Page p;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(p.win));
    p.click(p.centre(p.key("gain")));
    p.key_press(Qt::Key_Tab);
    auto* rate = dynamic_cast<PlacedWidget<PickListCore>*>(p.key("rate"));
    ASSERT_NE(rate, nullptr);
    ASSERT_TRUE(rate->hasFocus());
    p.key_press(Qt::Key_Space);
    ASSERT_TRUE(rate->layer_open()) << "Space opens the list";
    EXPECT_EQ(rate->core().state.menu.hovered, 1U) << "on the current value";
    p.key_press(Qt::Key_Up);
    p.key_press(Qt::Key_Enter);
    EXPECT_FALSE(rate->layer_open());
    EXPECT_EQ(p.h.state().rate, 48);
    // Escape closes an open list without a choice.
    p.key_press(Qt::Key_Down);
    ASSERT_TRUE(rate->layer_open());
    p.key_press(Qt::Key_End);
    p.key_press(Qt::Key_Escape);
    EXPECT_FALSE(rate->layer_open());
    EXPECT_EQ(p.h.state().rate, 48);
}

// The list the keyboard opens may lie under the pointer resting where it
// clicked: the chosen entry stays highlighted until the pointer moves, and
// then the entry under it is.
TEST(WheelFocus, AListOpenedOverTheStillPointerKeepsItsEntryUntilThePointerMoves) {
    Page p;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(p.win));
    const QPoint rest = p.centre(p.key("gain"));
    QTest::mouseMove(p.win->windowHandle(), rest);
    p.click(rest);
    p.key_press(Qt::Key_Tab);
    auto* rate = dynamic_cast<PlacedWidget<PickListCore>*>(p.key("rate"));
    ASSERT_NE(rate, nullptr);
    p.key_press(Qt::Key_Space);
    ASSERT_TRUE(rate->layer_open());
    const DropDownLayout& list = rate->core().state.list;
    const auto under = [&](QPoint at) {
        return list.entry_at(Point{static_cast<double>(at.x()), static_cast<double>(at.y())},
                             rate->core().state.menu.scroll);
    };
    ASSERT_TRUE(under(rest).has_value()) << "the list opened over the pointer";
    ASSERT_NE(under(rest), std::optional<std::size_t>(1U)) << "over another entry";
    EXPECT_EQ(rate->core().state.menu.hovered, 1U) << "the current value stays highlighted";

    const QPoint moved = rest + QPoint(3, 0);
    QTest::mouseMove(p.win->windowHandle(), moved);
    p.h.settle();
    EXPECT_EQ(rate->core().state.menu.hovered, under(moved)) << "the pointer moved: its entry";
}

} // namespace
} // namespace gui_widget::wheel_focus_tests
