// The tooltip on a shown window, driven by the pointer: its delay, a press
// hiding it until the pointer left, and where its frame goes beside the
// anchor, inside the window.
#include "ui/testing/harness.h"

#include <QTest>
#include <gtest/gtest.h>
#include <variant>

namespace tooltip_tests {
namespace {

using namespace std::chrono_literals;

struct Pressed {};
using Msg = std::variant<Pressed>;
using E = ui::Elements<Msg>;

// The tests fill this by position, so the order of the fields matters: {c.placement, 4, 5} means
// placement, gap 4, padding 5, and the anchor stays centred.
struct Settings {
    ui::OverlayPlacement placement = ui::OverlayPlacement::Above;
    double gap = 0;
    double padding = 0;
    // Where the anchor sits in the window.
    ui::Align x = ui::Align::Center;
    ui::Align y = ui::Align::Center;
};

struct State {
    Settings settings;
    int presses = 0;
};

// The view is built from Settings alone, so one program serves every test here. The count of
// presses lets a test tell that a click got through the tooltip to the button it wraps.
ui::Program<State, Msg> program() {
    ui::Program<State, Msg> p;
    p.update = [](State& s, Msg) {
        ++s.presses;
        return ui::Task<Msg>();
    };
    p.view = [](const State& s, ui::WindowId) {
        const Settings& c = s.settings;
        auto tip = E::container(E::text("Tip").key("tip-text"))
                       .width(ui::Length::fixed(60))
                       .height(ui::Length::fixed(20))
                       .key("tip");
        // The delay of 1000 is in milliseconds, which is what the tests advance the clock against.
        auto anchor = E::tooltip(E::button("Save")
                                     .on_press(Pressed{})
                                     .width(ui::Length::fixed(50))
                                     .height(ui::Length::fixed(30))
                                     .key("save"),
                                 tip, c.placement, 1000)
                          .gap(c.gap)
                          .tip_padding(c.padding)
                          .key("anchor");
        // The container fills the room left to it so that align_x and align_y can move the anchor
        // about. The second button gives the pointer a place to go that is off the anchor.
        return E::column({E::container(anchor)
                              .width(ui::Length::fill())
                              .height(ui::Length::fill())
                              .align_x(c.x)
                              .align_y(c.y),
                          E::button("Elsewhere").key("elsewhere")});
    };
    return p;
}

// One open window with its harness. The id and the widget pointer both come from the harness, so
// they are set in the body, once it has been built.
struct Window {
    ui::testing::Harness<State, Msg> h;
    ui::WindowId id;
    QWidget* win = nullptr;
    explicit Window(Settings s = {}) : h(program(), State{s, 0}) {
        ui::WindowSettings ws;
        ws.size = {400, 300};
        id = h.open_window(ws);
        win = h.core().window(id);
        // The pointer starts off every anchor: a move to where it already
        // is (the last test's window) would bring no Enter.
        QTest::mouseMove(win->windowHandle(), QPoint(1, 1));
        h.settle();
    }
    QWidget* key(const char* k) { return h.core().reconciler(id)->widget_for_key(k); }
    // Widgets with different parents can be compared only in shared coordinates, so both corners
    // are mapped to the window first.
    QRect in_window(QWidget* w) { return {w->mapTo(win, QPoint(0, 0)), w->size()}; }
    // The point is in the widget's own pixels. The default of 5, 5 lies well inside the 50 x 30
    // button.
    void move_to(QWidget* w, QPoint local = {5, 5}) {
        QTest::mouseMove(win->windowHandle(), w->mapTo(win, local));
        h.settle();
    }
    // The tip is looked up and used before it has ever shown, so its widget has to exist while
    // hidden. Its presence says nothing; its visibility within the window does.
    bool tip_shown() { return key("tip")->isVisibleTo(win); }
};

TEST(Tooltip, ShowsStrictlyAfterTheDelayAndNotAgainAfterAPressUntilThePointerLeft) {
    Window w;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.win));
    QWidget* save = w.key("save");
    w.move_to(save);
    // Exactly the delay, which must not be enough; the 2 ms that follow pass it, at 1002 ms.
    w.h.advance(1000ms);
    EXPECT_FALSE(w.tip_shown()) << "not at the delay itself";
    w.h.advance(2ms);
    ASSERT_TRUE(w.tip_shown());

    QTest::mouseClick(w.win->windowHandle(), Qt::LeftButton, {}, save->mapTo(w.win, QPoint(5, 5)));
    w.h.settle();
    EXPECT_EQ(w.h.state().presses, 1) << "the press reaches the button";
    EXPECT_FALSE(w.tip_shown());
    // Another point of the same button, so the pointer moves without leaving the anchor. Three
    // times the delay then passes, and the press must still hold the tip back.
    w.move_to(save, {10, 8});
    w.h.advance(3s);
    EXPECT_FALSE(w.tip_shown()) << "resting on after the press shows nothing";

