// The menu bar, button group and toast layer realised in a window
// (offscreen): presses on the bar and its list, an outside press, a click on
// a segment, and a toast timing out and closing from its glyph.
#include "gui_widget/feedback_cores.h"
#include "gui_widget/placed_widget.h"
#include "ui/testing/harness.h"

#include <QTest>
#include <gtest/gtest.h>

namespace gui_widget::menu_widgets_tests {
namespace {

using namespace std::chrono_literals;

// Builds a small program with a menu bar, a button group and a toast layer, and drives it with
// mouse events sent to its window. A widget that is hit publishes a Msg, update records it in
// State, and the view is built from that State. The tests read both ends: State for what was
// published, and the widgets' cores for where to press and whether a layer is open.
struct Action {
    int id;
};
struct Dismiss {
    ToastId id;
};
using Msg = std::variant<Action, Dismiss>;
using E = ui::Elements<Msg>;

struct State {
    std::vector<int> actions;
    std::vector<ToastId> toasts;
};

// Sets the first byte and leaves the rest zero, so different n give different ids.
ToastId toast_id(std::uint8_t n) {
    ToastId i{};
    i[0] = n;
    return i;
}

ui::Program<State, Msg> program() {
    ui::Program<State, Msg> p;
    p.update = [](State& s, Msg m) {
        if (auto* a = std::get_if<Action>(&m))
            s.actions.push_back(a->id);
        // Takes the toast's card out of the next view; an id that is not listed changes nothing.
        if (auto* d = std::get_if<Dismiss>(&m))
            std::erase(s.toasts, d->id);
        return ui::Task<Msg>();
    };
    p.view = [](const State& s, ui::WindowId) {
        MenuRecord menu;
        // The numbers differ across the menu (1 to 3) and the group (10, 11), so the recorded
        // actions tell what was pressed.
        menu.entries = {{"File",
                         {{false, "Preferences", {}, Msg(Action{1})},
                          MenuItem::make_separator(),
                          {false, "Exit", {}, Msg(Action{2})}}},
                        {"Help", {{false, "About", {}, Msg(Action{3})}}}};
        ButtonGroupRecord group;
        group.options = {{"Mute", Msg(Action{10}), false}, {"Invert", Msg(Action{11}), true}};
        ToastLayerRecord toasts;
        // Wrapped as a Msg first, because std::any remembers the exact type and a bare Dismiss
        // would be another one.
        toasts.on_close = [](const ToastId& id) { return std::any(Msg(Dismiss{id})); };
        for (const ToastId& id : s.toasts)
            toasts.cards.push_back(toast_entry(id, "Saved", std::nullopt, toasts.on_close));
        return E::column({placed_widget<MenuCore, Msg>(menu).key("menu"),
                          placed_widget<ButtonGroupCore, Msg>(group).key("group"),
                          E::vertical_space(), E::button("Other").key("other"),
                          placed_widget<ToastLayerCore, Msg>(toasts).key("toasts")});
    };
    return p;
}

struct Window : ui::testing::ProgramWindow<State, Msg> {
    explicit Window(State s = {}) : ProgramWindow(program(), std::move(s), {500, 400}) {}
    template <class Core>
    PlacedWidget<Core>* get(const char* key) {
        // Null when the widget under that key has another core, so the tests assert on it before
        // use.
        return dynamic_cast<PlacedWidget<Core>*>(h.core().reconciler(id)->widget_for_key(key));
    }
    void click(QPoint at) {
        QTest::mouseClick(win->windowHandle(), Qt::LeftButton, {}, at);
        h.settle();
    }
};

TEST(MenuWidgets, TheBarOpensItsListAndAnItemActs) {
    Window w;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.win));
    auto* menu = w.get<MenuCore>("menu");
    ASSERT_NE(menu, nullptr);
    const QPoint file = menu->mapTo(w.win, QPoint(10, 15));
    w.click(file);
    ASSERT_TRUE(menu->layer_open());
    // 4 + 29.5 is 33.5, which becomes 34 in whole window pixels.
    QWidget* list = menu->layer_widget();
    // Right below the entry: 4 px above the slot and a slot 29.5 px high.
    EXPECT_EQ(list->mapTo(w.win, QPoint(0, 0)).y(), menu->mapTo(w.win, QPoint(0, 0)).y() + 34);
    // The separator counts as an item, so Exit is index 2. Subtracting the list's own y from the
    // item's gives the offset inside the list widget, and 5 px more lands within the row.
    const Box exit = menu->core().state.list.items[2];
    const QPoint at = list->mapTo(
        w.win, QPoint(20, static_cast<int>(exit.y - menu->core().state.list.bounds.y + 5)));
    QTest::mouseMove(w.win->windowHandle(), at);
    w.click(at);
    EXPECT_EQ(w.h.state().actions, std::vector<int>{2});
    EXPECT_FALSE(menu->layer_open());

    // Opened again, a press elsewhere closes it without an action.
    w.click(file);
    ASSERT_TRUE(menu->layer_open());
    QWidget* other = w.h.core().reconciler(w.id)->widget_for_key("other");
    w.click(other->mapTo(w.win, other->rect().center()));
    EXPECT_FALSE(menu->layer_open());
    // Still the one action from Exit: the outside press added none.
    EXPECT_EQ(w.h.state().actions.size(), 1U);
}

TEST(MenuWidgets, AButtonGroupPublishesOnReleaseOverTheSegment) {
    Window w;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.win));
    auto* group = w.get<ButtonGroupCore>("group");
    ASSERT_NE(group, nullptr);
    const Box second = group->core().state.segments[1];
    w.click(group->mapTo(w.win, QPoint(static_cast<int>(second.x + 5), 10)));
    EXPECT_EQ(w.h.state().actions, std::vector<int>{11});
    // Pressed on one segment, released on the other: nothing.
    QTest::mousePress(w.win->windowHandle(), Qt::LeftButton, {},
                      group->mapTo(w.win, QPoint(5, 10)));
    QTest::mouseRelease(w.win->windowHandle(), Qt::LeftButton, {},
                        group->mapTo(w.win, QPoint(static_cast<int>(second.x + 5), 10)));
    // The separate press and release bypass click(), so the harness is settled here before the
    // state is read.
    w.h.settle();
    EXPECT_EQ(w.h.state().actions.size(), 1U);
}

TEST(MenuWidgets, AToastTimesOutAndItsGlyphClosesIt) {
    State s;
    // The order matters: layouts[1] below belongs to the second id, toast 2.
    s.toasts = {toast_id(1), toast_id(2)};
    Window w(s);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.win));
    auto* layer = w.get<ToastLayerCore>("toasts");
    ASSERT_NE(layer, nullptr);
    w.h.advance(100ms);
    ASSERT_TRUE(layer->layer_open());
    w.h.advance(2s);
    // The newer toast's close glyph (window coordinates).
    const Box glyph = layer->core().state.layouts[1].close_box;
    w.click(QPoint(static_cast<int>(glyph.x + 3), static_cast<int>(glyph.y + 3)));
    EXPECT_EQ(w.h.state().toasts, std::vector<ToastId>{toast_id(1)});
    // 100 ms, 2 s and 3 s make 5.1 s, just past the 5 s after which toast 1 expires.
    w.h.advance(3s);
    EXPECT_TRUE(w.h.state().toasts.empty()) << "timed out 5 s after it appeared";
    w.h.advance(100ms);
    EXPECT_FALSE(layer->layer_open());
}

} // namespace
} // namespace gui_widget::menu_widgets_tests
