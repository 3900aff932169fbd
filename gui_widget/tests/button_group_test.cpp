// The button group: segment geometry, hover, click on release, drawing, and
// groups without options or with a stale pressed index.
#include "core_events.h"
#include "gui_widget/button_group.h"

#include <gtest/gtest.h>

namespace gui_widget::button_group_tests {
namespace {

using namespace testing;

ButtonGroupRecord mute_invert(bool horizontal, ui::Length width) {
    ButtonGroupRecord r;
    r.options = {{"Mute", std::any(0), false}, {"Invert", std::any(1), true}};
    r.width = width;
    r.horizontal = horizontal;
    return r;
}

const Limits wide{{0, 0}, {400, 300}, false};

TEST(ButtonGroup, Geometry) {
    struct Case {
        bool horizontal;
        ui::Length width;
        Size size;
        Box second;
    };
    const Case cases[] = {
        // Shrink: the widest label ("Invert", 45) plus 20.
        {true, ui::Length::shrink(), {132, 31.5}, {66, 1, 65, 29.5}},
        {true, ui::Length::fixed(50), {102, 31.5}, {51, 1, 50, 29.5}},
        {true, ui::Length::fill(), {400, 31.5}, {200, 1, 199, 29.5}},
        // Stacked groups add no side padding.
        {false, ui::Length::shrink(), {47, 61}, {1, 30.5, 45, 29.5}},
        {false, ui::Length::fill(), {400, 61}, {1, 30.5, 398, 29.5}},
    };
    for (const Case& c : cases) {
        ButtonGroupState s;
        button_group_layout(s, mute_invert(c.horizontal, c.width), wide, measurer);
        EXPECT_EQ(s.size, c.size);
        ASSERT_EQ(s.segments.size(), 2U);
        EXPECT_EQ(s.segments[1], c.second);
    }
}

TEST(ButtonGroup, ClickPublishesOnReleaseOverThePressedSegment) {
    const ButtonGroupRecord r = mute_invert(true, ui::Length::shrink());
    ButtonGroupState s;
    button_group_layout(s, r, wide, measurer);
    const Box b{10, 10, s.size.w, s.size.h};
    auto send = [&](const CoreEvent& e) { return button_group_update(s, r, e, at(e), b); };

    Reaction out = send(press(20, 20));
    EXPECT_TRUE(out.captured);
    EXPECT_EQ(s.pressed, 0U);
    out = send(release(25, 20));
    ASSERT_EQ(out.published.size(), 1U);
    EXPECT_EQ(message<int>(out), 0);
    EXPECT_FALSE(s.pressed);

    // Press on one, release on the other: nothing, but captured.
    (void)send(press(20, 20));
    out = send(release(100, 20));
    EXPECT_TRUE(out.published.empty());
    EXPECT_TRUE(out.captured);
    EXPECT_FALSE(s.pressed);

    // A right press only tracks the hover.
    out = send(press(20, 20, ui::PointerButton::Right));
    EXPECT_FALSE(out.captured);
    EXPECT_FALSE(s.pressed);
    // The frame strip after the last segment hovers the last one.
    (void)send(move(b.right() - 0.5, 20));
    EXPECT_EQ(s.hovered, 1U);
    // Leaving clears it and asks for a redraw.
    out = send(move(500, 500));
    EXPECT_FALSE(s.hovered);
    EXPECT_EQ(out.redraw.kind, RedrawRequest::Kind::NextFrame);
}

TEST(ButtonGroup, StackedHoverUsesTheVerticalAxis) {
    const ButtonGroupRecord r = mute_invert(false, ui::Length::shrink());
    ButtonGroupState s;
    button_group_layout(s, r, wide, measurer);
    (void)button_group_update(s, r, move(5, 40), Point{5, 40}, {0, 0, s.size.w, s.size.h});
    EXPECT_EQ(s.hovered, 1U);
}

TEST(ButtonGroup, SelectedFillDependsOnHoverAndPress) {
    const ButtonGroupRecord r = mute_invert(true, ui::Length::shrink());
    ButtonGroupState s;
    button_group_layout(s, r, wide, measurer);
    const Box b{0, 0, s.size.w, s.size.h};
    const Box viewport{0, 0, 800, 600};
    auto second_fill = [&] {
        const PaintList p = button_group_paint(s, r, b, viewport, {1, 1, 1, 1}, ui::Scale{});
        // frame, (segment, label) x 2, separator
        EXPECT_EQ(p.size(), 6U);
        return std::get<FillOp>(p[3]).background;
    };
    const Background resting{ui::Color::rgb8(88, 101, 242)};
    const Background hovered{ui::Color::rgb8(50, 66, 239)};
    EXPECT_EQ(second_fill(), resting);
    (void)button_group_update(s, r, press(100, 10), Point{100, 10}, b);
    EXPECT_EQ(second_fill(), resting); // pressed shows the resting look
    (void)button_group_update(s, r, release(100, 10), Point{100, 10}, b);
    EXPECT_EQ(second_fill(), hovered);
    // An unselected hovered segment dims its label.
    (void)button_group_update(s, r, move(10, 10), Point{10, 10}, b);
    const PaintList p = button_group_paint(s, r, b, viewport, {1, 1, 1, 1}, ui::Scale{});
    EXPECT_FLOAT_EQ(std::get<TextOp>(p[2]).color.a, 0.75F);
    EXPECT_EQ(std::get<FillOp>(p[1]).radii, (Radii{5, 0, 0, 5}));
    EXPECT_EQ(std::get<FillOp>(p[3]).radii, (Radii{0, 5, 5, 0}));
    EXPECT_EQ(std::get<FillOp>(p[5]).rect, (Box{66, 0, 1, 31.5}));
    // Out of the viewport: nothing at all.
    EXPECT_TRUE(button_group_paint(s, r, b.translated(0, 1000), viewport, {1, 1, 1, 1}, ui::Scale{})
                    .empty());
    // Below scale 1 a separator stays one physical pixel thick.
    const PaintList half = button_group_paint(s, r, b, viewport, {1, 1, 1, 1}, ui::Scale(0.5));
    EXPECT_EQ(std::get<FillOp>(half.back()).rect.w, 2);
}

TEST(ButtonGroup, NoOptionsAndStaleIndicesAreSafe) {
    ButtonGroupRecord empty;
    ButtonGroupState s;
    button_group_layout(s, empty, wide, measurer);
    EXPECT_EQ(s.size, (Size{2, 12}));
    const Box b{0, 0, 2, 12};
    Reaction out = button_group_update(s, empty, press(1, 5), Point{1, 5}, b);
    EXPECT_FALSE(s.hovered);
    EXPECT_FALSE(s.pressed);
    out = button_group_update(s, empty, release(1, 5), Point{1, 5}, b);
    EXPECT_TRUE(out.published.empty());
    EXPECT_EQ(button_group_paint(s, empty, b, {0, 0, 100, 100}, {1, 1, 1, 1}, ui::Scale{}).size(),
              1U);

    // Pressed on the third of three options, then the view drops to two.
    ButtonGroupRecord three = mute_invert(true, ui::Length::shrink());
    three.options.push_back({"Solo", std::any(2), false});
    ButtonGroupState t;
    button_group_layout(t, three, wide, measurer);
    const Box tb{0, 0, t.size.w, t.size.h};
    (void)button_group_update(t, three, press(tb.right() - 3, 5), Point{tb.right() - 3, 5}, tb);
    EXPECT_EQ(t.pressed, 2U);
    const ButtonGroupRecord two = mute_invert(true, ui::Length::shrink());
    // The release arrives before the next layout: no option 2 is published.
    out = button_group_update(t, two, release(tb.right() - 3, 5), Point{tb.right() - 3, 5}, tb);
    EXPECT_TRUE(out.published.empty());
    EXPECT_NO_FATAL_FAILURE(
        (void)button_group_paint(t, two, tb, {0, 0, 800, 600}, {}, ui::Scale{}));
}

} // namespace
} // namespace gui_widget::button_group_tests
