// The chart keeps no full-resolution copy of its curves in pixels: the hit
// test reads them back from the traces. They must be the very points each
// stroke was simplified from, for every kind of curve and view, and the
// pointer must find a curve where it is drawn.
#include "chain_fixtures.h"
#include "gui/widget/chart/chart_interaction.h"
#include "gui/widget/chart/chart_model.h"
#include "gui/widget/chart/curve_points.h"

#include <gtest/gtest.h>

namespace merovane::chart {
namespace {

using namespace testing;

// Only the rows, the optional new filter and the two display switches vary between requests; the
// selection is fixed. The defaults are assigned before the switches, because the assignment
// replaces the whole options object and would undo them.
ChartRequest eq_request(std::vector<ChainStage> rows, std::optional<ChainStage> new_filter,
                        bool all_traces, bool phase) {
    ChartRequest request;
    request.selection.unit = {2, 1, 0};
    request.selection.editor = EditorType::Eq;
    request.selection.output = channel_output;
    request.input = EqChainInput{std::move(rows), std::move(new_filter)};
    request.options = default_chart_options(EditorType::Eq, false);
    request.options.show_all_traces = all_traces;
    request.options.show_phase = phase;
    return request;
}

// Holds plain pointers into a ChartState and owns nothing, so a Curve is usable only while that
// state stays borrowed and its vectors are unchanged.
struct Curve {
    const char* name;
    const Trace* trace;
    const TracePath* path;
};

// Every curve the hit test looks at, with the trace it reads.
std::vector<Curve> hit_curves(const ChartState& s) {
    std::vector<Curve> out;
    // Traces and paths are paired by index. The bound is the shorter vector, and a path that is
    // not built is skipped since it has no strokes to compare.
    for (std::size_t i = 0; i < s.traces.size() && i < s.trace_paths.size(); ++i)
        if (s.trace_paths[i].built)
            out.push_back({"item", &s.traces[i], &s.trace_paths[i]});
    // The total is always drawn from total_path, whichever trace total_trace returns; null means
    // there is no total to list.
    if (const Trace* total = total_trace(s))
        out.push_back({"total", total, &s.total_path});
    if (s.new_filter_path && s.new_filter_trace)
        out.push_back({"new filter", &*s.new_filter_trace, &*s.new_filter_path});
    return out;
}

// Phase is a list because one curve can be drawn as several separate strokes, matched by index
// with phase_strokes.
struct Lines {
    Polyline magnitude;
    std::vector<Polyline> phase;
};

Lines read_back(const ChartState& s, const Curve& c) {
    // The scratch buffer is declared first so that it outlives the points built from curve_x's
    // result. The returned polylines hold their own points, so they can be used after both are
    // gone.
    std::vector<float> scratch;
    const CurvePoints points(*c.path, *c.trace, curve_x(s, *c.trace, *c.path, scratch));
    return {magnitude_polyline(points), phase_polylines(points)};
}

class CurveReadBack : public ::testing::Test {
protected:
    // The first refresh makes the editor's store; the widget then lays it out.
    void show(Bounds bounds, const ChartRequest& request) {
        // The mutable borrow is a temporary that ends with this statement, so it is not held while
        // the refresh works on the model.
        model.store->state.borrow_mut()->frequency_bounds = bounds;
        refresh_chart_traces(model, request, plans);
        // The store is looked up again here because the refresh may have made a new one.
        auto s = model.store->state.borrow_mut();
        (void)apply_plot_size(*s, layout.plot_area.width, layout.plot_area.height);
        // Stale paths would belong to an earlier view or size, and comparing them with the current
        // traces would mean nothing.
        ASSERT_FALSE(s->paths_stale);
    }
    // What a pointer at plot (x, y) emphasises.
    std::int64_t emphasis_at(PlotPoint p) {
        // Curve points are relative to the plot area, while pointer events use the widget's
        // coordinates, so the plot origin is added.
        const PlotPoint at{layout.plot_area.x + p.x, layout.plot_area.y + p.y};
        (void)chart_update(*model.store, layout, {ChartEventKind::PointerMoved, at}, false);
        (void)apply_chart_requests(*model.store); // the update that follows
        return model.store->state.borrow()->highlight_kind;
    }

