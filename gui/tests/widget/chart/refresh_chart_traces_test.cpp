#include "base/log_capture.h"
#include "chain_fixtures.h"
#include "dsp/response.h"
#include "gui/widget/chart/chart_model.h"
#include "gui/widget/chart/frequency_window.h"
#include "gui/widget/chart/total_product.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <span>
#include <thread>

namespace merovane::chart {
namespace {

using namespace testing;

TEST(GridPointCount, FollowsThePlotWidthAndSaturates) {
    constexpr float inf = std::numeric_limits<float>::infinity();
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        float width;
        std::uint64_t points;
    } cases[] = {{0.0F, 2048},    {-5.0F, 2048},   {nan, 2048},    {-inf, 2048},
                 {inf, 1024},     {300.0F, 1024},  {700.0F, 1536}, {640.0F, 1280},
                 {5000.0F, 4096}, {3.0e38F, 4096}, {1e-30F, 1024}};
    for (const auto& c : cases)
        EXPECT_EQ(grid_point_count(c.width), c.points) << c.width;
}

ChartRequest eq_request(std::vector<ChainStage> rows, std::uint64_t channel = 0) {
    ChartRequest request;
    request.selection.channel = channel;
    request.selection.unit = {2, 1, 0};
    request.selection.editor = EditorType::Eq;
    request.selection.output = channel_output;
    request.input = EqChainInput{std::move(rows), std::nullopt};
    request.options = default_chart_options(EditorType::Eq, false);
    return request;
}

class Refresh : public ::testing::Test {
protected:
    ChartModel model;
    dsp::FftPlans plans;

    void refresh(const std::optional<ChartRequest>& request) {
        refresh_chart_traces(model, request, plans);
    }
    std::uint64_t evaluate(const std::optional<ChartRequest>& request) {
        const std::uint64_t before = model.evaluations;
        refresh(request);
        return model.evaluations - before;
    }
    void set_width(float width) { model.store->state.borrow_mut()->width = width; }
};

TEST_F(Refresh, UnchangedInputsEvaluateNothing) {
    set_width(700.0F);
    const ChartRequest request = eq_request({peak(1000, 60), peak(5000, -30), peak(20000, 20)});
    EXPECT_EQ(evaluate(request), 3U);
    const auto first = model.store->state.borrow()->traces;
    ASSERT_EQ(first.size(), 3U);
    EXPECT_EQ(first[0].frequencies->size(), model.grid.size());
    EXPECT_EQ(model.grid_points, 1536U);
    EXPECT_EQ(with_db_phase(first[1]).response,
              dsp::cascade_response(peak(5000, -30).sections, model.grid));

    // Worked out where it lies, as a drawn row is: an unchanged refresh
    // keeps it as it is.
    resolve_response(model.store->state.borrow_mut()->traces[0]);
    const auto* data = model.store->state.borrow()->traces[0].response.data();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(evaluate(request), 0U);
    EXPECT_EQ(evaluate(request), 0U);
    EXPECT_EQ(model.store->state.borrow()->traces[0].response.data(), data);

    // A row switched off is the only one evaluated again: its forced points
    // are unchanged, so the grid and the other rows' traces stay.
    ChartRequest edited = request;
    std::get<EqChainInput>(edited.input).rows[1].enabled = false;
    EXPECT_EQ(evaluate(edited), 1U);
    EXPECT_FALSE(model.store->state.borrow()->traces[1].enabled);

    // A new gain moves the row's forced points: a new grid, every row again.
    std::get<EqChainInput>(edited.input).rows[1] = peak(5000, -60);
    EXPECT_EQ(evaluate(edited), 3U);
    EXPECT_EQ(with_db_phase(model.store->state.borrow()->traces[1]).response,
              dsp::cascade_response(peak(5000, -60).sections, model.grid));
}

// The same rows, to the last bit, in the same colours and states.
void expect_same_traces(const std::vector<Trace>& got, const std::vector<Trace>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(with_db_phase(got[i]).response.empty());
        EXPECT_EQ(with_db_phase(got[i]).response, with_db_phase(want[i]).response);
        EXPECT_EQ(with_db_phase(got[i]).magnitude_db, with_db_phase(want[i]).magnitude_db);
        EXPECT_EQ(with_db_phase(got[i]).phase_deg, with_db_phase(want[i]).phase_deg);
        EXPECT_EQ(got[i].colour, want[i].colour);
        EXPECT_EQ(got[i].enabled, want[i].enabled);
    }
}

