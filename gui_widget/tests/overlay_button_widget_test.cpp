// The overlay button realised in a window: a click opens its pop-up over
// the window, the pop-up's buttons publish, a click elsewhere or Escape
// closes it, and with close_on_content_click a click in it closes it too.
#include "gui_widget/overlay_button_widget.h"
#include "ui/testing/harness.h"

#include <QAbstractButton>
#include <QTest>
#include <gtest/gtest.h>

namespace gui_widget::overlay_button_widget_tests {
namespace {

// Opens a window with an overlay button whose pop-up holds two more buttons, and clicks through it
// with events sent to the window. A button in the pop-up publishes a Pick and update stores its
// unit in State, while the open flag is read from the overlay button's widget. The tests therefore
// check the pick and the pop-up separately, after the harness has settled.
struct Pick {
    int unit;
};
using Msg = std::variant<Pick>;
using E = ui::Elements<Msg>;

struct State {
    // 0 stands for nothing picked yet; the pop-up's buttons publish 8 and 4.
    int picked = 0;
    bool close_on_click = false;
};

ui::Program<State, Msg> program() {
    ui::Program<State, Msg> p;
    p.update = [](State& s, Msg m) {
        s.picked = std::get<Pick>(m).unit;
        return ui::Task<Msg>();
    };
    p.view = [](const State& s, ui::WindowId) {
        OverlayButtonRecord r;
        r.label = "Select Device...";
        r.close_on_content_click = s.close_on_click;
        r.popup_side = PopupSide::Below;
        auto popup = E::column({E::button("Kestavo-8").on_press(Pick{8}).key("k8"),
                                E::button("Kestavo-4").on_press(Pick{4}).key("k4")});
        return E::column({overlay_button<Msg>(r, popup).key("selector"), E::vertical_space(),
                          E::button("Other").key("other")});
    };
    return p;
}

struct Window {
    ui::testing::Harness<State, Msg> h;
    ui::WindowId id;
    QWidget* win = nullptr;
    explicit Window(State initial) : h(program(), initial) {
        ui::WindowSettings ws;
        ws.size = {300, 300};
        // The window is opened first, as its id is what finds both the QWidget and the reconciler.
        id = h.open_window(ws);
        win = h.core().window(id);
    }
    OverlayButtonWidget* button() {
        return dynamic_cast<OverlayButtonWidget*>(
            h.core().reconciler(id)->widget_for_key("selector"));
    }
    // In window coordinates, as click() expects; mapTo needs w to be a descendant of win.
    QPoint centre(QWidget* w) { return w->mapTo(win, w->rect().center()); }
    void click(QPoint at) {
        QTest::mouseClick(win->windowHandle(), Qt::LeftButton, {}, at);
        h.settle();
    }
    // Call it while the pop-up is open: popup_widget() is null once it has closed. Nested buttons
    // are searched too, and the result is null when no text matches.
    QWidget* in_popup(const char* text) {
        for (auto* b : button()->popup_widget()->findChildren<QAbstractButton*>())
            if (b->text() == text)
                return b;
        return nullptr;
    }
};

TEST(OverlayButtonWidget, OpensBelowPublishesFromItsPopupAndClosesOutside) {
    Window w({});
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.win));
    OverlayButtonWidget* b = w.button();
    ASSERT_NE(b, nullptr);
    w.click(w.centre(b));
    ASSERT_TRUE(b->state().is_open);
    QWidget* popup = b->popup_widget();
    ASSERT_NE(popup, nullptr);
    // The top of the pop-up's parent widget is compared with the row just under the button, where
    // PopupSide::Below puts it.
    EXPECT_EQ(popup->parentWidget()->geometry().top(), b->mapTo(w.win, QPoint(0, b->height())).y());

    QWidget* k4 = w.in_popup("Kestavo-4");
    ASSERT_NE(k4, nullptr);
    w.click(w.centre(k4));
    EXPECT_EQ(w.h.state().picked, 4);
    EXPECT_TRUE(b->state().is_open) << "stays open without close_on_content_click";

    w.click(w.centre(w.h.core().reconciler(w.id)->widget_for_key("other")));
    EXPECT_FALSE(b->state().is_open);
    EXPECT_EQ(b->popup_widget(), nullptr);

    // The button toggles: open, then closed again by a click on it.
    w.click(w.centre(b));
    EXPECT_TRUE(b->state().is_open);
    w.click(w.centre(b));
    EXPECT_FALSE(b->state().is_open);

    // Escape closes it.
    w.click(w.centre(b));
    ASSERT_TRUE(b->state().is_open);
    // The key does not go through click(), so the harness is settled by hand.
    QTest::keyClick(w.win->windowHandle(), Qt::Key_Escape);
    w.h.settle();
    EXPECT_FALSE(b->state().is_open);
}

TEST(OverlayButtonWidget, AClickOnItsContentClosesItWhenAsked) {
    State s;
    // Set before the Window is built, since the harness starts from this State and the view passes
    // the flag on.
    s.close_on_click = true;
    Window w(s);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.win));
    OverlayButtonWidget* b = w.button();
    w.click(w.centre(b));
    ASSERT_TRUE(b->state().is_open);
    w.click(w.centre(w.in_popup("Kestavo-8")));
    // One click does both: the pick arrives and the pop-up closes.
    EXPECT_EQ(w.h.state().picked, 8);
    EXPECT_FALSE(b->state().is_open);
}

} // namespace
} // namespace gui_widget::overlay_button_widget_tests
