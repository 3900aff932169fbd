// The chart's pointer handling on the Qt-free core: wheel zoom, drag pan,
// double clicks, the view reset, the hover read-out and the emphasised
// curve, with the caches each clears.
#include "chain_fixtures.h"
#include "gui/widget/chart/chart_interaction.h"
#include "gui/widget/chart/frequency_window.h"
#include "gui/widget/chart/trace_path_upkeep.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace merovane::chart {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

using testing::inf_d;
using testing::nan_d;

struct Chart {
    ChartStore store{600.0F};
    ChartLayout layout;
    Clock::time_point now{};

    explicit Chart(bool rate_192 = false) {
        layout = chart_layout(702.0F, 400.0F, {}, false, 200.0F, 30.0F);
        auto s = store.state.borrow_mut();
        if (!rate_192)
            s->grid = dsp::log_grid(64, {}, dsp::SampleRate::Sr96, 20.0F, 24000.0F);
        s->frequency_bounds = default_view_bounds(*s);
        apply_plot_size(*s, layout.plot_area.width, layout.plot_area.height);
    }
    // A point at plot-relative (x, y).
    PlotPoint at(float x, float y) const {
        return {layout.plot_area.x + x, layout.plot_area.y + y};
    }
    // One event, then what the widget asked for applied, as the update
    // that follows it does.
    ChartReaction send(ChartEventKind kind, std::optional<PlotPoint> p, double dy = 0.0,
                       bool lines = true, bool popup = false) {
        const ChartReaction r = chart_update(store, layout, {kind, p, dy, lines, now}, popup);
        (void)apply_chart_requests(store);
        return r;
    }
    bool reset() {
        const bool moved = reset_chart_view(store);
        (void)apply_chart_requests(store);
        return moved;
    }
    ChartReaction wheel(PlotPoint p, double dy, bool lines = true, bool popup = false) {
        return send(ChartEventKind::Wheel, p, dy, lines, popup);
    }
    Bounds bounds() { return store.state.borrow()->frequency_bounds; }
    float width() { return store.state.borrow()->width; }
    std::uint64_t revision(BorrowCell<LayerCache>& c) { return c.borrow()->revision(); }
    std::uint64_t readout() { return store.pointer.borrow()->readout_revision; }
    ChartInteraction interaction() { return store.pointer.borrow()->interaction; }
};

double ln_span(Bounds b) {
    return std::log(static_cast<double>(b.hi) / b.lo);
}

