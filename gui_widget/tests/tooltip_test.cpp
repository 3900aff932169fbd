// The tooltip's delay, suppression after a press and placement of its frame.
#include "core_events.h"
#include "gui_widget/tooltip.h"

#include <gtest/gtest.h>

namespace gui_widget::tooltip_tests {
namespace {

using namespace testing;

const Box content{100, 100, 50, 20};

TEST(Tooltip, ShowsStrictlyAfterTheDelayAndAsksForAFrameWhenItRunsOut) {
    TooltipState s;
    const TooltipConfig c;
    Reaction r = tooltip_update(s, c, move(110, 110), Point{110, 110}, content, t0);
    EXPECT_EQ(s.phase, TooltipState::Phase::Hovered);
    EXPECT_EQ(r.redraw.kind, RedrawRequest::Kind::At);
    EXPECT_EQ(r.redraw.at, t0 + 1s);
    EXPECT_FALSE(r.captured);
    // Moving over the content does not restart the delay.
    r = tooltip_update(s, c, move(120, 110), Point{120, 110}, content, t0 + 400ms);
    EXPECT_EQ(r.redraw.at, t0 + 1s);
    EXPECT_EQ(s.since, t0);

    EXPECT_FALSE(tooltip_shows(s, c, false, t0 + 999ms));
    EXPECT_FALSE(tooltip_shows(s, c, false, t0 + 1s));
    EXPECT_TRUE(tooltip_shows(s, c, false, t0 + 1s + 1ns));
    // Never while the content shows an overlay of its own (an open list).
    EXPECT_FALSE(tooltip_shows(s, c, true, t0 + 5s));
    // A clock that went back shows nothing.
    EXPECT_FALSE(tooltip_shows(s, c, false, t0 - 1s));
}

TEST(Tooltip, APressHidesTheTipUntilThePointerLeftAndRestedAgain) {
    TooltipState s;
    const TooltipConfig c;
    (void)tooltip_update(s, c, move(110, 110), Point{110, 110}, content, t0);
    Reaction r = tooltip_update(s, c, press(110, 110), Point{110, 110}, content, t0 + 2s);
    EXPECT_EQ(s.phase, TooltipState::Phase::Suppressed);
    EXPECT_EQ(r.redraw.kind, RedrawRequest::Kind::NextFrame);
    EXPECT_FALSE(tooltip_shows(s, c, false, t0 + 3s));
    (void)tooltip_update(s, c, move(111, 110), Point{111, 110}, content, t0 + 4s);
    EXPECT_EQ(s.phase, TooltipState::Phase::Suppressed);
    (void)tooltip_update(s, c, move(10, 10), Point{10, 10}, content, t0 + 5s);
    EXPECT_EQ(s.phase, TooltipState::Phase::Idle);
    (void)tooltip_update(s, c, move(110, 110), Point{110, 110}, content, t0 + 6s);
    EXPECT_FALSE(tooltip_shows(s, c, false, t0 + 6500ms));
    EXPECT_TRUE(tooltip_shows(s, c, false, t0 + 7100ms));
}

TEST(Tooltip, LeavingGoesIdleAndTheRightEdgeIsOutside) {
    TooltipState s;
    const TooltipConfig c;
    (void)tooltip_update(s, c, move(110, 110), Point{110, 110}, content, t0);
    Reaction r = tooltip_update(s, c, move(150, 110), Point{150, 110}, content, t0 + 2s);
    EXPECT_EQ(s.phase, TooltipState::Phase::Idle);
    EXPECT_EQ(r.redraw.kind, RedrawRequest::Kind::NextFrame);
    // An unavailable pointer is over nothing.
    (void)tooltip_update(s, c, move(110, 110), Point{110, 110}, content, t0 + 3s);
    (void)tooltip_update(s, c, frame(t0 + 3s), std::nullopt, content, t0 + 3s);
    EXPECT_EQ(s.phase, TooltipState::Phase::Idle);
}

TEST(Tooltip, FollowCursorRecordsThePointerAfterTheDelay) {
    TooltipState s;
    TooltipConfig c;
    c.position = TooltipPosition::FollowCursor;
    (void)tooltip_update(s, c, move(110, 110), Point{110, 110}, content, t0);
    Reaction r = tooltip_update(s, c, move(130, 112), Point{130, 112}, content, t0 + 2s);
    EXPECT_EQ(r.redraw.kind, RedrawRequest::Kind::NextFrame);
    EXPECT_EQ(s.cursor, (Point{130, 112}));
    // Other positions keep their place: no redraw once the delay is over.
    TooltipState t;
    const TooltipConfig top;
    (void)tooltip_update(t, top, move(110, 110), Point{110, 110}, content, t0);
    r = tooltip_update(t, top, move(130, 112), Point{130, 112}, content, t0 + 2s);
    EXPECT_EQ(r.redraw.kind, RedrawRequest::Kind::None);
}

TEST(Tooltip, FramePlacement) {
    struct Case {
        TooltipPosition position;
        double gap;
        Box content;
        bool snap;
        Box frame;
    };
    const Size tip{40, 10};
    const Size window{800, 600};
    const Case cases[] = {
        // The frame's lower edge lies `gap` above the content.
        {TooltipPosition::Top, 0, {100, 100, 50, 20}, true, {100, 80, 50, 20}},
        {TooltipPosition::Top, 4, {100, 100, 50, 20}, true, {100, 76, 50, 20}},
        {TooltipPosition::Bottom, 4, {100, 100, 50, 20}, true, {100, 124, 50, 20}},
        {TooltipPosition::Left, 0, {100, 100, 50, 20}, true, {50, 100, 50, 20}},
        {TooltipPosition::Right, 4, {100, 100, 50, 20}, true, {154, 100, 50, 20}},
        // At the top of the window a Top tip moves down onto the content.
        {TooltipPosition::Top, 0, {100, 0, 50, 20}, true, {100, 0, 50, 20}},
        {TooltipPosition::Top, 0, {100, 0, 50, 20}, false, {100, -20, 50, 20}},
        // Past the right edge it moves back inside.
        {TooltipPosition::Right, 0, {780, 100, 20, 20}, true, {750, 100, 50, 20}},
    };
    for (const Case& k : cases) {
        TooltipConfig c;
        c.position = k.position;
        c.gap = k.gap;
        c.snap_within_viewport = k.snap;
        EXPECT_EQ(tooltip_frame(c, k.content, {}, tip, window), k.frame)
            << static_cast<int>(k.position) << " gap " << k.gap;
    }
    TooltipConfig follow;
    follow.position = TooltipPosition::FollowCursor;
    EXPECT_EQ(tooltip_frame(follow, {100, 100, 50, 20}, {300, 200}, tip, window),
              (Box{295, 185, 50, 20}));
}

TEST(Tooltip, TipLimitsLeaveThePaddingInsideTheWindow) {
    const TooltipConfig c;
    EXPECT_EQ(tooltip_tip_limits(c, {800, 600}), (Size{790, 590}));
    EXPECT_EQ(tooltip_tip_limits(c, {6, 4}), (Size{0, 0}));
}

} // namespace
} // namespace gui_widget::tooltip_tests
