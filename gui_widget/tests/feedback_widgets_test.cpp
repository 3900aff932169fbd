// The feedback and menu widgets realised in a window (offscreen): presses,
// releases, the wheel, their layers over the window and outside presses.
#include "gui_widget/feedback_cores.h"
#include "gui_widget/placed_widget.h"
#include "ui/testing/harness.h"

#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

namespace gui_widget::feedback_widgets_tests {
namespace {

using namespace std::chrono_literals;

// Places a pick list and a peak meter in a real window and checks what their user input and state
// changes lead to. Clicks and wheel steps become messages that update the chosen rate or count
// closings, and the next view feeds the rate back into the list. Meter levels are dispatched
// directly, and the harness's fake clock is advanced by hand, so falls lasting seconds are tested
// without waiting.
struct Picked {
    int rate;
};
struct Closed {};
struct Level {
    float db;
};
using Msg = std::variant<Picked, Closed, Level>;

struct State {
    int rate = 96;
    int closes = 0;
    // Minus infinity is silence, so the meter starts empty and has nothing to fall from.
    float level = -INFINITY;
};

using E = ui::Elements<Msg>;

ui::Program<State, Msg> program() {
    ui::Program<State, Msg> p;
    p.update = [](State& s, Msg m) {
        if (auto* x = std::get_if<Picked>(&m))
            s.rate = x->rate;
        if (std::holds_alternative<Closed>(m))
            ++s.closes;
        if (auto* l = std::get_if<Level>(&m))
            s.level = l->db;
        return ui::Task<Msg>();
    };
    p.view = [](const State& s, ui::WindowId) {
        // The current rate is passed as the selection, so a choice shows in the field after the
        // next view.
        PickListRecord r = make_pick_list<int>(
            {48, 96, 192}, s.rate, [](int v) { return std::to_string(v) + " kHz"; },
            [](int v) { return std::any(Msg(Picked{v})); });
        // Sent when the list is dismissed without a choice; picking an entry does not send it.
        r.on_close = Msg(Closed{});
        PeakMeterRecord meter;
        meter.level = s.level;
        return E::column({placed_widget<PickListCore, Msg>(std::move(r)).key("rate"),
                          placed_widget<PeakMeterCore, Msg>(meter).key("meter"),
                          E::vertical_space(), E::button("Other").key("other")});
    };
    return p;
}

struct Window {
    ui::testing::Harness<State, Msg> h{program(), {}};
    ui::WindowId id;
    QWidget* win = nullptr;
    Window() {
        ui::WindowSettings ws;
        ws.size = {400, 400};
        id = h.open_window(ws);
        win = h.core().window(id);
    }
    QWidget* key(const char* k) { return h.core().reconciler(id)->widget_for_key(k); }
    // Mouse events are sent to the window, so a widget's middle is converted to window
    // coordinates.
    QPoint centre(QWidget* w) { return w->mapTo(win, w->rect().center()); }
    void click(QPoint at) {
        QTest::mouseClick(win->windowHandle(), Qt::LeftButton, {}, at);
        h.settle();
    }
};

TEST(FeedbackWidgets, PickListOpensItsListInTheWindowAndChoosesAnEntry) {
    Window w;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.win));
    auto* field = dynamic_cast<PlacedWidget<PickListCore>*>(w.key("rate"));
    ASSERT_NE(field, nullptr);
    w.click(w.centre(field));
    ASSERT_TRUE(field->layer_open());
    QWidget* list = field->layer_widget();
    EXPECT_EQ(list->mapTo(w.win, QPoint(0, 0)), field->mapTo(w.win, QPoint(0, field->height())))
        << "directly below the field";
    // The third entry.
    const double entry = field->core().state.list.entry_height;
    // Two and a half entry heights down is the middle of the third entry: at a height of 30 that
    // is 75, between 60 and 90.
    const QPoint third = list->mapTo(w.win, QPoint(10, static_cast<int>(2.5 * entry)));
    // Moves the pointer first, so the entry is under the cursor before the press arrives.
    QTest::mouseMove(w.win->windowHandle(), third);
    w.click(third);
    EXPECT_EQ(w.h.state().rate, 192);
    // The list closed through a choice, so the close message must not have been counted.
    EXPECT_EQ(w.h.state().closes, 0);
    EXPECT_FALSE(field->layer_open());
}

TEST(FeedbackWidgets, APressOutsideClosesThePickListWithItsCloseMessage) {
    Window w;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.win));
    auto* field = dynamic_cast<PlacedWidget<PickListCore>*>(w.key("rate"));
    w.click(w.centre(field));
    ASSERT_TRUE(field->layer_open());
    w.click(w.centre(w.key("other")));
    EXPECT_FALSE(field->layer_open());
    EXPECT_EQ(w.h.state().closes, 1);
    EXPECT_EQ(w.h.state().rate, 96);
}

TEST(FeedbackWidgets, TheWheelStepsAClosedPickListThatHasTheFocus) {
    Window w;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.win));
    QWidget* field = w.key("rate");
    // Given by the user: the window's own first focus does not count.
    field->clearFocus();
    // Setting the focus on a widget that already has it changes nothing in Qt, so it is cleared
    // first to make the Tab reason arrive.
    field->setFocus(Qt::TabFocusReason);
    const QPointF at(5, 5);
    // An angle delta of -120 is one wheel notch downwards, which steps from 96 to the next option,
    // 192.
    QWheelEvent down(at, field->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                     Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(field, &down);
    w.h.settle();
    EXPECT_EQ(w.h.state().rate, 192);
}

TEST(FeedbackWidgets, AMeterAsksForFramesOnlyWhileItMoves) {
    Window w;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.win));
    auto* meter = dynamic_cast<PlacedWidget<PeakMeterCore>*>(w.key("meter"));
    ASSERT_NE(meter, nullptr);
    w.h.advance(1s);
    // Taken as a baseline after a second has passed, because other parts of the window may have
    // waits of their own; the checks compare with this number, not with zero.
    const std::size_t before = w.h.fakes().clock->pending();
    w.h.dispatch(Level{0});
    w.h.settle();
    w.h.advance(100ms);
    EXPECT_EQ(w.h.fakes().clock->pending(), before) << "a steady level asks for nothing";
    ASSERT_TRUE(meter->core().state);
    // Level 0 is the top of the scale, so the bar is full.
    EXPECT_FLOAT_EQ(meter->core().state->bar_value, 1);
    const std::size_t idle = before;
    // Silence: the bar falls over 4 s and the marker after its hold.
    w.h.dispatch(Level{-INFINITY});
    w.h.settle();
    EXPECT_GT(w.h.fakes().clock->pending(), idle) << "the falls ask for frames";
    w.h.advance(2s);
    // Two of the four seconds have passed, so a bar that fell from 1 stands near 0.5; the
    // tolerance allows for time advancing in frame steps.
    EXPECT_NEAR(meter->core().state->bar_value, 0.5F, 0.02F);
    // Six seconds after the silence began, both the bar and the marker with its hold have reached
    // the bottom.
    w.h.advance(4s);
    EXPECT_FLOAT_EQ(meter->core().state->bar_value, 0);
    EXPECT_FLOAT_EQ(meter->core().state->peak_value, 0);
    EXPECT_EQ(w.h.fakes().clock->pending(), idle) << "nothing asks for frames any more";
}

} // namespace
} // namespace gui_widget::feedback_widgets_tests
