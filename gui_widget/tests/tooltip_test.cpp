// The application's tooltip on a shown window: a long tip wraps its lines
// within the 280 px box and shows them all, a narrow window narrows the tip
// to the window less twice the padding, and a content whose list is open
// shows no tip.
#include "gui_widget/feedback_cores.h"
#include "gui_widget/placed_widget.h"
#include "gui_widget/tooltip.h"
#include "ui/testing/harness.h"

#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

namespace gui_widget::tooltip_tests {
namespace {

using namespace std::chrono_literals;

struct Picked {
    int rate;
};
using Msg = std::variant<Picked>;
using E = ui::Elements<Msg>;

const char* const long_tip =
    "This filter is unstable as designed when using single-precision (32-bit) maths. The DSP "
    "will automatically coerce the filter back to stability.\nA second line of its own.";

struct State {
    int rate = 96;
};

ui::Program<State, Msg> program() {
    ui::Program<State, Msg> p;
    p.update = [](State& s, Msg m) {
        s.rate = std::get<Picked>(m).rate;
        return ui::Task<Msg>();
    };
    p.view = [](const State& s, ui::WindowId) {
        TooltipConfig right;
        right.position = TooltipPosition::Right;
        PickListRecord rates = make_pick_list<int>(
            {48, 96, 192}, s.rate, [](int v) { return std::to_string(v) + " kHz"; },
            [](int v) { return std::any(Msg(Picked{v})); });
        return E::column(
                   {tooltip<Msg>(E::button("Warning").key("warning"), long_tip, right)
                        .key("warning-tip"),
                    tooltip<Msg>(placed_widget<PickListCore, Msg>(std::move(rates)).key("rate"),
                                 "Sample rate")
                        .key("rate-tip"),
                    E::vertical_space()})
            .padding(ui::Padding::all(20))
            .spacing(20);
    };
    return p;
}

struct Window {
    ui::testing::Harness<State, Msg> h{program(), {}};
    ui::WindowId id;
    QWidget* win = nullptr;
    explicit Window(ui::ScreenSize size) {
        ui::WindowSettings ws;
        ws.size = size;
        id = h.open_window(ws);
        win = h.core().window(id);
        // The pointer starts off every anchor: a move to where it already
        // is (the last test's window) would bring no Enter.
        QTest::mouseMove(win->windowHandle(), QPoint(1, 1));
        h.settle();
    }
    QWidget* key(const char* k) { return h.core().reconciler(id)->widget_for_key(k); }
    void rest_on(QWidget* w) {
        QTest::mouseMove(win->windowHandle(), w->mapTo(win, QPoint(5, 5)));
        h.settle();
        h.advance(1100ms);
    }
    // The tip's shown text, or none.
    QLabel* shown_tip(const char* text) {
        for (QLabel* l : win->findChildren<QLabel*>())
            if (l->text() == text && l->isVisibleTo(win))
                return l;
        return nullptr;
    }
};

TEST(Tooltip, ALongTipWrapsWithinItsBoxAndShowsEveryLine) {
    Window w({800, 400});
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.win));
    w.rest_on(w.key("warning"));
    QLabel* text = w.shown_tip(long_tip);
    ASSERT_NE(text, nullptr);
    QWidget* box = text->parentWidget();
    EXPECT_LE(box->width(), 280) << "the box is at most 280 px wide";
    EXPECT_LE(text->width(), 280 - 20);
    EXPECT_GE(text->height(), text->heightForWidth(text->width())) << "no line is cut";
    EXPECT_GE(text->height(), 4 * text->fontMetrics().height()) << "wrapped onto lines";
    // Beside the button, inside the window.
    const QRect frame = box->parentWidget()->geometry();
    const QRect warning(w.key("warning")->mapTo(w.win, QPoint(0, 0)), w.key("warning")->size());
    EXPECT_EQ(frame.left(), warning.right() + 1);
    EXPECT_TRUE(w.win->rect().contains(frame));
}

TEST(Tooltip, InANarrowWindowTheTipTakesTheWindowLessTwiceThePadding) {
    Window w({230, 400});
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.win));
    w.rest_on(w.key("warning"));
    QLabel* text = w.shown_tip(long_tip);
    ASSERT_NE(text, nullptr);
    QWidget* box = text->parentWidget();
    EXPECT_LE(box->width(), 230 - 2 * 5);
    EXPECT_GE(text->height(), text->heightForWidth(text->width())) << "no line is cut";
    EXPECT_TRUE(w.win->rect().contains(box->parentWidget()->geometry()));
}

TEST(Tooltip, NoTipWhileTheContentsListIsOpen) {
    Window w({400, 400});
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.win));
    auto* rate = dynamic_cast<PlacedWidget<PickListCore>*>(w.key("rate"));
    ASSERT_NE(rate, nullptr);
    // Opened with the keyboard, so no press hides the tip.
    rate->setFocus(Qt::TabFocusReason);
    QTest::keyClick(w.win->windowHandle(), Qt::Key_Space);
    w.h.settle();
    ASSERT_TRUE(rate->layer_open());
    w.rest_on(rate);
    EXPECT_EQ(w.shown_tip("Sample rate"), nullptr);
    // Closed again, the resting pointer brings the tip.
    QTest::keyClick(w.win->windowHandle(), Qt::Key_Escape);
    w.h.settle();
    ASSERT_FALSE(rate->layer_open());
    QTest::mouseMove(w.win->windowHandle(), rate->mapTo(w.win, QPoint(8, 6)));
    w.h.settle();
    EXPECT_NE(w.shown_tip("Sample rate"), nullptr);
}

} // namespace
} // namespace gui_widget::tooltip_tests
