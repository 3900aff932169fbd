// The pop-up button and the menu bar on a real shown window, used from the
// keyboard alone: each is a Tab stop with a drawn ring, opens on a key, the
// arrows move within what it opened, Enter chooses, Escape closes and leaves
// the focus on the control that opened it, and Tab closes and goes on.
#include "gui_widget/feedback_cores.h"
#include "gui_widget/overlay_button_widget.h"
#include "gui_widget/placed_widget.h"
#include "ui/testing/harness.h"

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QTest>
#include <gtest/gtest.h>

namespace gui_widget::drop_down_keys_tests {
namespace {

// Runs a menu bar and a pop-up button in one window and works them with simulated keys, plus one
// mouse click. Choices and menu toggles travel as messages into two logs in the state, so a test
// can tell moving from choosing and count how often the menu opened or closed. Focus is checked
// against the application's focus widget, the ring by comparing grabbed images, and the open or
// highlighted entry by reading the widgets' own state. The usual start is to focus "Before" and
// then tab to the control under test.
struct Pick {
    int value;
};
struct Pressed {};
struct Toggled {
    bool open;
};
using Msg = std::variant<Pick, Pressed, Toggled>;
using E = ui::Elements<Msg>;

struct State {
    bool close_on_click = false;
    std::vector<int> picks;
    // Holds true for an opening and false for a closing, in the order they were reported.
    std::vector<bool> toggles;
};

MenuRecord menu_record() {
    MenuRecord r;
    // Positions in the File list count the separator and the disabled entry: "Open" is 0, the
    // separator 1, "Print" 2 and "Exit" 3. The tests compare highlighted items with these
    // positions, while the Pick values 1, 2 and 3 identify what was chosen.
    r.entries = {{"File",
                  {{false, "Open", "Ctrl+O", std::any(Msg(Pick{1}))},
                   MenuItem::make_separator(),
                   {false, "Print", std::nullopt, {}}, // disabled
                   {false, "Exit", std::nullopt, std::any(Msg(Pick{2}))}}},
                 {"View", {{false, "Zoom In", std::nullopt, std::any(Msg(Pick{3}))}}}};
    r.on_toggle = [](bool open) { return std::any(Msg(Toggled{open})); };
    return r;
}

ui::Program<State, Msg> program() {
    ui::Program<State, Msg> p;
    p.update = [](State& s, Msg m) {
        if (const auto* k = std::get_if<Pick>(&m))
            s.picks.push_back(k->value);
        if (const auto* t = std::get_if<Toggled>(&m))
            s.toggles.push_back(t->open);
        return ui::Task<Msg>();
    };
    p.view = [](const State& s, ui::WindowId) {
        OverlayButtonRecord r;
        r.label = "Devices";
        // Taken from the state, so one program serves both for a pop-up that stays open after a
        // choice and for one that closes.
        r.close_on_content_click = s.close_on_click;
        auto popup = E::column({E::button("Unit A").on_press(Pick{10}).key("a"),
                                E::button("Unit B").on_press(Pick{20}).key("b"),
                                E::button("Unit C").on_press(Pick{30}).key("c")});
        // The column order sets the Tab order the tests rely on: menu, "Before", the pop-up
        // button, "After". From "Before", Tab therefore reaches the pop-up button and Shift+Tab
        // the menu.
        return E::column(
            {placed_widget<MenuCore, Msg>(menu_record()).key("menu"),
             E::button("Before").on_press(Pressed{}).key("before"),
             E::row({overlay_button<Msg>(r, popup).key("devices"), E::horizontal_space()}),
             E::vertical_space().height(ui::Length::fixed(120)),
             E::button("After").on_press(Pressed{}).key("after")});
    };
    return p;
}

struct Window : ui::testing::ProgramWindow<State, Msg> {
    explicit Window(State initial = {})
        : ProgramWindow(program(), std::move(initial), {400, 320}) {}
    // Null if the widget under that key is of another type.
    OverlayButtonWidget* devices() { return dynamic_cast<OverlayButtonWidget*>(key("devices")); }
    // The pop-up's button showing `text`, or null while it is closed.
    QWidget* in_popup(const char* text) {
        // Looked up again on each call, because the pop-up's widget exists only while it is open.
        QWidget* popup = devices()->popup_widget();
        if (!popup)
            return nullptr;
        // Matches by the visible label, so the labels in the pop-up must be distinct. A label that
        // is not found gives null, which focused() reports as false.
        for (auto* b : popup->findChildren<QAbstractButton*>())
            if (b->text() == text)
                return b;
        return nullptr;
    }
    void press(Qt::Key k, Qt::KeyboardModifiers mods = {}) {
        QTest::keyClick(win->windowHandle(), k, mods);
        h.settle();
    }
    void click(QWidget* w) {
        QTest::mouseClick(win->windowHandle(), Qt::LeftButton, {},
                          w->mapTo(win, w->rect().center()));
        h.settle();
    }
    // The null check keeps a missing widget from matching when nothing has the focus, since both
    // pointers would then be null.
    bool focused(QWidget* w) const { return w && QApplication::focusWidget() == w; }
};

// Whether any pixel along the left or right edge of `a` and `b` differs,
// halfway down (where the ring runs and nothing else changes).
bool edge_differs(const QImage& a, const QImage& b) {
    const int y = a.height() / 2;
    // Samples three columns at each side: for a width of 100 these are 0, 1, 2, 97, 98 and 99.
    // Both images must have the same size, as the coordinates come from the first one.
    for (int x : {0, 1, 2, a.width() - 3, a.width() - 2, a.width() - 1})
        if (a.pixel(x, y) != b.pixel(x, y))
            return true;
    return false;
}

TEST(OverlayButtonKeys, ATabStopThatDrawsTheRing) {
    Window w;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.win));
    QWidget* devices = w.devices();
    ASSERT_NE(devices, nullptr);
    // Grabbed before the button gets the focus, as the reference for both the ring and the later
    // return to the plain look.
    const QImage idle = devices->grab().toImage();
    w.key("before")->setFocus(Qt::OtherFocusReason);
    w.press(Qt::Key_Tab);
    ASSERT_TRUE(w.focused(devices)) << "Tab reaches the button after \"Before\"";
    EXPECT_TRUE(edge_differs(idle, devices->grab().toImage())) << "the ring is drawn";
    w.press(Qt::Key_Tab);
    EXPECT_TRUE(w.focused(w.key("after")));
    // Compares the whole image, not just the edges, so any trace left by the focus would fail.
    EXPECT_EQ(devices->grab().toImage(), idle) << "unfocused, it looks as before";
}

