// A button group on a real shown window is one Tab stop: the arrows move
// within it without pressing, Space or Enter press the segment reached.
#include "gui_widget/feedback_cores.h"
#include "gui_widget/placed_widget.h"
#include "ui/testing/harness.h"

#include <QTest>
#include <gtest/gtest.h>

namespace gui_widget::button_group_keys_tests {
namespace {

// Drives a group of three segments, placed between two plain buttons, with real Qt key and mouse
// events, and checks which messages reach the update function. The view gives each segment a Pick
// with its index. Update stores that index as the selection, from which the next view marks the
// segment, and appends it to a log the tests compare. Each simulated key is followed by settle(),
// so the message has been handled before a test looks at the focus or the state.
struct Pick {
    int index;
};
struct Pressed {};
using Msg = std::variant<Pick, Pressed>;
using E = ui::Elements<Msg>;

struct State {
    int selected = 0;
    // Keeps repeats and order, so pressing the same segment twice shows as {2, 2}; the selection
    // alone could not tell that from one press.
    std::vector<int> picks;
};

ui::Program<State, Msg> program() {
    ui::Program<State, Msg> p;
    p.update = [](State& s, Msg m) {
        // Pressed matches nothing here and leaves the state alone: the outer buttons serve only as
        // focus stops.
        if (auto* k = std::get_if<Pick>(&m)) {
            s.selected = k->index;
            s.picks.push_back(k->index);
        }
        return ui::Task<Msg>();
    };
    p.view = [](const State& s, ui::WindowId) {
        ButtonGroupRecord group;
        for (int i = 0; i < 3; ++i)
            group.options.push_back(
                {"Option " + std::to_string(i), std::any(Msg(Pick{i})), s.selected == i});
        return E::column({E::button("Before").on_press(Pressed{}).key("before"),
                          placed_widget<ButtonGroupCore, Msg>(std::move(group)).key("group"),
                          E::button("After").on_press(Pressed{}).key("after")});
    };
    return p;
}

TEST(ButtonGroupKeys, OneTabStopArrowsMoveAndSpacePresses) {
    ui::testing::Harness<State, Msg> h{program(), {}};
    ui::WindowSettings ws;
    ws.size = {400, 200};
    const ui::WindowId id = h.open_window(ws);
    QWidget* win = h.core().window(id);
    win->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(win));
    auto key = [&](const char* k) { return h.core().reconciler(id)->widget_for_key(k); };
    // The key goes to the window, not to a chosen widget, so the current focus decides who
    // receives it.
    auto press = [&](Qt::Key k, Qt::KeyboardModifiers mods = {}) {
        QTest::keyClick(win->windowHandle(), k, mods);
        h.settle();
    };
    key("before")->setFocus(Qt::OtherFocusReason);
    h.settle();
    press(Qt::Key_Tab);
    ASSERT_TRUE(key("group")->hasFocus());

    press(Qt::Key_Right);
    press(Qt::Key_Right);
    EXPECT_TRUE(h.state().picks.empty()) << "moving presses nothing";
    // The keys start at segment 0, so two Rights reach 2 and this one must stay there. If it
    // wrapped, Space would log 0 instead of 2.
    press(Qt::Key_Right); // already at the last
    press(Qt::Key_Space);
    EXPECT_EQ(h.state().picks, std::vector<int>{2});
    // Back from 2 to 1, so Enter adds 1 to the log.
    press(Qt::Key_Left);
    press(Qt::Key_Enter);
    EXPECT_EQ(h.state().picks, (std::vector<int>{2, 1}));
    EXPECT_TRUE(key("group")->hasFocus()) << "the arrows stay inside";

    press(Qt::Key_Tab);
    EXPECT_TRUE(key("after")->hasFocus()) << "one stop for the whole group";
    press(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_TRUE(key("group")->hasFocus());
}

// A click on a segment makes it the one the keys go on from: Space then
// presses what was clicked, not where the arrows had been before.
TEST(ButtonGroupKeys, TheKeysGoOnFromTheSegmentClicked) {
    ui::testing::Harness<State, Msg> h{program(), {}};
    ui::WindowSettings ws;
    ws.size = {400, 200};
    const ui::WindowId id = h.open_window(ws);
    QWidget* win = h.core().window(id);
    win->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(win));
    auto key = [&](const char* k) { return h.core().reconciler(id)->widget_for_key(k); };
    auto press = [&](Qt::Key k) {
        QTest::keyClick(win->windowHandle(), k);
        h.settle();
    };
    key("before")->setFocus(Qt::OtherFocusReason);
    h.settle();
    press(Qt::Key_Tab);
    ASSERT_TRUE(key("group")->hasFocus());
    press(Qt::Key_Right); // the arrows reach Option 1

    // The cast gives access to the core, whose state holds the segment boxes laid out for this
    // window.
    auto* group = dynamic_cast<PlacedWidget<ButtonGroupCore>*>(key("group"));
    ASSERT_NE(group, nullptr);
    const auto& segments = group->core().state.segments;
    ASSERT_EQ(segments.size(), 3U);
    const Box& last = segments[2];
    // Segment boxes are relative to the group, so the middle of the last one is mapped to window
    // coordinates before the click.
    h.user().click_at(id, group->mapTo(win, QPoint(static_cast<int>(last.x + last.w / 2),
                                                   static_cast<int>(last.y + last.h / 2))));
    ASSERT_EQ(h.state().picks, std::vector<int>{2});
    ASSERT_TRUE(key("group")->hasFocus());

    // Had the click not moved the key position, Space would press Option 1 and the log would read
    // {2, 1}.
    press(Qt::Key_Space);
    EXPECT_EQ(h.state().picks, (std::vector<int>{2, 2}));
    press(Qt::Key_Left);
    press(Qt::Key_Space);
    EXPECT_EQ(h.state().picks, (std::vector<int>{2, 2, 1}));
}

} // namespace
} // namespace gui_widget::button_group_keys_tests