    w.move_to(w.key("elsewhere"));
    w.move_to(save);
    // Coming back starts a full new delay: 900 ms is short of it, and 200 more make 1100.
    w.h.advance(900ms);
    EXPECT_FALSE(w.tip_shown());
    w.h.advance(200ms);
    EXPECT_TRUE(w.tip_shown()) << "left, came back and rested again";
}

TEST(Tooltip, TheFrameLiesGapAwayCentredOnItsSideAndTheTipPaddingInsideIt) {
    struct Case {
        ui::OverlayPlacement placement;
        // The tip's top left from the anchor's (50 x 30) and the tip's
        // (60 x 20) rectangles, with gap 4 and padding 5.
        std::function<QPoint(QRect)> at;
    };
    // The frame is 70 x 30, the tip plus 5 on each side. Centred above a 50 wide anchor it starts
    // (50 - 70) / 2 = -10 from the anchor's left, and the tip 5 further in, at -5. Beside the
    // anchor both are 30 high, so the tip's top is just the padding below the anchor's. The + 1 is
    // there because QRect's right() and bottom() name the last pixel inside, not the edge.
    const Case cases[] = {
        {ui::OverlayPlacement::Above,
         [](QRect a) { return QPoint(a.left() - 5, a.top() - 4 - 5 - 20); }},
        {ui::OverlayPlacement::Below,
         [](QRect a) { return QPoint(a.left() - 5, a.bottom() + 1 + 4 + 5); }},
        {ui::OverlayPlacement::Right,
         [](QRect a) { return QPoint(a.right() + 1 + 4 + 5, a.top() + 5); }},
        {ui::OverlayPlacement::Left,
         [](QRect a) { return QPoint(a.left() - 4 - 5 - 60, a.top() + 5); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.placement));
        Window w({c.placement, 4, 5});
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w.win));
        w.move_to(w.key("save"));
        w.h.advance(1100ms);
        ASSERT_TRUE(w.tip_shown());
        const QRect anchor = w.in_window(w.key("anchor"));
        const QRect tip = w.in_window(w.key("tip"));
        EXPECT_EQ(tip.topLeft(), c.at(anchor));
        EXPECT_EQ(tip.size(), QSize(60, 20));
        // The frame is the tip and its padding.
        EXPECT_EQ(w.key("tip")->parentWidget()->geometry(), tip.adjusted(-5, -5, 5, 5));
    }
}

TEST(Tooltip, TheFrameStaysInsideTheWindow) {
    // An anchor at the top left with its tip above and to the left.
    for (const auto placement : {ui::OverlayPlacement::Above, ui::OverlayPlacement::Left}) {
        // With the anchor in the window's corner and no gap, a 70 x 30 frame left unmoved would
        // start 30 pixels above the window for Above and 70 to the left of it for Left.
        Window w({placement, 0, 5, ui::Align::Start, ui::Align::Start});
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w.win));
        w.move_to(w.key("save"));
        w.h.advance(1100ms);
        ASSERT_TRUE(w.tip_shown());
        const QRect frame = w.key("tip")->parentWidget()->geometry();
        EXPECT_GE(frame.left(), 0);
        EXPECT_GE(frame.top(), 0);
        // The tip must move along with its frame: pushing back the frame alone would break the
        // padding of 5.
        EXPECT_EQ(w.in_window(w.key("tip")).topLeft(), frame.topLeft() + QPoint(5, 5));
    }
}

// It is the tip itself that meets the pointer, not the frame, whose padding reaches 5 pixels
// further on each side.
TEST(Tooltip, FollowingThePointerTheTipEndsJustAboveAndRightOfIt) {
    Window w({ui::OverlayPlacement::FollowCursor, 0, 5});
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.win));
    QWidget* save = w.key("save");
    w.move_to(save, {10, 10});
    w.h.advance(1100ms);
    ASSERT_TRUE(w.tip_shown());
    const QPoint pointer = save->mapTo(w.win, QPoint(10, 10));
    const QRect tip = w.in_window(w.key("tip"));
    EXPECT_EQ(tip.left(), pointer.x());
    EXPECT_EQ(tip.bottom() + 1, pointer.y());
    // It moves with the pointer.
    w.move_to(save, {20, 12});
    // The pointer went from 10 to 20 within the button, so the tip's left edge goes 10 to the
    // right of where it was.
    EXPECT_EQ(w.in_window(w.key("tip")).left(), pointer.x() + 10);
}

} // namespace
} // namespace tooltip_tests
