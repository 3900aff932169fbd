// A row of tabs is one Tab stop: the keys pick tabs by sending what a click
// on them sends, pass over children that are no tabs, stop at the ends,
// and leave keys with modifiers alone; tabs that are buttons take no stop
// of their own.
#include "ui/testing/harness.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace ui::tab_row_tests {
namespace {

struct Pick {
    int tab;
};
struct Other {};
using Msg = std::variant<Pick, Other>;
using E = Elements<Msg>;

struct State {
    int current = 0;
    std::vector<int> picked;
};

// Tabs 0, 2 and 4 are mouse areas, 3 a button; 1 is a label between them
// and 5 a button without a press (disabled).
Program<State, Msg> program() {
    Program<State, Msg> p;
    p.update = [](State& s, Msg m) {
        if (const auto* pick = std::get_if<Pick>(&m)) {
            s.current = pick->tab;
            s.picked.push_back(pick->tab);
        }
        return Task<Msg>();
    };
    p.view = [](const State& s, WindowId) {
        auto area = [](int i) {
            return E::mouse_area(E::container(E::text("Tab " + std::to_string(i)))
                                     .padding(Padding::xy(5, 10)))
                .on_press(Pick{i})
                .key("tab-" + std::to_string(i));
        };
        auto row = E::row({area(0), E::text("|"), area(2),
                           E::button("Tab 3").on_press(Pick{3}).key("tab-3"), area(4),
                           E::button("Tab 5").key("tab-5")})
                       .tab_row(static_cast<std::size_t>(s.current))
                       .key("tabs");
        return E::column({E::button("before").on_press(Other{}).key("before"), row,
                          E::button("after").on_press(Other{}).key("after")});
    };
    return p;
}

struct Window : testing::ProgramWindow<State, Msg> {
    explicit Window(State s = {}) : ProgramWindow(program(), std::move(s), {500, 200}) {}
    void press(Qt::Key k, Qt::KeyboardModifiers m = {}) {
        QTest::keyClick(win->windowHandle(), k, m);
        h.settle();
    }
};

TEST(TabRow, IsOneTabStopBetweenTheControlsAroundIt) {
    Window w;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.win));
    w.key("before")->setFocus(Qt::OtherFocusReason);
    w.h.settle();
    w.press(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), w.key("tabs"));
    w.press(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), w.key("after")) << "the button tab is no stop";
    w.press(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), w.key("tabs"));
}

TEST(TabRow, KeysPickTheTabTheyReachAsAClickDoes) {
    struct Case {
        int from;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        std::optional<int> picked; // none: nothing sent
    };
    const Case cases[] = {
        {0, Qt::Key_Right, {}, 2},                             // over the label
        {2, Qt::Key_Right, {}, 3},                             // onto the button
        {3, Qt::Key_Left, {}, 2},                              //
        {2, Qt::Key_Left, {}, 0},                              // over the label
        {0, Qt::Key_Left, {}, std::nullopt},                   // no wrapping around
        {4, Qt::Key_Right, {}, std::nullopt},                  // past the disabled one: none left
        {0, Qt::Key_End, {}, 4},                               // the last that can be picked
        {4, Qt::Key_Home, {}, 0},                              //
        {0, Qt::Key_Home, {}, std::nullopt},                   // already there
        {0, Qt::Key_Right, Qt::ControlModifier, std::nullopt}, // not the row's
        {0, Qt::Key_Up, {}, std::nullopt},                     //
    };
    for (const Case& c : cases) {
        Window w;
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w.win));
        if (c.from != 0)
            w.h.dispatch(Pick{c.from});
        QWidget* tabs = w.key("tabs");
        w.key("before")->setFocus(Qt::OtherFocusReason);
        w.press(Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), tabs);
        const std::size_t before = w.h.state().picked.size();
        w.press(c.key, c.modifiers);
        const auto& picked = w.h.state().picked;
        SCOPED_TRACE(::testing::Message() << "from " << c.from << ", key " << c.key);
        if (c.picked) {
            ASSERT_EQ(picked.size(), before + 1);
            EXPECT_EQ(picked.back(), *c.picked);
        } else {
            EXPECT_EQ(picked.size(), before);
        }
        EXPECT_EQ(QApplication::focusWidget(), tabs) << "the row keeps the focus";
    }
}

// A view may name a current tab the row does not hold (its list of tabs
// shrank first): no tab is current then, and the keys pick none.
TEST(TabRow, ACurrentTabPastTheRowPicksNone) {
    for (const int current : {6, 7, 40}) {
        SCOPED_TRACE(current);
        Window w(State{current, {}});
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w.win));
        QWidget* tabs = w.key("tabs");
        w.key("before")->setFocus(Qt::OtherFocusReason);
        w.press(Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), tabs);
        for (const Qt::Key k : {Qt::Key_Left, Qt::Key_Right, Qt::Key_Home, Qt::Key_End})
            w.press(k);
        EXPECT_TRUE(w.h.state().picked.empty());
        EXPECT_EQ(QApplication::focusWidget(), tabs) << "the row keeps the focus";
    }
}

// A row that stops being a row of tabs gives its buttons their own Tab
// stops back, and a button added to it later keeps its own.
TEST(TabRow, ARowNoLongerOfTabsGivesItsButtonsTheirStopsBack) {
    struct Plain {
        bool more = false;
    };
    struct Flip {};
    using PMsg = std::variant<Flip, Plain>;
    using PE = Elements<PMsg>;
    struct PState {
        bool tabs = true;
        bool more = false;
    };
    Program<PState, PMsg> p;
    p.update = [](PState& s, PMsg m) {
        if (const auto* plain = std::get_if<Plain>(&m)) {
            s.tabs = false;
            s.more = plain->more;
        }
        return Task<PMsg>();
    };
    p.view = [](const PState& s, WindowId) {
        auto row = PE::row({PE::button("One").on_press(Flip{}).key("one"),
                            PE::button("Two").on_press(Flip{}).key("two")})
                       .key("row");
        if (s.more)
            row = row.push(PE::button("Three").on_press(Flip{}).key("three"));
        if (s.tabs)
            row = row.tab_row(0);
        return PE::column({PE::button("Plain").on_press(Plain{false}).key("plain"),
                           PE::button("Plain, three").on_press(Plain{true}).key("more"), row});
    };
    for (const bool more : {false, true}) {
        SCOPED_TRACE(more);
        testing::ProgramWindow<PState, PMsg> w(p, {}, {500, 200});
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w.win));
        ASSERT_TRUE(w.h.user().click(testing::key(more ? "more" : "plain")));
        ASSERT_FALSE(w.h.state().tabs);
        w.key(more ? "more" : "plain")->setFocus(Qt::OtherFocusReason);
        w.h.settle();
        std::vector<QWidget*> reached;
        for (int i = 0; i < (more ? 4 : 3); ++i) {
            QTest::keyClick(w.win->windowHandle(), Qt::Key_Tab);
            w.h.settle();
            reached.push_back(QApplication::focusWidget());
        }
        const std::vector<QWidget*> want =
            more ? std::vector<QWidget*>{w.key("one"), w.key("two"), w.key("three"), w.key("plain")}
                 : std::vector<QWidget*>{w.key("more"), w.key("one"), w.key("two")};
        EXPECT_EQ(reached, want);
    }
}

} // namespace
} // namespace ui::tab_row_tests
