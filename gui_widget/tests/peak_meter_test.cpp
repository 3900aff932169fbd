// The peak meter: level mapping, falls and hold, frame requests and the
// bar's colours.
#include "core_events.h"
#include "gui_widget/peak_meter.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace gui_widget::peak_meter_tests {
namespace {

using namespace testing;

TEST(PeakMeter, LevelFraction) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        float level;
        float fraction;
    } cases[] = {{0, 1},         {6, 1},   {-30, 0.5F},   {-60, 0},    {-80, 0},
                 {-INFINITY, 0}, {nan, 0}, {INFINITY, 1}, {-15, 0.75F}};
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(peak_meter_fraction(c.level), c.fraction) << c.level;
}

struct Meter {
    PeakMeterRecord record;
    PeakMeterState state = peak_meter_state(record);
    Box bounds{0, 0, 200, 8};

    // One frame at `t` with the level `db`: layout, then the frame's tick.
    bool frame_at(ui::Duration t, float db) {
        record.level = db;
        peak_meter_diff(state, record);
        peak_meter_layout(state, record, bounds.w);
        const Reaction r = peak_meter_update(state, FrameEvent{t0 + t}, bounds);
        EXPECT_FALSE(r.captured);
        EXPECT_TRUE(r.published.empty());
        return r.redraw.kind == RedrawRequest::Kind::NextFrame;
    }
};

TEST(PeakMeter, ASingleFullScaleFrameFallsInFourSecondsTheMarkerHoldsFirst) {
    Meter m;
    EXPECT_FALSE(m.frame_at(0ms, 0)); // at rest on the level
    EXPECT_FLOAT_EQ(m.state.bar_value, 1);
    // The next view brings silence; its frame starts the falls.
    EXPECT_TRUE(m.frame_at(0ms, -INFINITY));
    EXPECT_TRUE(m.frame_at(1s, -INFINITY));
    EXPECT_FLOAT_EQ(m.state.bar_value, 0.75F);
    EXPECT_FLOAT_EQ(m.state.peak_value, 1);
    EXPECT_TRUE(m.frame_at(1500ms, -INFINITY));
    EXPECT_FLOAT_EQ(m.state.peak_value, 1);
    EXPECT_TRUE(m.frame_at(2500ms, -INFINITY));
    EXPECT_FLOAT_EQ(m.state.peak_value, 0.75F);
    EXPECT_TRUE(m.frame_at(4s, -INFINITY));
    EXPECT_FLOAT_EQ(m.state.bar_value, 0);
    EXPECT_TRUE(m.frame_at(5s, -INFINITY));
    EXPECT_FLOAT_EQ(m.state.peak_value, 0.125F);
    EXPECT_FALSE(m.frame_at(5500ms, -INFINITY));
    EXPECT_FLOAT_EQ(m.state.peak_value, 0);
    EXPECT_FALSE(m.frame_at(6s, -INFINITY));
}

TEST(PeakMeter, ASteadyLevelRequestsNoFramesAndStillFallsWhenItDrops) {
    Meter m;
    EXPECT_FALSE(m.frame_at(0ms, -30)); // both sit at the level at once
    EXPECT_FALSE(m.frame_at(16ms, -30));
    EXPECT_FLOAT_EQ(m.state.bar_value, 0.5F);
    // Long after (no frames meanwhile) the level drops: the fall starts from
    // the level at that moment, not from where a fall begun long ago would be.
    EXPECT_TRUE(m.frame_at(10s, -INFINITY));
    EXPECT_FLOAT_EQ(m.state.bar_value, 0.5F);
    EXPECT_TRUE(m.frame_at(11s, -INFINITY));
    EXPECT_FLOAT_EQ(m.state.bar_value, 0.25F);
    EXPECT_FLOAT_EQ(m.state.peak_value, 0.5F); // still holding
    EXPECT_TRUE(m.frame_at(12s, -INFINITY));
    EXPECT_FLOAT_EQ(m.state.bar_value, 0);
    EXPECT_FLOAT_EQ(m.state.peak_value, 0.375F);
}

TEST(PeakMeter, ANewLevelDuringAFall) {
    Meter m;
    (void)m.frame_at(0ms, 0);
    (void)m.frame_at(0ms, -INFINITY);
    (void)m.frame_at(2s, -INFINITY); // bar 0.5, marker holding at 1
    EXPECT_FLOAT_EQ(m.state.bar_value, 0.5F);
    // Above the bar, below the marker: the bar jumps, the marker goes on.
    (void)m.frame_at(2s, -15);
    EXPECT_FLOAT_EQ(m.state.bar_value, 0.75F);
    EXPECT_EQ(m.state.peak.start, t0);
    // Below the shown bar: the fall continues unchanged.
    (void)m.frame_at(3s, -45);
    EXPECT_FLOAT_EQ(m.state.bar_value, 0.5F);
}