TEST(OverlayButtonKeys, SpaceOpensArrowsMoveEnterChoosesEscapeReturns) {
    Window w;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.win));
    w.key("before")->setFocus(Qt::OtherFocusReason);
    w.press(Qt::Key_Tab);
    ASSERT_TRUE(w.focused(w.devices()));

    w.press(Qt::Key_Space);
    ASSERT_TRUE(w.devices()->state().is_open);
    EXPECT_TRUE(w.focused(w.in_popup("Unit A"))) << "the focus goes to the first entry";
    w.press(Qt::Key_Down);
    EXPECT_TRUE(w.focused(w.in_popup("Unit B")));
    // From "Unit B" the first Down reaches "Unit C" and the second wraps to "Unit A". The Up that
    // follows wraps back to "Unit C", which is why Return then logs 30.
    w.press(Qt::Key_Down);
    w.press(Qt::Key_Down);
    EXPECT_TRUE(w.focused(w.in_popup("Unit A"))) << "Down wraps around";
    w.press(Qt::Key_Up);
    EXPECT_TRUE(w.focused(w.in_popup("Unit C")));
    EXPECT_TRUE(w.h.state().picks.empty()) << "moving chooses nothing";

    w.press(Qt::Key_Return);
    EXPECT_EQ(w.h.state().picks, std::vector<int>{30});
    EXPECT_TRUE(w.devices()->state().is_open) << "a list that stays open after a choice";

    w.press(Qt::Key_Escape);
    EXPECT_FALSE(w.devices()->state().is_open);
    // Closing removes the pop-up's widget as well as clearing the open flag.
    EXPECT_EQ(w.devices()->popup_widget(), nullptr);
    EXPECT_TRUE(w.focused(w.devices())) << "Escape gives the focus back to the button";
}

