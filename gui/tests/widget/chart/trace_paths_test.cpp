/*
 * Checks how a chart turns traces into drawable paths: the window of points in view, magnitude
 * lines, broken phase lines, peak markers, the total curve and the chunks handed to the stroker.
 * Most tests fill a ChartState and a Trace, build a TracePath, then read the full-resolution lines
 * back from the same trace, because the path itself holds only the window and marker. The state is
 * shared between builds: it caches x positions and remembers which curves were already reported as
 * non-finite. After a change of size or bounds the axis transform has to be built again before the
 * next path. Parallel builds are compared with serial ones, both in their paths and in what they
 * leave in the state.
 */
#include "base/log_capture.h"
#include "chain_fixtures.h"
#include "gui/widget/chart/curve_points.h"
#include "gui/widget/chart/trace_path_upkeep.h"
#include "gui/widget/chart/trace_paths.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <thread>

namespace merovane::chart {
namespace {

using testing::inf_f;
using testing::nan_f;
// The tests find the warning in the captured log by this text, so it must match what the path
// builder logs, character for character.
constexpr const char* non_finite = "Chart path contained a non-finite value";

using Frequencies = std::shared_ptr<const std::vector<float>>;

Frequencies frequencies(std::vector<float> values) {
    return std::make_shared<const std::vector<float>>(std::move(values));
}

// A 100 x 100 plot showing 20-200 Hz, -24..+12 dB and -180..180 degrees.
ChartState view(float lo = 20.0F, float hi = 200.0F) {
    ChartState state = chart_state_new();
    state.width = 100.0F;
    state.height = 100.0F;
    state.frequency_bounds = {lo, hi, 0};
    // The transform is derived from the size and bounds set above. Tests that change either
    // afterwards call this again, or the old mapping would stay in use.
    build_axis_transform(state);
    return state;
}

// Makes a trace from its drawn values. The response is unity whatever `db` says, so traces from
// here suit path tests but would give a flat total. With no `phase`, zeros of the same length as
// `db` are used, and an empty `db` leaves both lists empty.
Trace trace_of(const Frequencies& f, std::vector<float> db, std::vector<float> phase = {}) {
    Trace t;
    t.frequencies = f;
    if (phase.empty())
        phase.assign(db.size(), 0.0F);
    t.response.assign(db.size(), {1.0, 0.0});
    t.magnitude_db = std::move(db);
    t.phase_deg = std::move(phase);
    t.colour = item_colour(3);
    return t;
}

// A built path with its full-resolution lines read back from the trace.
struct Built : TracePath {
    // Both are worked out by lines_of; the TracePath base is the builder's result unchanged, so
    // tests can look at either through one object.
    Polyline magnitude_path;
    std::vector<Polyline> phase_paths;
};

// The trace must be the one the path was built from, since the path's window is an index range
// into that trace's values.
Built lines_of(const ChartState& state, const Trace& trace, const TracePath& path) {
    // Declared before the curve so that x values worked out into it live until both polylines have
    // been made.
    std::vector<float> scratch;
    const CurvePoints curve(path, trace, curve_x(state, trace, path, scratch));
    return {path, magnitude_polyline(curve), phase_polylines(curve)};
}

// Takes the state by non-const reference because building updates its x cache and its record of
// reported curves.
Built built(ChartState& state, const Trace& trace) {
    const TracePath path = build_trace_path(state, trace);
    return lines_of(state, trace, path);
}

// The total has no trace of its own to hand in, so total_trace names the one its path was made
// from. Without a source the path is returned with empty lines.
Built total_of(const ChartState& state) {
    const Trace* source = total_trace(state);
    return source != nullptr ? lines_of(state, *source, state.total_path)
                             : Built{state.total_path, {}, {}};
}

std::vector<float> ys_of(const Polyline& line) {
    std::vector<float> ys;
    for (const PlotPoint p : line.points)
        ys.push_back(p.y);
    return ys;
}

// A state that has built paths before gives the same path as a fresh one
// after its view, its size or the grid changed.
TEST(BuildTracePath, ReusedStateFollowsEveryViewAndGridChange) {
    const Frequencies coarse = frequencies({20.0F, 50.0F, 100.0F, 150.0F, 200.0F});
    const Frequencies fine = frequencies({25.0F, 40.0F, 60.0F, 90.0F, 120.0F, 180.0F});
    ChartState reused = view();
    // The state is taken by value and its x cache emptied, so the copy works out its positions
    // anew while `reused` keeps whatever earlier builds left in it. A stale cache then shows up as
    // a difference between the two paths.
    const auto fresh_path = [](ChartState fresh, const Trace& trace) {
        fresh.plot_x = {};
        return build_trace_path(fresh, trace);
    };
    const auto check = [&](const Trace& trace, const char* what) {
        EXPECT_EQ(build_trace_path(reused, trace), fresh_path(reused, trace)) << what;
    };
    const Trace a = trace_of(coarse, {0.0F, 3.0F, -6.0F, 1.0F, 2.0F});
    check(a, "first");
    reused.frequency_bounds = {30.0F, 180.0F, 0};
    build_axis_transform(reused);
    check(a, "zoomed");
    reused.width = 240.0F;
    build_axis_transform(reused);
    check(a, "wider");
    // This grid has other frequencies and six points instead of five. Going back to the first grid
    // afterwards catches a cache that was not replaced in both directions.
    const Trace b = trace_of(fine, {1.0F, 2.0F, 3.0F, 4.0F, 5.0F, 6.0F});
    check(b, "another grid");
    check(a, "the first grid again");
}

TEST(BuildTracePath, WindowKeepsOnePointBeyondEachEdge) {
    struct Case {
        const char* name;
        std::vector<float> grid;
        float lo;
        float hi;
        float first_frequency;
        std::size_t points;
    };
    // The edges are not treated alike. In the second case 20 Hz lies on the lower edge, so 10 Hz
    // is dropped; 200 Hz lies on the upper edge, yet 300 Hz is kept and only 400 Hz goes. That
    // leaves 20, 30, 100, 200 and 300: five points. A grid wholly below the view keeps its three
    // points.
    const Case cases[] = {
        {"GridFromLo", {20, 30, 100, 200, 300, 400}, 20, 200, 20, 5},
        {"PointBelowLo", {10, 20, 30, 100, 200, 300, 400}, 20, 200, 20, 5},
        {"HiPastGrid", {20, 30, 100, 150}, 20, 200, 20, 4},
        {"AllBelowLo", {1, 2, 3}, 20, 200, 1, 3},
        {"OnePoint", {50}, 20, 200, 50, 1},
    };
    for (const Case& c : cases) {
        ChartState state = view(c.lo, c.hi);
        const auto f = frequencies(c.grid);
        const Built path = built(state, trace_of(f, std::vector<float>(c.grid.size(), 0.0F)));
        EXPECT_TRUE(path.built) << c.name;
        ASSERT_EQ(path.magnitude_path.points.size(), c.points) << c.name;
        // The first x shows where the window starts, which the point count alone would not: a
        // window of the right length could still be shifted by one.
        EXPECT_NEAR(path.magnitude_path.points.front().x,
                    state.transform.magnitude_to_screen(c.first_frequency, 0).x, 1e-4)
            << c.name;
        EXPECT_EQ(path.colour, item_colour(3));
    }
}

TEST(BuildTracePath, MagnitudeBandAndPeakMarker) {
    ChartState state = view();
    const auto f = frequencies({20, 40, 60, 80, 100, 150, 200});
    // 52 dB is 40 dB above the top of the 36 dB view: limited to -height.
    const Built high = built(state, trace_of(f, {0, 52, 52, 52, 0, 0, 0}));
    EXPECT_EQ(ys_of(high.magnitude_path)[1], -100.0F);
    // Points 40, 60 and 80 share the peak value, so the marker belongs halfway in x between the
    // first and the last of them.
    const float x40 = state.transform.magnitude_to_screen(40, 0).x;
    const float x80 = state.transform.magnitude_to_screen(80, 0).x;
    ASSERT_TRUE(high.peak_marker_x);
    EXPECT_FLOAT_EQ(*high.peak_marker_x, (x40 + x80) * 0.5F);

    // The top edge exactly: no marker.
    EXPECT_FALSE(build_trace_path(state, trace_of(f, {0, 12, 0, 0, 0, 0, 0})).peak_marker_x);
    // A single point above the top.
    const TracePath single = build_trace_path(state, trace_of(f, {0, 0, 20, 0, 0, 0, 0}));
    ASSERT_TRUE(single.peak_marker_x);
    EXPECT_FLOAT_EQ(*single.peak_marker_x, state.transform.magnitude_to_screen(60, 0).x);

    // -inf dB is drawn below the plot and breaks the phase; +inf is at the top band.
    const Built deep =
        built(state, trace_of(f, {0, -inf_f, 0, 0, inf_f, 0, 0}, {10, 10, 10, 10, 10, 10, 10}));
    const auto ys = ys_of(deep.magnitude_path);
    // Limits lie one plot height outside the plot on either side: with a height of 100, y stays
    // between -100 and 200.
    EXPECT_EQ(ys[1], 200.0F);
    EXPECT_EQ(ys[4], -100.0F);
    ASSERT_EQ(deep.phase_paths.size(), 1U); // the lone first point draws nothing
    // The +inf at index 4 does not break the phase, so the run goes on from index 2 to 6: five
    // points.
    EXPECT_EQ(deep.phase_paths[0].points.size(), 5U);
}

TEST(BuildTracePath, PhaseBreaksBelowTheFloorWithoutUnwrapping) {
    // The view reaches far beyond the grid's 20 to 90 Hz, so windowing removes nothing and the
    // breaks come from the values alone.
    ChartState state = view(20, 20000);
    const auto f = frequencies({20, 30, 40, 50, 60, 70, 80, 90});
    const Built path = built(state, trace_of(f, {0, 0, -151, 0, -200, 0, 0, 0},
                                             {170, -170, 0, 90, 0, 179, -179, nan_f}));
    // Runs 0-1 and 5-6 are drawn; the lone point 3 is not; NaN phase ends the last run.
    ASSERT_EQ(path.phase_paths.size(), 2U);
    // The values at -151 and -200 dB split the phase at indices 2 and 4. Index 3 is left between
    // them as a run of one point, which has no segment to draw.
    EXPECT_EQ(path.phase_paths[0].points.size(), 2U);
    EXPECT_EQ(path.phase_paths[1].points.size(), 2U);
    // +170 to -170 is joined, not unwrapped.
    EXPECT_NEAR(path.phase_paths[0].points[1].y - path.phase_paths[0].points[0].y,
                340.0F / 360.0F * 100.0F, 1e-3);
    // The floor applies to the phase only; the magnitude line keeps the points at -151 and -200
    // dB.
    EXPECT_EQ(path.magnitude_path.points.size(), 8U);
}

TEST(BuildTracePath, NonFiniteMagnitudeIsReportedOncePerCurve) {
    ChartState state = view();
    const auto f = frequencies({20, 40, 60, 80, 200});
    const Trace bad = trace_of(f, {0, 0, nan_f, 0, 0});
    // Has to be in place before the first build, because that is the one expected to log the
    // warning for this curve.
    base::ScopedLogCapture capture;
    const Built path = built(state, bad);
    EXPECT_TRUE(path.built);
    // One NaN drops the whole magnitude line, while the phase is only interrupted there.
    EXPECT_TRUE(path.magnitude_path.empty());
    EXPECT_EQ(path.phase_paths.size(), 2U); // broken at the NaN: 0-1 and 3-4
    // Pans and zooms rebuild the same curve: no new warning.
    for (float lo : {20.0F, 25.0F, 30.0F}) {
        // The NaN at 60 Hz stays inside these views, so silence means that the state remembered
        // the curve, not that the bad point went out of sight.
        state.frequency_bounds = {lo, 200, 0};
        build_axis_transform(state);
        (void)build_trace_path(state, bad);
    }
    // One changed value makes it another curve, which earns a warning of its own. Together with
    // the one for `bad`, that gives the two events expected below.
    Trace other = bad;
    other.magnitude_db[0] = 1.0F;
    (void)build_trace_path(state, other);
    const auto events = capture.with_message(non_finite);
    ASSERT_EQ(events.size(), 2U);
    EXPECT_EQ(events[0].level, base::Level::Warn);
    EXPECT_EQ(events[0].target, "merovane::widget::chart");
}

// Nothing here may convert out of range or divide into UB (run under UBSan).
TEST(BuildTracePath, HostileValuesAreSafe) {
    const float values[] = {nan_f, inf_f, -inf_f, 3e38F, -3e38F, 1e-45F, 0.0F, -1.0F};
    for (const float v : values) {
        // Each bad value is combined with each bad size, because the mapping divides by ranges and
        // scales by sizes: zero, huge and NaN sizes reach different arithmetic. The value also
        // serves as lower magnitude bound, as frequency and as level, so the grid is not in
        // ascending order either.
        for (const float size : {0.0F, 100.0F, 3e38F, nan_f}) {
            ChartState state = view();
            state.width = size;
            state.height = size;
            state.magnitude_bounds = {v, 12, 0};
            build_axis_transform(state);
            const auto f = frequencies({v, 20, 100, v, 200});
            const Built path = built(state, trace_of(f, {v, 0, v, 3, v}, {v, v, 0, 0, v}));
            EXPECT_TRUE(path.built);
            for (const PlotPoint p : path.magnitude_path.points)
                EXPECT_TRUE(std::isfinite(p.y));
        }
    }
    ChartState state = view();
    // A trace with no grid at all, then one with an empty grid. The path still counts as built:
    // the flag says the work was done, not that there is something to draw.
    Trace empty;
    EXPECT_TRUE(built(state, empty).magnitude_path.empty());
    empty.frequencies = frequencies({});
    EXPECT_TRUE(build_trace_path(state, empty).built);
    // Shorter value lists than the grid are read only as far as they go.
    const Trace short_trace = trace_of(frequencies({20, 40, 60, 80}), {0, 0}, {0});
    EXPECT_EQ(built(state, short_trace).magnitude_path.points.size(), 2U);
}

TEST(UnityTrace, FlatAndShared) {
    const auto f = frequencies({20, 40, 60});
    const Trace t = unity_trace(f);
    // Compares the pointers, so the trace must share the grid given to it; an equal copy would
    // fail.
    EXPECT_EQ(t.frequencies, f);
    EXPECT_EQ(t.response, (std::vector<std::complex<double>>(3, {1.0, 0.0})));
    EXPECT_EQ(t.magnitude_db, std::vector<float>(3, 0.0F));
    EXPECT_EQ(t.phase_deg, std::vector<float>(3, 0.0F));
    EXPECT_EQ(t.colour, total_colour());
    EXPECT_TRUE(t.enabled);
    EXPECT_FALSE(t.label);
}

// Starts every task on its own thread at once, so tasks that write what
// another reads show under the sanitizers; counts the tasks it ran.
struct ThreadedRun {
    // A pointer, so that the const call operator and copies of the runner add to the caller's
    // count. It is changed only after the joins, on the calling thread, and needs no lock.
    std::size_t* tasks;
    void operator()(std::span<const std::function<void()>> run) const {
        std::vector<std::thread> threads;
        for (const std::function<void()>& task : run)
            threads.emplace_back(task);
        // Results may be read as soon as the runner returns, so it must not return before its
        // tasks are done. Destroying a thread that was not joined would also end the program.
        for (std::thread& thread : threads)
            thread.join();
        *tasks += run.size();
    }
};

// Curves built side by side equal those built one after the other: every
// curve, in order, with the same log record and cache, whatever the curves'
// grids.
TEST(BuildTracePaths, SideBySideEqualsOneAfterTheOther) {
    const auto f = frequencies({20, 30, 45, 60, 90, 120, 150, 200});
    const auto other = frequencies({25, 50, 100, 180});
    std::vector<Trace> traces;
    for (int k = 0; k < 9; ++k) {
        std::vector<float> db;
        std::vector<float> phase;
        for (int i = 0; i < 8; ++i) {
            // The remainder keeps levels between -5 and +5 dB, inside the view, and differs from
            // curve to curve, so a path stored at the wrong index is noticed.
            db.push_back(static_cast<float>((i * 7 + k * 3) % 11) - 5.0F);
            phase.push_back(static_cast<float>((i * 40 + k * 25) % 360) - 180.0F);
        }
        if (k == 4)
            phase[3] = nan_f; // a broken phase
        traces.push_back(trace_of(f, db, phase));
    }
    // Two curves with a NaN level, placed apart in the list: each must be reported once, which
    // gives the two warnings expected from both ways of building.
    traces[2].magnitude_db[5] = nan_f;
    traces[7].magnitude_db[1] = nan_f;
    traces.push_back(trace_of(other, {1, 2, 3, 4}));
    traces.push_back(Trace{}); // no grid
    traces.push_back(trace_of(f, {}));

    ChartState serial = view();
    ChartState side = view();
    std::vector<TracePath> expected;
    std::vector<base::CapturedEvent> serial_log;
    {
        // Limited to this block so that the serial warnings are not counted together with those of
        // the parallel build below.
        base::ScopedLogCapture capture;
        for (const Trace& t : traces)
            expected.push_back(build_trace_path(serial, t));
        serial_log = capture.with_message(non_finite);
    }
    // Filled only now that `traces` is complete; a later push_back could move the traces and leave
    // these pointers dangling.
    std::vector<const Trace*> curves;
    for (const Trace& t : traces)
        curves.push_back(&t);
    std::size_t tasks = 0;
    base::ScopedLogCapture capture;
    const std::vector<TracePath> paths = build_trace_paths(side, curves, ThreadedRun{&tasks});
    // The 12 curves are shared out among a fixed number of tasks rather than given one task each.
    EXPECT_EQ(tasks, most_path_groups);
    ASSERT_EQ(paths.size(), expected.size());
    for (std::size_t i = 0; i < paths.size(); ++i)
        EXPECT_EQ(paths[i], expected[i]) << "curve " << i;
    EXPECT_EQ(capture.with_message(non_finite).size(), 2U);
    EXPECT_EQ(serial_log.size(), 2U);
    // The record must match as well as the paths: a curve missing from it would be reported again
    // at the next pan or zoom.
    EXPECT_EQ(side.reported_non_finite, serial.reported_non_finite);
    EXPECT_EQ(side.plot_x.frequencies, serial.plot_x.frequencies);
    EXPECT_EQ(side.plot_x.x, serial.plot_x.x);

    // One curve is built here, none handed to the runner.
    tasks = 0;
    const std::vector<const Trace*> one{&traces[0]};
    EXPECT_EQ(build_trace_paths(side, one, ThreadedRun{&tasks}),
              std::vector<TracePath>{expected[0]});
    EXPECT_EQ(tasks, 0U);
    EXPECT_TRUE(build_trace_paths(side, {}, ThreadedRun{&tasks}).empty());
}

// The whole rebuild through the runner leaves the state as the serial one
// does: item paths only where needed, the new filter's, the chain's and the
// total.
TEST(BuildTracePaths, RebuildSideBySideEqualsSerial) {
    ChartState serial = view(20, 96000);
    const auto& f = serial.grid.frequencies();
    // Builds a flat curve whose response agrees with its drawn values, because the total
    // multiplies responses while item paths read dB and degrees. For example, 2 dB becomes a gain
    // of 10^(2/20), about 1.26.
    const auto curve = [&](float db, float deg, bool enabled) {
        Trace t =
            trace_of(f, std::vector<float>(f->size(), db), std::vector<float>(f->size(), deg));
        t.response.assign(f->size(), std::polar(std::pow(10.0, db / 20.0), deg * 0.0174533));
        t.enabled = enabled;
        return t;
    };
    for (int k = 0; k < 6; ++k)
        serial.traces.push_back(
            curve(static_cast<float>(k) - 3.0F, 10.0F * static_cast<float>(k), k != 3));
    serial.new_filter_trace = curve(2.0F, 30.0F, true);
    serial.chain_trace = curve(-1.0F, -20.0F, true);
    serial.show_all_traces = true;
    serial.paths_stale = true;
    // Copied before either state is rebuilt, so both start from the same stale paths and equal
    // results cannot come from work done earlier.
    ChartState side = serial;

    rebuild_trace_paths(serial);
    std::size_t tasks = 0;
    rebuild_trace_paths(side, ThreadedRun{&tasks});
    EXPECT_GT(tasks, 1U);
    EXPECT_FALSE(side.paths_stale);
    // Item 3 is disabled, so it gets no path although its slot exists; item 4 shows that the later
    // indices are not shifted by the gap.
    EXPECT_FALSE(side.trace_paths[3].built);
    EXPECT_TRUE(side.trace_paths[4].built);
    EXPECT_EQ(side.trace_paths, serial.trace_paths);
    EXPECT_EQ(side.new_filter_path, serial.new_filter_path);
    EXPECT_TRUE(side.chain_path.has_value());
    EXPECT_EQ(side.chain_path, serial.chain_path);
    EXPECT_EQ(side.total_path, serial.total_path);
}

class TotalPath : public ::testing::Test {
protected:
    TotalPath() : state(view(20, 96000)) {}
    // Makes a constant item; a gain of 2 gives about 6.02 dB. Only the response is cut to
    // `length`, while the drawn values span the grid. The phase stays 0 even for a complex gain,
    // so a phase seen in the total must come from the responses.
    Trace item(std::complex<double> gain, std::size_t length, bool enabled = true) {
        const auto& f = state.grid.frequencies();
        Trace t;
        t.frequencies = f;
        t.response.assign(length, gain);
        const float db = static_cast<float>(20.0 * std::log10(std::abs(gain)));
        t.magnitude_db.assign(f->size(), db);
        t.phase_deg.assign(f->size(), 0.0F);
        // The colour is that of the index the item will have once pushed, so it has to be made
        // before it is added to the list.
        t.colour = item_colour(state.traces.size());
        t.enabled = enabled;
        return t;
    }
    ChartState state;
};

TEST_F(TotalPath, NothingEnabledIsFlat) {
    state.traces.push_back(item(2.0, state.grid.size(), false));
    rebuild_total_path(state);
    const Built total = total_of(state);
    ASSERT_FALSE(total.magnitude_path.empty());
    // 0 dB lies 24 of the 36 dB above the bottom edge, which puts the flat line at y = 33.3.
    for (const PlotPoint p : total.magnitude_path.points)
        EXPECT_NEAR(p.y, (1.0F - 24.0F / 36.0F) * 100.0F, 1e-3);
    EXPECT_EQ(state.total_path.colour, total_colour());
    EXPECT_TRUE(state.total_path.built);
}

TEST_F(TotalPath, NothingEnabledWithANewFilterCopiesItsPath) {
    // Made by hand and matched by no trace in the state, so the total can equal it only by being
    // copied from it.
    TracePath designed;
    designed.colour = new_filter_colour();
    designed.window.first = 1;
    designed.window.count = 2;
    designed.window.magnitude_line = true;
    designed.peak_marker_x = 2.0F;
    designed.built = true;
    state.new_filter_path = designed;
    rebuild_total_path(state);
    EXPECT_EQ(state.total_path, designed);
}

TEST_F(TotalPath, OneEnabledItemReusesItsBuiltPath) {
    state.traces.push_back(item(1.0, state.grid.size(), false));
    state.traces.push_back(item(2.0, state.grid.size()));
    state.trace_paths.resize(2);
    state.trace_paths[1] = build_trace_path(state, state.traces[1]);
    state.trace_paths[1].peak_marker_x = 42.0F; // proves the copy
    rebuild_total_path(state);
    EXPECT_EQ(state.total_path, state.trace_paths[1]);
    EXPECT_EQ(state.total_path.colour, item_colour(1));

    // With the item's path marked as not built, the total has to be made from the trace. The
    // planted marker disappears, since 6 dB does not rise above the 12 dB top, but the line stays
    // the same.
    state.trace_paths[1].built = false;
    rebuild_total_path(state);
    EXPECT_FALSE(state.total_path.peak_marker_x);
    EXPECT_EQ(total_of(state).magnitude_path,
              lines_of(state, state.traces[1], state.trace_paths[1]).magnitude_path);
}

TEST_F(TotalPath, ProductOfEnabledItemsAndNewFilter) {
    const std::size_t n = state.grid.size();
    state.traces.push_back(item({0.0, 2.0}, n));     // 2i
    state.traces.push_back(item(10.0, n, false));    // ignored
    state.traces.push_back(item({0.0, 1.5}, n / 2)); // 1.5i on the first half only
    rebuild_total_path(state);
    const Built total = total_of(state);
    EXPECT_EQ(total.colour, total_colour());
    const auto& ys = total.magnitude_path.points;
    ASSERT_FALSE(ys.empty());
    // The frequency of 1000 is arbitrary, as only y is used. A gain of 3 is about 9.54 dB, so y is
    // near 6.8; a gain of 2 is near 16.6.
    const auto y_of = [&](double gain) {
        return state.transform.magnitude_to_screen(1000, static_cast<float>(20 * std::log10(gain)))
            .y;
    };
    EXPECT_NEAR(ys.front().y, y_of(3.0), 1e-3); // |2i x 1.5i| = 3
    EXPECT_NEAR(ys.back().y, y_of(2.0), 1e-3);  // past the shorter factor
    // 2i x 1.5i = -3: the phase is 180 degrees, at the top of the phase axis.
    ASSERT_FALSE(total.phase_paths.empty());
    // A phase of 180 degrees may come out as +180 or -180, so either edge of the plot, y = 0 or y
    // = 100, is accepted.
    EXPECT_NEAR(std::fabs(total.phase_paths.front().points.front().y - 50.0F), 50.0F, 1e-3);

    // Halves the product: 3 x 0.5 = 1.5 on the first half of the grid. Trace and path are set
    // together, as the state holds both for a new filter.
    Trace designed = item(0.5, n);
    state.new_filter_trace = designed;
    state.new_filter_path = build_trace_path(state, designed);
    rebuild_total_path(state);
    EXPECT_NEAR(total_of(state).magnitude_path.points.front().y, y_of(1.5), 1e-3);
}

TEST(StrokeChunks, AtMost64PointsJoinedEndToEnd) {
    for (const std::size_t n : {0U, 1U, 2U, 63U, 64U, 65U, 127U, 128U, 4096U}) {
        Polyline line;
        for (std::size_t i = 0; i < n; ++i)
            line.points.push_back({static_cast<float>(i), 0.0F});
        const auto chunks = stroke_chunks(line);
        // Fewer than two points have no segment between them, so there is nothing to stroke.
        if (n < 2) {
            EXPECT_TRUE(chunks.empty());
            continue;
        }
        ASSERT_FALSE(chunks.empty());
        EXPECT_EQ(chunks.front().front().x, 0.0F);
        EXPECT_EQ(chunks.back().back().x, static_cast<float>(n - 1));
        for (std::size_t i = 0; i < chunks.size(); ++i) {
            EXPECT_LE(chunks[i].size(), max_stroke_points);
            EXPECT_GE(chunks[i].size(), 2U);
            // Neighbouring chunks repeat their common point; without it, the segment between them
            // would be missing from the drawn line.
            if (i > 0) {
                EXPECT_EQ(chunks[i].front().x, chunks[i - 1].back().x);
            }
        }
        // A full chunk of 64 points covers 63 segments, and the division rounds up. 64 points have
        // 63 segments and need one chunk, 65 need two, and 4096 need exactly 65.
        EXPECT_EQ(chunks.size(), (n - 1 + 62) / 63);
    }
    Polyline three{{{0, 0}, {1, 1}, {2, 2}}};
    EXPECT_EQ(stroke_chunks(three, 0).size(), 2U); // a limit below 2 means 2
}

} // namespace
} // namespace merovane::chart