TEST(PeakMeter, ResetKeyAndZeroArea) {
    Meter m;
    (void)m.frame_at(0ms, 0);
    (void)m.frame_at(1s, -INFINITY);
    m.record.reset_key = 9;
    (void)m.frame_at(1s, -30);
    EXPECT_FLOAT_EQ(m.state.bar_value, 0.5F);
    EXPECT_FLOAT_EQ(m.state.peak_value, 0.5F);
    EXPECT_EQ(m.state.reset_key, 9U);

    Meter flat;
    flat.bounds = {0, 0, 200, 0};
    EXPECT_FALSE(flat.frame_at(0ms, 0));
    EXPECT_FLOAT_EQ(flat.state.bar_value, 0);
}

TEST(PeakMeter, PaintsTrackBarAndMarker) {
    Meter m;
    (void)m.frame_at(0ms, -30);
    PaintList p = peak_meter_paint(m.state, m.record, {10, 20, 200, 8});
    ASSERT_EQ(p.size(), 3U);
    EXPECT_EQ(std::get<FillOp>(p[0]).rect, (Box{10, 20, 200, 8}));
    EXPECT_EQ(std::get<FillOp>(p[0]).background, (Background{ui::Color{1, 1, 1, 0.2F}}));
    EXPECT_EQ(std::get<FillOp>(p[1]).rect, (Box{10, 20, 100, 8}));
    EXPECT_EQ(std::get<FillOp>(p[2]).rect, (Box{108, 20, 4, 8}));

    // Silence: no bar; the marker half outside the left edge.
    Meter quiet;
    (void)quiet.frame_at(0ms, -INFINITY);
    p = peak_meter_paint(quiet.state, quiet.record, {10, 20, 200, 8});
    ASSERT_EQ(p.size(), 2U);
    EXPECT_EQ(std::get<FillOp>(p[1]).rect, (Box{8, 20, 4, 8}));

    // Immediate: the bar follows the target during a fall.
    Meter imm;
    imm.record.immediate = true;
    (void)imm.frame_at(0ms, 0);
    (void)imm.frame_at(0ms, -30);
    (void)imm.frame_at(1s, -30);
    EXPECT_FLOAT_EQ(imm.state.bar_value, 0.75F);
    p = peak_meter_paint(imm.state, imm.record, {0, 0, 200, 8});
    EXPECT_EQ(std::get<FillOp>(p[1]).rect.w, 100);
}

TEST(PeakMeter, BarColours) {
    PeakMeterRecord r;
    // Up to 75 %: one flat colour, rounded to 8 bits.
    const Background flat = peak_meter_bar_fill(r, 0.75F);
    ASSERT_TRUE(std::holds_alternative<ui::Color>(flat));
    EXPECT_EQ(std::get<ui::Color>(flat), (ui::Color{0, 1, 0, 171.0F / 255.0F}));
    // Above: eight stops from the 75 % point; a full bar ends in pure red.
    const Background full = peak_meter_bar_fill(r, 1.0F);
    ASSERT_TRUE(std::holds_alternative<HorizontalGradient>(full));
    const auto& stops = std::get<HorizontalGradient>(full).stops;
    ASSERT_EQ(stops.size(), 8U);
    EXPECT_FLOAT_EQ(stops.front().offset, 0.75F);
    EXPECT_FLOAT_EQ(stops.back().offset, 1.0F);
    EXPECT_EQ(stops.back().color, (ui::Color{1, 0, 0, 1}));
    EXPECT_EQ(stops.front().color, std::get<ui::Color>(flat));
    // Half way up the hot range: the first stop sits at 0.75 / f.
    const Background half_fill = peak_meter_bar_fill(r, 0.875F);
    const auto& half = std::get<HorizontalGradient>(half_fill).stops;
    EXPECT_FLOAT_EQ(half.front().offset, 0.75F / 0.875F);
    EXPECT_NE(half.back().color, (ui::Color{1, 0, 0, 1}));
    // Hot: the whole bar in the hot colour, flat even above 75 %.
    r.hot = true;
    EXPECT_EQ(std::get<ui::Color>(peak_meter_bar_fill(r, 0.5F)), (ui::Color{1, 0, 0, 1}));
    const Background hot_fill = peak_meter_bar_fill(r, 1);
    for (const GradientStop& s : std::get<HorizontalGradient>(hot_fill).stops)
        EXPECT_EQ(s.color, (ui::Color{1, 0, 0, 1}));
}

} // namespace
} // namespace gui_widget::peak_meter_tests