TEST_F(Refresh, AGainStepGivesTheTracesAFreshModelComputes) {
    // The step moves one row's forced points, so the grid changes; the
    // rows left alone take their values at the points the grids share, and
    // the chain its EQ stages from the rows: all must equal an evaluation
    // from nothing on the new grid, to the last bit.
    const auto request_with = [](std::int16_t gain) {
        ChartRequest request = eq_request({peak(1000, 60), peak(5000, gain), peak(20000, 20)});
        OutputChain output;
        output.inputs = {input_chain(30)};
        output.source = source_left;
        output.eq = std::get<EqChainInput>(request.input).rows;
        request.chain = output;
        request.show_chain = true;
        return request;
    };
    set_width(700.0F);
    refresh(request_with(-30));
    const auto before = model.grid.frequencies();
    // Worked out, as a drawn row is.
    resolve_response(model.store->state.borrow_mut()->traces[2]);
    const auto* row_storage = model.store->state.borrow()->traces[2].response.data();
    const ChartRequest stepped = request_with(-60);
    refresh(stepped);
    ASSERT_NE(model.grid.frequencies(), before) << "the step moved the grid";
    // The step moved a few points and kept the count, so the rows left
    // alone were patched where they lie rather than copied.
    ASSERT_EQ(model.grid.frequencies()->size(), before->size());
    EXPECT_EQ(model.store->state.borrow()->traces[2].response.data(), row_storage);

    ChartModel fresh;
    fresh.store->state.borrow_mut()->width = 700.0F;
    refresh_chart_traces(fresh, stepped, plans);
    ASSERT_EQ(*fresh.grid.frequencies(), *model.grid.frequencies());
    const auto s = model.store->state.borrow();
    const auto f = fresh.store->state.borrow();
    expect_same_traces(s->traces, f->traces);
    // The chain read its EQ stages from the rows, which it worked out.
    for (const Trace& row : s->traces)
        EXPECT_FALSE(row.pending.has_value());
    ASSERT_TRUE(s->chain_trace && f->chain_trace);
    EXPECT_EQ(s->chain_trace->response, f->chain_trace->response);
    EXPECT_EQ(s->chain_trace->magnitude_db, f->chain_trace->magnitude_db);
}

TEST_F(Refresh, AViewChangeReusesEveryRowsBuffersAndGivesTheTracesMadeFromNothing) {
    // Zooming drops the forced points outside the view, so the grid shrinks;
    // panning shares few points; the full view grows it back. Each time every
    // row is evaluated on the new grid in the buffers it had, and equals an
    // evaluation from nothing there, to the last bit, as does the total.
    set_width(700.0F);
    model.store->state.borrow_mut()->height = 300.0F;
    std::vector<ChainStage> rows;
    for (std::uint32_t i = 0; i < 24; ++i)
        rows.push_back(peak(300 + 900 * i * i, static_cast<std::int16_t>(i % 2 == 0 ? 60 : -40)));
    ChartRequest request = eq_request(rows);
    request.options.show_all_traces = true;
    refresh(request);
    std::vector<const void*> storage;
    for (const Trace& t : model.store->state.borrow()->traces)
        storage.push_back(t.response.data());
    const std::size_t full_size = model.grid.size();

    const struct {
        const char* view;
        Bounds bounds;
    } views[] = {{"zoomed in", {200.0F, 3000.0F, 0}},
                 {"panned", {700.0F, 9000.0F, 0}},
                 {"full", {20.0F, 96000.0F, 0}}};
    bool size_changed = false;
    for (const auto& v : views) {
        SCOPED_TRACE(v.view);
        const std::size_t size_before = model.grid.size();
        {
            auto s = model.store->state.borrow_mut();
            s->frequency_bounds = v.bounds;
            build_axis_transform(*s);
            s->paths_stale = true;
        }
        refresh(request);
        size_changed |= model.grid.size() != size_before;
        const auto s = model.store->state.borrow();
        EXPECT_FALSE(s->paths_stale);
        ASSERT_EQ(s->traces.size(), rows.size());
        for (std::size_t i = 0; i < rows.size(); ++i) {
            SCOPED_TRACE(i);
            const Trace& t = s->traces[i];
            EXPECT_EQ(t.frequencies, model.grid.frequencies());
            const dsp::Response want = dsp::cascade_response(rows[i].sections, model.grid);
            const dsp::DbPhase db = dsp::response_to_db_phase(want);
            EXPECT_EQ(t.response, want);
            EXPECT_EQ(t.magnitude_db, db.magnitude_db);
            EXPECT_EQ(t.phase_deg, db.phase_deg);
            EXPECT_TRUE(s->trace_paths[i].built);
            if (model.grid.size() <= full_size) {
                EXPECT_EQ(t.response.data(), storage[i]) << "the row's buffer was kept";
            }
        }
        TotalBlocks blocks;
        const dsp::Response total = total_product(blocks, s->traces, nullptr,
                                                  model.grid.frequencies(), nullptr, run_in_order);
        EXPECT_EQ(s->total_values.magnitude_db, dsp::response_to_db_phase(total).magnitude_db);
    }
    EXPECT_TRUE(size_changed) << "no view changed the grid's size";
}