TEST(OverlayButtonKeys, DownOpensAndTabClosesAndMovesOn) {
    Window w;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.win));
    w.key("before")->setFocus(Qt::OtherFocusReason);
    w.press(Qt::Key_Tab);
    w.press(Qt::Key_Down);
    ASSERT_TRUE(w.devices()->state().is_open);
    EXPECT_TRUE(w.focused(w.in_popup("Unit A")));
    // The focus is inside the pop-up at this point, yet Tab continues from the button that opened
    // it and so lands on "After", not on "Unit B".
    w.press(Qt::Key_Tab);
    EXPECT_FALSE(w.devices()->state().is_open);
    EXPECT_TRUE(w.focused(w.key("after"))) << "Tab goes on from the button";
    EXPECT_TRUE(w.h.state().picks.empty());
}

TEST(OverlayButtonKeys, AChoiceThatClosesThePopupLeavesTheFocusOnTheButton) {
    // Sets close_on_click, which the view copies into the record; both logs start empty.
    Window w(State{true, {}, {}});
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.win));
    w.key("before")->setFocus(Qt::OtherFocusReason);
    w.press(Qt::Key_Tab);
    w.press(Qt::Key_Return);
    ASSERT_TRUE(w.devices()->state().is_open);
    // Opening put the focus on "Unit A", so one Down reaches "Unit B" and Space logs 20.
    w.press(Qt::Key_Down);
    w.press(Qt::Key_Space);
    EXPECT_EQ(w.h.state().picks, std::vector<int>{20});
    EXPECT_FALSE(w.devices()->state().is_open);
    EXPECT_TRUE(w.focused(w.devices()));
}

TEST(MenuBarKeys, ATabStopWhoseRingMarksTheEntryTheKeysActOn) {
    Window w;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.win));
    QWidget* menu = w.key("menu");
    ASSERT_NE(menu, nullptr);
    // The reference without focus; the images below are compared with it to see the ring appear,
    // move and vanish.
    const QImage idle = menu->grab().toImage();
    w.key("before")->setFocus(Qt::OtherFocusReason);
    w.press(Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_TRUE(w.focused(menu)) << "Shift+Tab from \"Before\" reaches the menu bar";
    const QImage on_file = menu->grab().toImage();
    w.press(Qt::Key_Right);
    const QImage on_view = menu->grab().toImage();
    EXPECT_NE(on_file, idle);
    EXPECT_NE(on_view, on_file) << "the ring moved to \"View\"";
    EXPECT_TRUE(w.h.state().toggles.empty()) << "moving along the bar opens nothing";
    // Right moved within the bar, but the bar is still a single stop: Tab leaves it from "View" as
    // it would from "File".
    w.press(Qt::Key_Tab);
    EXPECT_TRUE(w.focused(w.key("before")));
    EXPECT_EQ(menu->grab().toImage(), idle);
}