TEST(ChartWheel, ZoomsAroundThePointer) {
    struct Case {
        const char* name;
        double dy;
        bool lines;
        double span_ratio; // new span / old span
    };
    const Case cases[] = {{"LineUpZoomsIn", 1.0, true, 1.0 / 1.25},
                          {"FiftyPixelsIsOneLine", 50.0, false, 1.0 / 1.25},
                          {"TwoLinesUp", 2.0, true, 1.0 / (1.25 * 1.25)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Chart chart;
        const Bounds before = chart.bounds();
        const float x = chart.width() * 0.3F;
        const auto anchor_t = [&](Bounds b, float f) { return std::log(f / b.lo) / ln_span(b); };
        const float anchor = static_cast<float>(before.lo * std::exp(0.3 * ln_span(before)));
        const ChartReaction r = chart.wheel(chart.at(x, 50), c.dy, c.lines);
        EXPECT_TRUE(r.captured);
        EXPECT_TRUE(r.view_changed);
        const Bounds after = chart.bounds();
        EXPECT_NEAR(ln_span(after) / ln_span(before), c.span_ratio, 1e-5);
        EXPECT_NEAR(anchor_t(after, anchor), 0.3, 1e-4); // the frequency stays under the pointer
    }
    // One line down from a zoomed view widens the span again.
    Chart chart;
    (void)chart.wheel(chart.at(100, 50), 3.0);
    const double zoomed = ln_span(chart.bounds());
    (void)chart.wheel(chart.at(100, 50), -1.0);
    EXPECT_NEAR(ln_span(chart.bounds()) / zoomed, 1.25, 1e-4);
}

// The pointer writes only the widget's side of the store: a view or an
// emphasis it chooses waits there until the update applies it, once.
TEST(ChartRequests, ThePointerAsksAndTheUpdateAppliesOnce) {
    Chart chart;
    const Bounds before = chart.bounds();
    const std::uint64_t axes = chart.revision(chart.store.axes_cache);
    const ChartReaction r =
        chart_update(chart.store, chart.layout,
                     {ChartEventKind::Wheel, chart.at(100, 50), 1.0, true, chart.now}, false);
    EXPECT_TRUE(r.view_changed);
    EXPECT_TRUE(r.asked);
    {
        auto s = chart.store.state.borrow();
        EXPECT_EQ(s->frequency_bounds, before);
        EXPECT_FALSE(s->paths_stale);
    }
    EXPECT_EQ(chart.revision(chart.store.axes_cache), axes);
    const Bounds asked = chart.store.pointer.borrow()->view;
    EXPECT_NE(asked, before);
    // A second notch before the update zooms on from the view asked for.
    (void)chart_update(chart.store, chart.layout,
                       {ChartEventKind::Wheel, chart.at(100, 50), 1.0, true, chart.now}, false);
    const Bounds twice = chart.store.pointer.borrow()->view;
    EXPECT_NEAR(ln_span(asked) / ln_span(twice), 1.25, 1e-4);

    EXPECT_TRUE(apply_chart_requests(chart.store));
    {
        auto s = chart.store.state.borrow();
        EXPECT_EQ(s->frequency_bounds, twice);
        EXPECT_TRUE(s->paths_stale);
    }
    EXPECT_NE(chart.revision(chart.store.axes_cache), axes);
    // Applied once: the view the state shows since (a range option, say)
    // is not taken back by the old request.
    chart.store.state.borrow_mut()->frequency_bounds = before;
    EXPECT_FALSE(apply_chart_requests(chart.store));
    EXPECT_EQ(chart.bounds(), before);
}

TEST(ChartWheel, IgnoredWheelsAreNotCaptured) {
    struct Case {
        const char* name;
        double dy;
        bool in_plot;
        bool popup;
    };
    const Case cases[] = {{"ZeroDelta", 0.0, true, false},
                          {"NaNDelta", nan_d, true, false},
                          {"OutsideThePlot", 1.0, false, false},
                          {"PopupOpen", 1.0, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Chart chart;
        const Bounds before = chart.bounds();
        const PlotPoint p = c.in_plot ? chart.at(10, 10) : PlotPoint{2.0F, 2.0F};
        const ChartReaction r = chart.wheel(p, c.dy, true, c.popup);
        EXPECT_FALSE(r.captured);
        EXPECT_FALSE(r.view_changed);
        EXPECT_EQ(chart.bounds(), before);
    }
}

TEST(ChartWheel, LimitsOfTheWindow) {
    // Zooming out at the full span changes nothing and reports no view change.
    Chart full;
    full.store.state.borrow_mut()->frequency_bounds = {10.0F, 48000.0F, 0};
    const ChartReaction out = full.wheel(full.at(50, 50), -1.0);
    EXPECT_TRUE(out.captured);
    EXPECT_FALSE(out.view_changed);
    // However far one zooms in, 1/24 octave stays; huge and infinite
    // deltas leave the bounds finite.
    for (const double dy : {200.0, 1e300, inf_d, -inf_d, -1e300}) {
        Chart chart;
        (void)chart.wheel(chart.at(50, 50), dy);
        const Bounds b = chart.bounds();
        EXPECT_TRUE(std::isfinite(b.lo) && std::isfinite(b.hi)) << dy;
        EXPECT_GE(ln_span(b), min_frequency_span - 1e-5) << dy;
        EXPECT_GE(b.lo, 10.0F - 1e-3F) << dy;
        EXPECT_LE(b.hi, 48000.0F * 1.0001F) << dy;
    }
}

TEST(ChartDrag, PansWithTheThreshold) {
    Chart chart;
    (void)chart.wheel(chart.at(300, 50), 4.0); // a zoomed view that can pan both ways
    const Bounds start = chart.bounds();
    EXPECT_TRUE(chart.send(ChartEventKind::LeftPressed, chart.at(300, 50)).captured);
    // Under 3 px nothing moves; vertical movement never does.
    EXPECT_FALSE(chart.send(ChartEventKind::PointerMoved, chart.at(302, 150)).view_changed);
    EXPECT_EQ(chart.bounds(), start);
    EXPECT_EQ(chart.interaction(), ChartInteraction::Pressed);
    // Right by 60 px shows lower frequencies, by 60 px worth of span.
    const ChartReaction moved = chart.send(ChartEventKind::PointerMoved, chart.at(360, 50));
    EXPECT_TRUE(moved.view_changed);
    EXPECT_FALSE(moved.captured);
    const Bounds panned = chart.bounds();
    EXPECT_LT(panned.lo, start.lo);
    EXPECT_NEAR(std::log(start.lo / panned.lo), 60.0 / chart.width() * ln_span(start), 1e-4);
    // The release ends the drag even outside the plot, and is captured.
    EXPECT_TRUE(chart.send(ChartEventKind::LeftReleased, PlotPoint{1, 1}).captured);
    EXPECT_EQ(chart.interaction(), ChartInteraction::Idle);
}

TEST(ChartDrag, ClickWithoutMovingChangesNothing) {
    Chart chart;
    const Bounds start = chart.bounds();
    (void)chart.send(ChartEventKind::LeftPressed, chart.at(100, 50));
    (void)chart.send(ChartEventKind::PointerMoved, chart.at(102, 52));
    EXPECT_FALSE(chart.send(ChartEventKind::LeftReleased, chart.at(102, 52)).captured);
    EXPECT_EQ(chart.bounds(), start);
    // Pans stop at 10 Hz and Nyquist.
    chart.now += 1s; // not a double click
    (void)chart.send(ChartEventKind::LeftPressed, chart.at(100, 50));
    (void)chart.send(ChartEventKind::PointerMoved, chart.at(600, 50));
    EXPECT_EQ(chart.bounds().lo, 10.0F);
    (void)chart.send(ChartEventKind::PointerMoved, chart.at(-3000, 50));
    EXPECT_FLOAT_EQ(chart.bounds().hi, 48000.0F);
}

TEST(ChartDoubleClick, ResetsTheViewWithinTimeAndDistance) {
    struct Case {
        const char* name;
        std::chrono::milliseconds gap;
        float dx;
        bool resets;
    };
    const Case cases[] = {{"Quick", 200ms, 2.0F, true},
                          {"AtTheLimits", 300ms, 5.0F, true},
                          {"TooSlow", 301ms, 0.0F, false},
                          {"TooFar", 100ms, 5.5F, false},
                          {"ClockWentBack", -50ms, 0.0F, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Chart chart;
        (void)chart.wheel(chart.at(300, 50), 2.0);
        const Bounds zoomed = chart.bounds();
        chart.now = Clock::time_point{} + 10s;
        (void)chart.send(ChartEventKind::LeftPressed, chart.at(100, 50));
        (void)chart.send(ChartEventKind::LeftReleased, chart.at(100, 50));
        chart.now += c.gap;
        const ChartReaction r = chart.send(ChartEventKind::LeftPressed, chart.at(100 + c.dx, 50));
        if (c.resets) {
            EXPECT_TRUE(r.view_changed);
            EXPECT_EQ(chart.bounds(), (Bounds{20.0F, 48000.0F, 0}));
            // A third press starts a new sequence.
            chart.now += 10ms;
            (void)chart.send(ChartEventKind::LeftReleased, chart.at(100, 50));
            EXPECT_FALSE(chart.send(ChartEventKind::LeftPressed, chart.at(100, 50)).view_changed);
        } else {
            EXPECT_EQ(chart.bounds(), zoomed);
        }
    }
}

TEST(ChartReset, LowRangeAndAtHome) {
    Chart chart;
    EXPECT_FALSE(chart.reset()); // already at home
    chart.store.state.borrow_mut()->range_full = false;
    const std::uint64_t axes = chart.revision(chart.store.axes_cache);
    EXPECT_TRUE(chart.reset());
    EXPECT_EQ(chart.bounds(), (Bounds{10.0F, 200.0F, 0}));
    EXPECT_NE(chart.revision(chart.store.axes_cache), axes);
    EXPECT_TRUE(chart.store.state.borrow()->paths_stale);
    Chart fast(true);
    fast.store.state.borrow_mut()->frequency_bounds = {100.0F, 1000.0F, 0};
    EXPECT_TRUE(fast.reset());
    EXPECT_EQ(fast.bounds(), (Bounds{20.0F, 96000.0F, 0}));
}

TEST(ChartPress, IgnoredOutsideThePlotOrWithThePopupOpen) {
    Chart chart;
    EXPECT_FALSE(chart.send(ChartEventKind::LeftPressed, PlotPoint{3, 3}).captured);
    EXPECT_FALSE(chart.send(ChartEventKind::LeftPressed, chart.at(10, 10), 0, true, true).captured);
    EXPECT_EQ(chart.interaction(), ChartInteraction::Idle);
    // Losing the window's focus forgets the press.
    (void)chart.send(ChartEventKind::LeftPressed, chart.at(10, 10));
    (void)chart.send(ChartEventKind::WindowUnfocused, std::nullopt);
    EXPECT_EQ(chart.interaction(), ChartInteraction::Idle);
    EXPECT_FALSE(chart.store.pointer.borrow()->last_click.has_value());
}

TEST(ChartHover, ReadoutPairsAndItsCache) {
    Chart chart;
    const std::uint64_t readout = chart.readout();
    const std::uint64_t traces = chart.revision(chart.store.trace_cache);
    const ChartReaction r = chart.send(ChartEventKind::PointerMoved, chart.at(0, 0));
    EXPECT_TRUE(r.redraw);
    EXPECT_FALSE(r.captured);
    {
        auto s = chart.store.pointer.borrow();
        ASSERT_TRUE(s->hover.in_plot && s->hover.frequency_magnitude);
        EXPECT_NEAR(s->hover.frequency_magnitude->x, 20.0F, 1e-3);
        EXPECT_NEAR(s->hover.frequency_magnitude->y, 12.0F, 1e-3);
        EXPECT_NEAR(s->hover.frequency_phase->y, 180.0F, 1e-3);
    }
    EXPECT_NE(chart.readout(), readout);
    EXPECT_EQ(chart.revision(chart.store.axes_cache), 0U);
    // Only the read-out: the flat 0 dB total is far away.
    EXPECT_EQ(chart.revision(chart.store.trace_cache), traces);
    // The right and bottom edges are outside.
    const float w = chart.width();
    (void)chart.send(ChartEventKind::PointerMoved, chart.at(w, 10));
    EXPECT_FALSE(chart.store.pointer.borrow()->hover.in_plot);
    // The same place again redraws nothing.
    EXPECT_FALSE(chart.send(ChartEventKind::PointerMoved, chart.at(w, 10)).redraw);
    // Non-finite pointers fall outside the plot.
    for (const float v :
         {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()})
        (void)chart.send(ChartEventKind::PointerMoved, PlotPoint{v, v});
    EXPECT_FALSE(chart.store.pointer.borrow()->hover.in_plot);
}

Trace level_trace(const std::shared_ptr<const std::vector<float>>& f, float db, bool enabled) {
    Trace t;
    t.frequencies = f;
    t.response.assign(f->size(), {1.0, 0.0});
    t.magnitude_db.assign(f->size(), db);
    t.phase_deg.assign(f->size(), 0.0F);
    t.enabled = enabled;
    return t;
}

TEST(ChartHover, EmphasisesTheCurveUnderThePointer) {
    Chart chart;
    const auto y_of = [&](float db) {
        auto s = chart.store.state.borrow();
        return s->transform.magnitude_to_screen(100.0F, db).y;
    };
    {
        auto s = chart.store.state.borrow_mut();
        auto f = std::make_shared<const std::vector<float>>(
            std::vector<float>{10, 100, 1000, 10000, 48000});
        s->traces = {level_trace(f, -6.0F, true), level_trace(f, -12.0F, false)};
        s->show_all_traces = true;
        rebuild_trace_paths(*s);
    }
    struct Case {
        const char* name;
        float db;
        std::int64_t kind;
        std::uint64_t index;
    };
    const Case cases[] = {{"EnabledItem", -6.0F, highlight_item, 0},
                          {"DisabledItemIsSkipped", -12.0F, highlight_none, 0},
                          {"NearTheItem", -6.0F + 0.5F, highlight_item, 0},
                          {"OffEveryCurve", -20.0F, highlight_none, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        (void)chart.send(ChartEventKind::PointerMoved, chart.at(200, y_of(c.db)));
        auto s = chart.store.state.borrow();
        EXPECT_EQ(s->highlight_kind, c.kind);
        if (c.kind == highlight_item) {
            EXPECT_EQ(s->highlight_index, c.index);
        }
    }
    // A changed emphasis clears the trace layer.
    const std::uint64_t traces = chart.revision(chart.store.trace_cache);
    (void)chart.send(ChartEventKind::PointerMoved, chart.at(200, y_of(-6.0F)));
    EXPECT_NE(chart.revision(chart.store.trace_cache), traces);
    // Without all traces the items are not tested: the total (the enabled
    // item's product, also -6 dB) is under the pointer.
    chart.store.state.borrow_mut()->show_all_traces = false;
    (void)chart.send(ChartEventKind::PointerMoved, chart.at(201, y_of(-6.0F)));
    EXPECT_EQ(chart.store.state.borrow()->highlight_kind, highlight_total);
}

// A window onto values placed by y = (1 - v / span) height, x as given.
CurveWindow plain_window(std::size_t count, float span, float height) {
    CurveWindow w;
    w.count = count;
    w.magnitude_line = true;
    w.magnitude_to_screen = {0.0F, 1.0F, 0.0F, span, height, false};
    w.phase_to_screen = {0.0F, 1.0F, 0.0F, 1.0F, 10.0F, false}; // 0 degrees at y 10
    w.height = height;
    return w;
}

TEST(CurveHitTest, SegmentsAndPhasePaths) {
    // Magnitude (0, 50) (100, 50) (200, 150); the phase flat at y 10 to x 300.
    TracePath path;
    path.window = plain_window(3, 100.0F, 100.0F);
    path.window.phase_runs = {{0, 4}};
    Trace trace;
    trace.magnitude_db = {50, 50, -50, 0};
    trace.phase_deg = {0, 0, 0, 0};
    const std::vector<float> xs = {0, 100, 200, 300};
    const CurvePoints curve(path, trace, {xs, ascending_x(xs)});
    struct Case {
        const char* name;
        float x, y;
        bool phase;
        bool hit;
    };
    const Case cases[] = {{"OnTheLine", 50, 50, false, true},
                          {"FivePixelsAway", 50, 55, false, true},
                          {"JustBeyond", 50, 55.1F, false, false},
                          {"OnTheSlope", 150, 100, false, true},
                          {"PhaseOff", 250, 10, false, false},
                          {"PhaseOn", 250, 10, true, true},
                          {"NaN", std::numeric_limits<float>::quiet_NaN(), 50, true, false}};
    for (const Case& c : cases)
        EXPECT_EQ(curve_hit_test(curve, c.x, c.y, c.phase), c.hit) << c.name;
    // Two points at (10, 10).
    TracePath dot;
    dot.window = plain_window(2, 1.0F, 10.0F);
    Trace dot_trace;
    dot_trace.magnitude_db = {0, 0};
    const std::vector<float> dot_xs = {10, 10};
    EXPECT_TRUE(curve_hit_test(CurvePoints(dot, dot_trace, {dot_xs, true}), 13, 14, false));
}

} // namespace
} // namespace merovane::chart