// A row is drawn from the values a chart made from nothing on the view
// holds, however it came to be drawn: emphasised or all traces shown after
// a view change moved every row onto a new grid, or emphasised throughout.
TEST_F(Refresh, ARowDrawnAfterAViewChangeShowsTheValuesOfAChartMadeFromNothing) {
    const struct {
        const char* name;
        Emphasis before;
        Emphasis after;
        bool show_all_after;
    } cases[] = {
        {"emphasised after the view change", {}, {highlight_item, 7}, false},
        {"emphasised throughout", {highlight_item, 7}, {highlight_item, 7}, false},
        {"all traces shown after the view change", {}, {}, true},
    };
    std::vector<ChainStage> rows;
    for (std::uint32_t i = 0; i < 24; ++i)
        rows.push_back(
            peak(300 + 900 * i * i, static_cast<std::int16_t>(i % 2 == 0 ? 60 : -40), i != 11));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        model = ChartModel{};
        set_width(700.0F);
        model.store->state.borrow_mut()->height = 300.0F;
        ChartRequest request = eq_request(rows);
        request.emphasis = c.before;
        refresh(request);
        {
            auto s = model.store->state.borrow_mut();
            s->frequency_bounds = {200.0F, 3000.0F, 0};
            build_axis_transform(*s);
            s->paths_stale = true;
        }
        refresh(request);
        request.emphasis = c.after;
        request.options.show_all_traces = c.show_all_after;
        refresh(request);

        const auto s = model.store->state.borrow();
        ChartState alone = *s;
        std::size_t drawn = 0;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const bool emphasised = c.after.kind == highlight_item && c.after.index == i;
            if (!emphasised && !(c.show_all_after && rows[i].enabled))
                continue;
            SCOPED_TRACE(i);
            ++drawn;
            const Trace& t = s->traces[i];
            const dsp::Response want = dsp::cascade_response(rows[i].sections, model.grid);
            const dsp::DbPhase db = dsp::response_to_db_phase(want);
            // Read as the hit test and the readouts read them.
            EXPECT_EQ(t.magnitude_db, db.magnitude_db);
            EXPECT_EQ(t.phase_deg, db.phase_deg);
            const Trace made =
                make_trace(want, model.grid.frequencies(), item_colour(i), rows[i].enabled);
            ASSERT_TRUE(s->trace_paths[i].built);
            EXPECT_EQ(s->trace_paths[i], build_trace_path(alone, made));
        }
        EXPECT_EQ(drawn, c.show_all_after ? rows.size() - 1 : 1U);
    }
}

// Runs the tasks on threads of their own, started last to first, so a
// result that depended on the tasks' order or shared what it must not
// would differ from running them in order.
void run_on_threads(std::span<const std::function<void()>> tasks) {
    std::vector<std::thread> threads;
    for (auto it = tasks.rbegin(); it != tasks.rend(); ++it)
        threads.emplace_back(*it);
    for (auto& t : threads)
        t.join();
}

