// The spinner's phase, frame requests and dot position.
#include "core_events.h"
#include "gui_widget/spinner.h"

#include <gtest/gtest.h>

namespace gui_widget::spinner_tests {
namespace {

using namespace testing;

const Box bounds{0, 0, 20, 20};

TEST(Spinner, AdvancesByElapsedTimeAndAsksForAFrame16msLater) {
    SpinnerState s = spinner_state(t0);
    const SpinnerRecord r;
    Reaction out = spinner_update(s, r, frame(t0 + 250ms), bounds);
    EXPECT_FLOAT_EQ(s.phase, 0.25F);
    EXPECT_EQ(out.redraw.kind, RedrawRequest::Kind::At);
    EXPECT_EQ(out.redraw.at, t0 + 266ms);
    EXPECT_TRUE(out.captured);
    // A quarter turn clockwise (downwards on screen) on a circle of radius 8.
    const auto c = spinner_dot_centre(s, r, bounds);
    ASSERT_TRUE(c);
    EXPECT_NEAR(c->x, 10, 1e-4);
    EXPECT_NEAR(c->y, 18, 1e-4);
    // Pointer events change nothing.
    out = spinner_update(s, r, press(1, 1), bounds);
    EXPECT_FALSE(out.captured);
    EXPECT_EQ(out.redraw.kind, RedrawRequest::Kind::None);
}

TEST(Spinner, AfterAStallThePhaseComesBackOneRevolutionPerFrame) {
    SpinnerState s = spinner_state(t0);
    const SpinnerRecord r;
    (void)spinner_update(s, r, frame(t0 + 2500ms), bounds);
    EXPECT_FLOAT_EQ(s.phase, 1.5F);
    (void)spinner_update(s, r, frame(t0 + 2500ms), bounds);
    EXPECT_FLOAT_EQ(s.phase, 0.5F);
    // The dot is where the phase less whole turns puts it: left of centre.
    const auto c = spinner_dot_centre(s, r, bounds);
    EXPECT_NEAR(c->x, 2, 1e-4);
}

TEST(Spinner, NoAreaOrZeroCycle) {
    SpinnerState s = spinner_state(t0);
    SpinnerRecord r;
    Reaction out = spinner_update(s, r, frame(t0 + 1s), {0, 0, 0, 20});
    EXPECT_EQ(out.redraw.kind, RedrawRequest::Kind::None);
    EXPECT_TRUE(spinner_paint(s, r, {0, 0, 20, 0}, {1, 1, 1, 1}).empty());

    r.cycle = ui::Duration::zero();
    out = spinner_update(s, r, frame(t0 + 1s), bounds);
    EXPECT_EQ(s.phase, 0.0F);
    EXPECT_EQ(out.redraw.kind, RedrawRequest::Kind::At);
    const PaintList paint = spinner_paint(s, r, bounds, {1, 1, 1, 1});
    ASSERT_EQ(paint.size(), 1U);
    EXPECT_EQ(std::get<FillOp>(paint[0]).rect, (Box{16, 8, 4, 4}));
}

} // namespace
} // namespace gui_widget::spinner_tests