TEST(MenuBarKeys, DownOpensArrowsSkipWhatCannotBeChosenEnterChooses) {
    Window w;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.win));
    // A reference into the live widget, so later reads see the state as the keys change it.
    auto& core = dynamic_cast<PlacedWidget<MenuCore>*>(w.key("menu"))->core();
    w.key("before")->setFocus(Qt::OtherFocusReason);
    w.press(Qt::Key_Backtab, Qt::ShiftModifier);

    // Moves from "File" to "View" while the menu is closed; the Down after it then opens entry 1,
    // not entry 0.
    w.press(Qt::Key_Right);
    w.press(Qt::Key_Down);
    ASSERT_EQ(core.state.open_entry, std::optional<std::size_t>(1)) << "View opened";
    EXPECT_EQ(w.h.state().toggles, std::vector<bool>{true});
    // With a list open, Left switches to the neighbouring entry's list and highlights its first
    // item.
    w.press(Qt::Key_Left);
    ASSERT_EQ(core.state.open_entry, std::optional<std::size_t>(0)) << "File opened instead";
    EXPECT_EQ(core.state.list.hovered_item, std::optional<std::size_t>(0)) << "on \"Open\"";
    w.press(Qt::Key_Down);
    EXPECT_EQ(core.state.list.hovered_item, std::optional<std::size_t>(3))
        << "past the separator and the disabled \"Print\" to \"Exit\"";
    w.press(Qt::Key_Return);
    // "Exit" carries the value 2; its position in the list is 3.
    EXPECT_EQ(w.h.state().picks, std::vector<int>{2});
    EXPECT_FALSE(core.state.open_entry);
    // One opening and one closing: switching from "View" to "File" in between reported neither.
    EXPECT_EQ(w.h.state().toggles, (std::vector<bool>{true, false}));
    EXPECT_TRUE(w.focused(w.key("menu"))) << "the focus stays on the bar";
}

TEST(MenuBarKeys, EscapeClosesAndKeepsTheFocusTabClosesAndGoesOn) {
    Window w;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.win));
    auto& core = dynamic_cast<PlacedWidget<MenuCore>*>(w.key("menu"))->core();
    w.key("before")->setFocus(Qt::OtherFocusReason);
    w.press(Qt::Key_Backtab, Qt::ShiftModifier);
    w.press(Qt::Key_Space);
    ASSERT_TRUE(core.state.open_entry);
    w.press(Qt::Key_Escape);
    EXPECT_FALSE(core.state.open_entry);
    EXPECT_TRUE(w.focused(w.key("menu")));
    // Opening again straight after Escape shows that the bar kept the focus and still takes keys.
    w.press(Qt::Key_Return);
    ASSERT_TRUE(core.state.open_entry);
    w.press(Qt::Key_Tab);
    EXPECT_FALSE(core.state.open_entry);
    // "Before" follows the menu in the Tab order, so closing the list and moving on happen with a
    // single key.
    EXPECT_TRUE(w.focused(w.key("before")));
    EXPECT_TRUE(w.h.state().picks.empty());
}

TEST(MenuBarKeys, AClickOpensAListWithoutTakingTheFocus) {
    Window w;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.win));
    auto& core = dynamic_cast<PlacedWidget<MenuCore>*>(w.key("menu"))->core();
    QWidget* before = w.key("before");
    before->setFocus(Qt::OtherFocusReason);
    w.h.settle();
    QWidget* menu = w.key("menu");
    // A point 20 pixels from the left edge at half height falls on "File", so the assertion below
    // expects entry 0.
    QTest::mouseClick(w.win->windowHandle(), Qt::LeftButton, {},
                      menu->mapTo(w.win, QPoint(20, menu->height() / 2)));
    w.h.settle();
    ASSERT_EQ(core.state.open_entry, std::optional<std::size_t>(0));
    EXPECT_TRUE(w.focused(before));
    // The open list still hears the keys.
    w.press(Qt::Key_Down);
    // The click opened the list without a highlight, so the single Down landed on "Open" and
    // Return logs 1. Had "Open" been highlighted already, Down would have gone on to "Exit" and
    // logged 2.
    w.press(Qt::Key_Return);
    EXPECT_EQ(w.h.state().picks, std::vector<int>{1}) << "Down highlights \"Open\"";
}

} // namespace
} // namespace gui_widget::drop_down_keys_tests