TEST(RefreshSideBySide, RowsAndTheTotalEqualThoseMadeInOrder) {
    // Enough rows to be split into groups; a gain step then moves the grid,
    // so the rows are first made afresh and then moved onto the new grid.
    const auto request_with = [](std::int16_t gain) {
        std::vector<ChainStage> rows;
        for (std::uint32_t i = 0; i < 40; ++i)
            rows.push_back(
                peak(300 + 1700 * i, static_cast<std::int16_t>(i % 2 == 0 ? 40 : -25), i % 7 != 3));
        rows[5] = peak(9000, gain);
        return eq_request(std::move(rows));
    };
    dsp::FftPlans plans;
    ChartModel in_order;
    ChartModel side_by_side;
    // A first refresh makes the rows afresh and the store; a plot of some
    // height then gives the paths something to draw.
    for (ChartModel* m : {&in_order, &side_by_side}) {
        m->store->state.borrow_mut()->width = 700.0F;
        if (m == &in_order)
            refresh_chart_traces(*m, request_with(0), plans);
        else
            refresh_chart_traces(*m, request_with(0), plans, run_on_threads);
        auto s = m->store->state.borrow_mut();
        s->height = 300.0F;
        build_axis_transform(*s);
    }
    for (const std::int16_t gain : {-30, -60}) {
        SCOPED_TRACE(gain);
        const ChartRequest request = request_with(gain);
        refresh_chart_traces(in_order, request, plans);
        refresh_chart_traces(side_by_side, request, plans, run_on_threads);
        EXPECT_EQ(side_by_side.evaluations, in_order.evaluations);
        ASSERT_EQ(*side_by_side.grid.frequencies(), *in_order.grid.frequencies());
        const auto a = in_order.store->state.borrow();
        const auto b = side_by_side.store->state.borrow();
        expect_same_traces(b->traces, a->traces);
        EXPECT_FALSE(a->total_values.magnitude_db.empty());
        EXPECT_EQ(b->total_values.magnitude_db, a->total_values.magnitude_db);
        EXPECT_EQ(b->total_values.phase_deg, a->total_values.phase_deg);
        EXPECT_GT(a->total_path.magnitude_stroke.points.size(), 2U);
        EXPECT_EQ(b->total_path, a->total_path);
        EXPECT_EQ(b->trace_paths, a->trace_paths);
        // The total's lines, simplified side by side, are those of its values
        // built in one pass.
        {
            ChartState alone = *a;
            EXPECT_EQ(a->total_path, build_trace_path(alone, a->total_values));
        }
        // Rows patched or moved onto the new grid equal rows made afresh.
        ChartModel fresh;
        fresh.store->state.borrow_mut()->width = 700.0F;
        refresh_chart_traces(fresh, request, plans);
        const auto f = fresh.store->state.borrow();
        expect_same_traces(b->traces, f->traces);
        EXPECT_EQ(b->total_values.magnitude_db, f->total_values.magnitude_db);
        ASSERT_EQ(side_by_side.stability.index(), in_order.stability.index());
        const auto* ra = std::get_if<EqStabilityReport>(&in_order.stability);
        const auto* rb = std::get_if<EqStabilityReport>(&side_by_side.stability);
        ASSERT_TRUE(ra && rb);
        EXPECT_EQ(rb->rows, ra->rows);
    }
}

TEST_F(Refresh, OptionChangesTouchPathsNotResponses) {
    const ChartRequest request = eq_request({peak(1000, 60), peak(5000, -30)});
    set_width(400.0F);
    model.store->state.borrow_mut()->height = 300.0F;
    refresh(request);
    ChartRequest all = request;
    all.options.show_all_traces = true;
    EXPECT_EQ(evaluate(all), 0U);
    {
        auto s = model.store->state.borrow();
        EXPECT_TRUE(s->show_all_traces);
        ASSERT_EQ(s->trace_paths.size(), 2U);
        EXPECT_TRUE(s->trace_paths[0].built);
        EXPECT_TRUE(s->trace_paths[1].built);
    }
    ChartRequest wide = all;
    wide.options.magnitude = MagnitudeRange::Wide;
    EXPECT_EQ(evaluate(wide), 0U);
    EXPECT_EQ(model.store->state.borrow()->magnitude_bounds, (Bounds{-50.0F, 20.0F, 0}));
}

TEST_F(Refresh, SignalChainIsEvaluatedWhenOnAndDroppedWhenOff) {
    ChartRequest request = eq_request({peak(1000, 60)});
    OutputChain output;
    output.inputs = {input_chain(30)};
    output.source = source_left;
    output.eq = {peak(1000, 60)};
    request.chain = output;
    refresh(request); // chain off: the chain is ignored
    EXPECT_FALSE(model.store->state.borrow()->chain_trace.has_value());

    request.show_chain = true;
    EXPECT_GT(evaluate(request), 0U);
    {
        auto s = model.store->state.borrow();
        ASSERT_TRUE(s->chain_trace.has_value());
        EXPECT_EQ(s->chain_trace->label, "Signal chain: Left input");
        EXPECT_TRUE(s->chain_path.has_value());
    }
    EXPECT_EQ(evaluate(request), 0U);

    request.show_chain = false;
    refresh(request);
    EXPECT_FALSE(model.store->state.borrow()->chain_trace.has_value());
    EXPECT_FALSE(model.store->state.borrow()->chain_path.has_value());
}