    ChartModel model;
    dsp::FftPlans plans;
    ChartLayout layout = chart_layout(702.0F, 400.0F, {}, false, 200.0F, 30.0F);
};

// The first view spans a ratio of 4800, about 3.7 decades; the other two span exactly one decade
// each, at different places (2000/200 and 310/31).
const Bounds views[] = {{20.0F, 96000.0F, 0}, {200.0F, 2000.0F, 0}, {31.0F, 310.0F, 0}};

TEST_F(CurveReadBack, EveryCurveGivesBackThePointsItsStrokesWereMadeFrom) {
    const std::vector<ChainStage> rows = {peak(1000, 60), peak(5000, -30), peak(200000, 20)};
    const ChainStage designed = peak(30000, -90);
    const struct {
        const char* name;
        ChartRequest request;
        // Names where the total must come from: its own trace, a single item's, or the new
        // filter's. With no rows and no filter it is still Own, so there is a curve to check.
        TotalSource::Kind total;
    } cases[] = {
        {"Rows", eq_request(rows, std::nullopt, true, true), TotalSource::Own},
        {"OneRowIsTheTotal", eq_request({peak(1000, 60, false), rows[1]}, std::nullopt, true, true),
         TotalSource::Item},
        {"RowsAndANewFilter", eq_request(rows, designed, true, true), TotalSource::Own},
        {"ANewFilterAlone", eq_request({}, designed, true, true), TotalSource::NewFilter},
        {"NothingIsFlat", eq_request({}, std::nullopt, true, true), TotalSource::Own},
    };
    for (const auto& c : cases) {
        for (const Bounds view : views) {
            SCOPED_TRACE(::testing::Message() << c.name << " " << view.lo << "-" << view.hi);
            show(view, c.request);
            // Held to the end of the pass, because the curves collected below point into this
            // state.
            const auto s = model.store->state.borrow();
            EXPECT_EQ(s->total_source.kind, c.total);
            ASSERT_NE(total_trace(*s), nullptr);
            const std::vector<Curve> curves = hit_curves(*s);
            ASSERT_FALSE(curves.empty());
            for (const Curve& curve : curves) {
                SCOPED_TRACE(curve.name);
                const Lines lines = read_back(*s, curve);
                // The full-resolution line has one point for each trace sample in the path's
                // window, before any simplification.
                ASSERT_EQ(lines.magnitude.points.size(), curve.path->window.count);
                // The comparison is exact, with no tolerance: reading back must repeat the
                // arithmetic that made the stroke, or simplification could keep different points.
                EXPECT_EQ(simplify_polyline(lines.magnitude), curve.path->magnitude_stroke);
                ASSERT_EQ(lines.phase.size(), curve.path->phase_strokes.size());
                for (std::size_t i = 0; i < lines.phase.size(); ++i)
                    EXPECT_EQ(simplify_polyline(lines.phase[i]), curve.path->phase_strokes[i]);
            }
        }
    }
}

TEST_F(CurveReadBack, ThePointerFindsTheTotalWhereItIsDrawn) {
    const std::vector<ChainStage> rows = {peak(1000, 30), peak(20000, -30)};
    for (const bool phase : {false, true}) {
        const ChartRequest request = eq_request(rows, std::nullopt, false, phase);
        for (const Bounds view : views) {
            SCOPED_TRACE(::testing::Message() << view.lo << "-" << view.hi << " phase " << phase);
            show(view, request);
            // The lambda limits the borrow to the read-back. The pointer calls below change the
            // same state, and the copied lines stay valid meanwhile.
            const Lines lines = [&] {
                const auto s = model.store->state.borrow();
                return read_back(*s, {"total", total_trace(*s), &s->total_path});
            }();
            const std::vector<PlotPoint>& m = lines.magnitude.points;
            // More than 8 points keeps the three probes distinct and away from the ends: 9 points
            // give indexes 2, 4 and 6.
            ASSERT_GT(m.size(), 8U);
            for (const std::size_t k : {m.size() / 4, m.size() / 2, m.size() * 3 / 4}) {
                EXPECT_EQ(emphasis_at(m[k]), highlight_total);
                // A pointer 4.9 above or below the line must still find it. Plot y grows downward,
                // so subtracting moves up.
                EXPECT_EQ(emphasis_at({m[k].x, m[k].y - 4.9F}), highlight_total);
                EXPECT_EQ(emphasis_at({m[k].x, m[k].y + 4.9F}), highlight_total);
                // Far above the gentle magnitude and the phase near 0 degrees.
                EXPECT_EQ(emphasis_at({m[k].x, m[k].y - 90.0F}), highlight_none);
            }
            // The phase is found only while it is shown.
            ASSERT_FALSE(lines.phase.empty());
            // Phase lines are read back in both passes, even with phase hidden, so the same kind
            // of point can show that a hidden phase is not hit.
            const std::vector<PlotPoint>& p = lines.phase.front().points;
            const PlotPoint on_phase = p[p.size() / 2];
            EXPECT_EQ(emphasis_at(on_phase), phase ? highlight_total : highlight_none);
        }
    }
}

} // namespace
} // namespace merovane::chart