TEST_F(Refresh, ClearingResetsTheViewOnceAndChannelSwitchesKeepTheZoom) {
    set_width(500.0F);
    const ChartRequest first = eq_request({peak(1000, 60)}, 0);
    refresh(first);
    model.store->state.borrow_mut()->frequency_bounds = {1000.0F, 2000.0F, 0};
    refresh(first);
    EXPECT_NEAR(model.grid.frequencies()->front(), 1000.0F, 0.01F);
    EXPECT_NEAR(model.grid.frequencies()->back(), 2000.0F, 0.01F);
    EXPECT_EQ(model.store->state.borrow()->grid.frequencies(), model.grid.frequencies());

    // Another channel of the same editor keeps the view.
    refresh(eq_request({peak(3000, 60)}, 1));
    EXPECT_EQ(model.store->state.borrow()->frequency_bounds, (Bounds{1000.0F, 2000.0F, 0}));

    // Another editor type resets it.
    ChartRequest fir;
    fir.selection = first.selection;
    fir.selection.editor = EditorType::Fir;
    fir.input = FirChainInput{{taps({1.0}), true}};
    fir.options = default_chart_options(EditorType::Fir, false);
    refresh(fir);
    EXPECT_EQ(model.store->state.borrow()->frequency_bounds, (Bounds{20.0F, 96000.0F, 0}));
    EXPECT_EQ(model.store->state.borrow()->traces.size(), 1U);
    EXPECT_TRUE(model.store->state.borrow()->show_phase);

    refresh(std::nullopt);
    const ChartStore* cleared = model.store.get();
    EXPECT_TRUE(model.store->state.borrow()->traces.empty());
    EXPECT_EQ(model.store->state.borrow()->width, 500.0F);
    refresh(std::nullopt);
    EXPECT_EQ(model.store.get(), cleared); // a second clear does nothing
}

TEST_F(Refresh, RateChangeMovesTheDefaultView) {
    ChartRequest request = eq_request({peak(1000, 60)});
    request.selection.rate_192 = false;
    refresh(request);
    EXPECT_EQ(model.store->state.borrow()->frequency_bounds, (Bounds{20.0F, 48000.0F, 0}));
    EXPECT_EQ(model.grid.rate(), dsp::SampleRate::Sr96);
    request.selection.rate_192 = true;
    request.input = EqChainInput{{peak(1000, 60, true, dsp::SampleRate::Sr192)}, std::nullopt};
    refresh(request);
    EXPECT_EQ(model.store->state.borrow()->frequency_bounds, (Bounds{20.0F, 96000.0F, 0}));
    EXPECT_EQ(model.grid.rate(), dsp::SampleRate::Sr192);
}

TEST_F(Refresh, EmphasisBuildsThePathOfTheEmphasisedItemOnly) {
    set_width(400.0F);
    model.store->state.borrow_mut()->height = 300.0F;
    ChartRequest request = eq_request({peak(1000, 60), peak(5000, -30)});
    refresh(request);
    EXPECT_FALSE(model.store->state.borrow()->trace_paths[1].built);
    request.emphasis = {highlight_item, 1};
    EXPECT_EQ(evaluate(request), 0U);
    auto s = model.store->state.borrow();
    EXPECT_EQ(s->highlight_kind, highlight_item);
    EXPECT_EQ(s->highlight_index, 1U);
    EXPECT_FALSE(s->trace_paths[0].built);
    EXPECT_TRUE(s->trace_paths[1].built);
}

TEST_F(Refresh, StabilityReportComesWithTheTraces) {
    ChartRequest request;
    request.selection.editor = EditorType::Crossover;
    request.selection.output = channel_output;
    CrossoverChainInput crossover;
    crossover.high_pass = crossover_chain_stage(butterworth(800), dsp::FilterPass::HighPass,
                                                dsp::SampleRate::Sr192, true);
    request.input = crossover;
    request.options = default_chart_options(EditorType::Crossover, false);
    refresh(request);
    const auto& report = std::get<CrossoverStabilityReport>(model.stability);
    EXPECT_EQ(report.high_pass.verdict, StabilityVerdict::Stable);
    EXPECT_EQ(report.low_pass.verdict, StabilityVerdict::NoSections);
    EXPECT_EQ(model.store->state.borrow()->magnitude_bounds, (Bounds{-50.0F, 20.0F, 0}));
}

TEST_F(Refresh, FirTapsAreKeyedByArrayIdentityNotContent) {
    ChartRequest request = eq_request({});
    request.selection.editor = EditorType::Fir;
    request.options = default_chart_options(EditorType::Fir, false);
    std::vector<double> values(256, 0.0);
    values[3] = 1.0;
    request.input = FirChainInput{{taps(values), true}};
    EXPECT_EQ(evaluate(request), 1U);
    EXPECT_EQ(evaluate(request), 0U);
    // Applying the same coefficients installs a new array: evaluated again.
    request.input = FirChainInput{{taps(values), true}};
    EXPECT_EQ(evaluate(request), 1U);
    auto s = model.store->state.borrow();
    ASSERT_EQ(s->traces.size(), 1U);
    EXPECT_NEAR(s->traces[0].magnitude_db[100], 0.0F, 0.05F);
}

// The chart's warnings are the filter editor's derived responses', also
// after the chart was cleared (another unit, the editor closed).
TEST_F(Refresh, AFirTooLongToShowIsLoggedAsTheEditorsDerivedResponse) {
    ChartRequest request = eq_request({});
    request.selection.editor = EditorType::Fir;
    request.options = default_chart_options(EditorType::Fir, false);
    base::ScopedLogCapture log;
    for (int round = 0; round < 2; ++round) {
        // 192 kHz: 192,000 bins cannot show more than 76,800 taps truthfully.
        request.input = FirChainInput{{taps(std::vector<double>(80000, 1e-5)), true}};
        refresh(request);
        refresh(std::nullopt);
    }
    const auto warned = log.capture().with_message(
        "FIR filter is too long to resample truthfully; leaving it off the chart");
    ASSERT_EQ(warned.size(), 2U);
    for (const auto& w : warned)
        EXPECT_EQ(w.target, "merovane::screen::filter_editor::derived");
}

TEST_F(Refresh, FilterFrequenciesAreForcedIntoTheGrid) {
    set_width(300.0F);
    const ChartRequest request = eq_request({peak(12345, 60), peak(54321, -60)});
    refresh(request);
    ASSERT_FALSE(model.forced_points.empty());
    const auto& f = *model.grid.frequencies();
    EXPECT_GT(f.size(), 1024U);
    for (const dsp::ForcedPoint& p : model.forced_points) {
        if (p.frequency < 20.0 || p.frequency > 96000.0)
            continue;
        const auto closest = std::min_element(f.begin(), f.end(), [&](float a, float b) {
            return std::fabs(a - p.frequency) < std::fabs(b - p.frequency);
        });
        EXPECT_LE(std::fabs(*closest - p.frequency), 1e-6 * p.frequency + 1e-3) << p.frequency;
    }
    // The same filters force the same points: no new grid, nothing evaluated.
    const auto frequencies = model.grid.frequencies();
    EXPECT_EQ(evaluate(request), 0U);
    EXPECT_EQ(model.grid.frequencies(), frequencies);
}

TEST_F(Refresh, AnotherUnitResetsTheViewAndAStaleViewRebuildsEveryPath) {
    set_width(400.0F);
    model.store->state.borrow_mut()->height = 300.0F;
    ChartRequest request = eq_request({peak(1000, 60), peak(5000, -30)});
    request.options.show_all_traces = true;
    refresh(request);
    {
        auto s = model.store->state.borrow_mut();
        s->frequency_bounds = {100.0F, 1000.0F, 0};
        s->paths_stale = true;
    }
    std::get<EqChainInput>(request.input).rows[0].enabled = false;
    refresh(request);
    {
        auto s = model.store->state.borrow();
        EXPECT_FALSE(s->paths_stale);
        EXPECT_FALSE(s->trace_paths[0].built); // switched off: not drawn
        EXPECT_TRUE(s->trace_paths[1].built);
        EXPECT_EQ(s->frequency_bounds, (Bounds{100.0F, 1000.0F, 0}));
    }
    request.selection.unit = {2, 0, 0}; // the other demo model
    refresh(request);
    EXPECT_EQ(model.store->state.borrow()->frequency_bounds, (Bounds{20.0F, 96000.0F, 0}));
}

TEST_F(Refresh, AnInputOfTheWrongKindIsAProgrammingError) {
    ChartRequest request = eq_request({});
    request.input = FirChainInput{};
    EXPECT_DEATH(refresh(request), "an EQ editor yields an EQ input");
}

} // namespace
} // namespace merovane::chart
