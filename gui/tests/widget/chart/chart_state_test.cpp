/*
 * Checks the chart's axis mapping, window limits, shared store and trace helpers without opening a
 * window. Bounds flow from zooming or clamping into the state, and build_axis_transform turns
 * them, with the plot size, into the screen mapping, so a change of bounds needs a rebuild before
 * positions follow it. The store tests read that state and its caches through borrow cells, where
 * a borrow held too long blocks the next writer. Frequency windows are compared by the logarithm
 * of their ratio, because the axis is logarithmic.
 */
#include "base/panic.h"
#include "chain_fixtures.h"
#include "dsp/response.h"
#include "gui/widget/chart/chart_store.h"
#include "gui/widget/chart/frequency_window.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <stdexcept>
#include <string>

namespace merovane::chart {
namespace {

using testing::inf_d;
using testing::inf_f;
using testing::nan_f;

// Natural logarithm of hi / lo, the quantity that a zoom factor divides. The cast makes the
// division run in double, so rounding stays well below the 1e-5 tolerances used here.
double log_span(Bounds b) {
    return std::log(static_cast<double>(b.hi) / b.lo);
}

TEST(AxisTransform, PlaceholdersUntilBuilt) {
    const ChartState state = chart_state_new();
    // Until build_axis_transform has run, a conversion gives the origin whatever its input, so
    // callers get a defined point rather than garbage.
    EXPECT_EQ(state.transform.magnitude_to_screen(1000.0F, 0.0F), (PlotPoint{0, 0}));
    EXPECT_EQ(state.transform.screen_to_phase(10.0F, 10.0F), (PlotPoint{0, 0}));
    EXPECT_EQ(state.frequency_bounds, (Bounds{20, 96000, 0}));
    EXPECT_EQ(state.magnitude_bounds, (Bounds{-24, 12, 0}));
    EXPECT_EQ(state.phase_bounds, (Bounds{-180, 180, 0}));
    EXPECT_EQ(state.editor_type, EditorType::Fir);
    EXPECT_TRUE(state.rate_flag());
    EXPECT_EQ(state.grid.size(), 1024U);
    EXPECT_FALSE(state.total_path.built);
}

TEST(AxisTransform, MapsRangesToTheEdgesAndBack) {
    ChartState state = chart_state_new();
    state.width = 900.0F;
    state.height = 300.0F;
    build_axis_transform(state);
    const AxisTransform& t = state.transform;
    struct Case {
        float frequency;
        float magnitude;
        PlotPoint screen;
    };
    // Screen y grows downwards, so 12 dB lies at 0 and -24 dB at 300. The third case is the
    // centre: the geometric mean of 20 and 96000, about 1386 Hz, is halfway along a logarithmic
    // axis, and -6 dB is halfway between 12 and -24.
    const Case cases[] = {
        {20.0F, 12.0F, {0.0F, 0.0F}},
        {96000.0F, -24.0F, {900.0F, 300.0F}},
        {std::sqrt(20.0F * 96000.0F), -6.0F, {450.0F, 150.0F}},
    };
    for (const Case& c : cases) {
        const PlotPoint p = t.magnitude_to_screen(c.frequency, c.magnitude);
        EXPECT_NEAR(p.x, c.screen.x, 1e-3) << c.frequency;
        EXPECT_NEAR(p.y, c.screen.y, 1e-3) << c.frequency;
        const PlotPoint back = t.screen_to_magnitude(p.x, p.y);
        // The tolerance is relative because an equal pixel error means more hertz higher up: it
        // allows 0.0002 Hz at 20 Hz but 0.96 Hz at 96000 Hz.
        EXPECT_NEAR(back.x, c.frequency, c.frequency * 1e-5);
        EXPECT_NEAR(back.y, c.magnitude, 1e-4);
    }
    EXPECT_NEAR(t.phase_to_screen(1000.0F, 180.0F).y, 0.0F, 1e-4);
    EXPECT_NEAR(t.screen_to_phase(0.0F, 300.0F).y, -180.0F, 1e-3);
}

// A new store has height 0, so a screen y has no magnitude to map back to. The result must be
// non-finite, which callers can detect, and not a plausible number.
TEST(AxisTransform, ZeroSizeIsUnusableButDefined) {
    const ChartStore store = new_chart_store(0.0F);
    const auto state = store.state.borrow();
    const PlotPoint p = state->transform.screen_to_magnitude(10.0F, 10.0F);
    EXPECT_FALSE(std::isfinite(p.y));
}

TEST(ZoomFrequencyBounds, KeepsTheAnchorInPlace) {
    const Bounds view{20, 96000, 0};
    // Factor 1.25 shrinks the log span from ln(4800) = 8.476 to 6.781. The anchor stays about 46%
    // of the way along, which puts the new edges near 43.7 Hz and 38.5 kHz.
    const Bounds zoomed = zoom_frequency_bounds(view, true, 1000.0F, 1.25F);
    EXPECT_NEAR(log_span(zoomed), log_span(view) / 1.25, 1e-5);
    const auto relative = [](Bounds b) { return std::log(1000.0 / b.lo) / log_span(b); };
    EXPECT_NEAR(relative(zoomed), relative(view), 1e-5);
}

TEST(ZoomFrequencyBounds, StopsAtTheNarrowestAndWidestWindows) {
    Bounds view{20, 48000, 0};
    // A hundred steps of 1.25 would shrink the span by far more than the limit allows, so the loop
    // is sure to end on min_frequency_span. The second loop uses the reciprocal, 0.8, to run into
    // the opposite limit.
    for (int i = 0; i < 100; ++i)
        view = zoom_frequency_bounds(view, false, 1000.0F, 1.25F);
    EXPECT_NEAR(log_span(view), min_frequency_span, 1e-4);
    EXPECT_LE(view.lo, 1000.0F);
    EXPECT_GE(view.hi, 1000.0F);
    for (int i = 0; i < 100; ++i)
        view = zoom_frequency_bounds(view, false, 1000.0F, 0.8F);
    // The widest window starts at 10 Hz, below the default view's 20 Hz, so zooming right out does
    // not restore the default view.
    EXPECT_EQ(view.lo, 10.0F);
    EXPECT_NEAR(view.hi, 48000.0F, 0.05F);
}

TEST(ZoomFrequencyBounds, HostileInputIsSafe) {
    const Bounds view{100, 1000, 0};
    struct Case {
        float anchor;
        float factor;
        // True demands the very same bounds back, as for a non-finite input or a negative anchor.
        // False does not demand a change; such a case just has to meet the range checks in the
        // loop.
        bool unchanged;
    };
    const Case cases[] = {
        {nan_f, 1.25F, true},    {inf_f, 1.25F, true},   {1000.0F, nan_f, true},
        {500.0F, -inf_f, true},  {-5.0F, 1.25F, true},   {0.0F, 1.25F, false},
        {500.0F, 0.0F, false},   {500.0F, -3.0F, false}, {500.0F, 3e38F, false},
        {500.0F, 1e-45F, false}, {3e38F, 2.0F, false},
    };
    for (const Case& c : cases) {
        const Bounds out = zoom_frequency_bounds(view, true, c.anchor, c.factor);
        if (c.unchanged) {
            EXPECT_EQ(out, view) << c.anchor << " x" << c.factor;
        }
        EXPECT_TRUE(std::isfinite(out.lo) && std::isfinite(out.hi));
        EXPECT_GE(out.lo, 10.0F);
        // The upper edge may exceed 96000 by 0.96 Hz, which leaves room for rounding to float.
        EXPECT_LE(out.hi, 96000.0F * 1.00001F);
        EXPECT_LT(out.lo, out.hi);
    }
    // A broken current view gives no NaN either.
    const Bounds broken{0, nan_f, 0};
    // The unusable view comes back as it was given. It is checked field by field because NaN
    // differs from itself, so comparing whole bounds would fail.
    const Bounds out = zoom_frequency_bounds(broken, true, 1000.0F, 2.0F);
    EXPECT_TRUE(out.lo == 0.0F && std::isnan(out.hi));
}

TEST(ClampFrequencyWindow, ShiftsInsideTheAxis) {
    const Bounds previous{100, 200, 0};
    struct Case {
        const char* name;
        double ln_lo;
        double ln_hi;
        float nyquist;
        Bounds expected;
        float tolerance;
    };
    // A window past one end is shifted with its ratio kept: 50000 to 120000 has ratio 2.4, so
    // capping the top at 96000 puts the bottom at 40000. One wider than the axis becomes the whole
    // axis, and a non-finite edge returns the previous bounds. In "Huge" both edges are finite but
    // their difference overflows a double, and the result must still be the whole axis.
    const Case cases[] = {
        {"AboveNyquist", std::log(50000.0), std::log(120000.0), 96000.0F, {40000, 96000, 0}, 0.05F},
        {"BelowTenHz", std::log(5.0), std::log(50.0), 48000.0F, {10, 100, 0}, 1e-3F},
        {"TooWide", std::log(1.0), std::log(1e9), 48000.0F, {10, 48000, 0}, 0.05F},
        {"Inside", std::log(1000.0), std::log(2000.0), 48000.0F, {1000, 2000, 0}, 0.01F},
        {"NotFinite", inf_d, 1.0, 48000.0F, previous, 0.0F},
        {"NaN", std::nan(""), 1.0, 48000.0F, previous, 0.0F},
        {"Huge", -1.7e308, 1.7e308, 96000.0F, {10, 96000, 0}, 0.1F},
        {"HugeSameSide", 1.7e308, 1.7e308, 96000.0F, {40000, 96000, 0}, -1.0F},
    };
    for (const Case& c : cases) {
        const Bounds out = clamp_frequency_window(previous, c.ln_lo, c.ln_hi, c.nyquist);
        EXPECT_EQ(out.tag, 0) << c.name;
        // A negative tolerance marks a window of zero width, which is widened to
        // min_frequency_span at the top of the axis. Its lower edge follows from that constant, so
        // the 40000 in the table is not compared.
        if (c.tolerance < 0.0F) {
            EXPECT_NEAR(out.hi, c.expected.hi, 0.1F) << c.name;
            EXPECT_NEAR(log_span(out), min_frequency_span, 1e-4) << c.name;
            continue;
        }
        EXPECT_NEAR(out.lo, c.expected.lo, c.tolerance) << c.name;
        EXPECT_NEAR(out.hi, c.expected.hi, c.tolerance) << c.name;
    }
}

TEST(ReplaceChartGrid, DefaultViewFollowsTheRateAndZoomStays) {
    ChartStore store = new_chart_store(900.0F);
    // One starting value serves both caches below, so the test also relies on their revisions
    // starting equal. Each grid replacement must raise both by one, or stale axes or read-outs
    // would stay on screen.
    const auto revision = store.axes_cache.borrow()->revision();
    replace_chart_grid(store, dsp::log_grid(1024, {}, dsp::SampleRate::Sr96, 20.0F, 48000.0F));
    EXPECT_EQ(store.state.borrow()->frequency_bounds, (Bounds{20, 48000, 0}));
    replace_chart_grid(store, dsp::log_grid(1024, {}, dsp::SampleRate::Sr192, 20.0F, 96000.0F));
    EXPECT_EQ(store.state.borrow()->frequency_bounds, (Bounds{20, 96000, 0}));
    EXPECT_EQ(store.axes_cache.borrow()->revision(), revision + 2);
    EXPECT_EQ(store.readout_cache.borrow()->revision(), revision + 2);

    // Writing the bounds directly leaves the transform on the old view; the replacement that
    // follows has to rebuild it. This view is not the default one, so it must survive the change
    // of rate.
    store.state.borrow_mut()->frequency_bounds = {1000, 2000, 0};
    replace_chart_grid(store, dsp::log_grid(1024, {}, dsp::SampleRate::Sr96, 20.0F, 48000.0F));
    {
        // This borrow has to end with its block, since the borrow_mut further down would panic
        // while a reader is alive.
        const auto s = store.state.borrow();
        EXPECT_NEAR(s->frequency_bounds.lo, 1000.0F, 0.01F);
        EXPECT_NEAR(s->frequency_bounds.hi, 2000.0F, 0.01F);
        EXPECT_FALSE(s->rate_flag());
        // The transform was rebuilt for the new view.
        EXPECT_NEAR(s->transform.magnitude_to_screen(2000.0F, 0.0F).x, 900.0F, 0.01F);
    }

    {
        auto s = store.state.borrow_mut();
        // With range_full cleared, 10 to 200 Hz is kept exactly when the upper limit rises from
        // 48000 to 96000.
        s->range_full = false;
        s->frequency_bounds = {10, 200, 0};
    }
    replace_chart_grid(store, dsp::log_grid(1024, {}, dsp::SampleRate::Sr192, 20.0F, 96000.0F));
    EXPECT_EQ(store.state.borrow()->frequency_bounds, (Bounds{10, 200, 0}));
}

TEST(ChartStore, CachesHaveDistinctGroups) {
    const ChartStore a = new_chart_store(100.0F);
    const ChartStore b = new_chart_store(100.0F);
    // Groups must differ between stores as well as between the caches of one store, so all 15
    // pairs of the six are compared.
    const std::uint64_t groups[] = {
        a.axes_cache.borrow()->group(),    a.trace_cache.borrow()->group(),
        a.readout_cache.borrow()->group(), b.axes_cache.borrow()->group(),
        b.trace_cache.borrow()->group(),   b.readout_cache.borrow()->group()};
    for (std::size_t i = 0; i < 6; ++i)
        for (std::size_t j = i + 1; j < 6; ++j)
            EXPECT_NE(groups[i], groups[j]);
    EXPECT_EQ(a.state.borrow()->width, 100.0F);
    EXPECT_EQ(a.state.borrow()->height, 0.0F);
}

// Turns a panic into an exception that EXPECT_THROW can catch. The hook is global to the process,
// so the destructor puts the earlier one back for the tests that follow. The text is copied into
// the exception, which outlives the hook's call.
class PanicThrows : public ::testing::Test {
protected:
    PanicThrows()
        : previous_(base::set_panic_hook(
              [](std::string_view text) { throw std::runtime_error(std::string(text)); })) {}
    ~PanicThrows() override { base::set_panic_hook(previous_); }

private:
    base::PanicHook previous_;
};

TEST_F(PanicThrows, ConflictingBorrowsStopTheProgram) {
    BorrowCell<int> cell(5);
    {
        const auto a = cell.borrow();
        const auto b = cell.borrow();
        // The count is the number of live readers, -1 while a writer holds the cell and 0 when it
        // is free.
        EXPECT_EQ(cell.borrow_count(), 2);
        EXPECT_THROW((void)cell.borrow_mut(), std::runtime_error);
        // A refused borrow must leave the count alone; otherwise the readers' release would not
        // bring it back to 0.
        EXPECT_EQ(cell.borrow_count(), 2);
    }
    {
        const auto w = cell.borrow_mut();
        *w = 6;
        EXPECT_EQ(cell.borrow_count(), -1);
        EXPECT_THROW((void)cell.borrow(), std::runtime_error);
        EXPECT_THROW((void)cell.borrow_mut(), std::runtime_error);
    }
    EXPECT_EQ(cell.borrow_count(), 0);
    EXPECT_EQ(*cell.borrow(), 6);
}

TEST(TraceLabel, Table) {
    struct Case {
        std::uint8_t source;
        bool muted;
        const char* text;
    };
    // Source 255 stands for the chain without a source suffix, while an unlisted index such as 3
    // is named "no source". The muted suffix comes last in either case.
    const Case cases[] = {
        {255, false, "Signal chain"},
        {255, true, "Signal chain, muted"},
        {0, false, "Signal chain: Left input"},
        {1, false, "Signal chain: Right input"},
        {2, true, "Signal chain: Left + Right, muted"},
        {3, false, "Signal chain: no source"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(trace_label(c.source, c.muted), c.text);
}

TEST(TraceColours, PaletteAndChain) {
    EXPECT_EQ(item_colour(0), (Colour{1.0F, 30.0F / 255, 30.0F / 255, 1.0F}));
    // The palette repeats after five colours, so 5 wraps to 0 and 7 to 2.
    EXPECT_EQ(item_colour(5), item_colour(0));
    EXPECT_EQ(item_colour(7), item_colour(2));
    // Crossover 1 takes item colour 2, not 1, so the two index ranges must not be mixed.
    EXPECT_EQ(crossover_colour(1), item_colour(2));
    EXPECT_EQ(crossover_colour(0), item_colour(0));
    EXPECT_FLOAT_EQ(chain_colour(false)[3], 0.85F);
    EXPECT_FLOAT_EQ(chain_colour(true)[3], 0.45F);
    EXPECT_EQ(total_colour(), (Colour{0.25882354F, 0.57254905F, 0.7764706F, 1.0F}));
}

TEST(CompareTrace, ValuesAndIdentity) {
    // The frequency array is shared by pointer and compared by identity, so copies of a trace
    // match without their values being read.
    auto frequencies = std::make_shared<const std::vector<float>>(std::vector<float>{10, 20});
    Trace a;
    a.response = {{1, 0}, {0.5, 0.5}};
    a.magnitude_db = {0, -3};
    a.phase_deg = {0, 45};
    a.frequencies = frequencies;
    Trace b = a;
    EXPECT_TRUE(compare_trace(a, b));
    b.frequencies = std::make_shared<const std::vector<float>>(*frequencies);
    EXPECT_FALSE(compare_trace(a, b)); // same content, another array
    b = a;
    b.magnitude_db[1] = nan_f;
    // Even a plain copy is unequal once it holds a NaN, so such a trace counts as changed at each
    // comparison.
    Trace c = b;
    EXPECT_FALSE(compare_trace(b, c)); // a NaN never equals
    c = a;
    c.enabled = false;
    EXPECT_FALSE(compare_trace(a, c));
    c = a;
    c.label = "Signal chain";
    EXPECT_FALSE(compare_trace(a, c));

    // Without its dB and degrees a trace equals one holding them when the
    // responses are equal, and differs when they are not.
    Trace bare = a;
    drop_db_phase(bare);
    EXPECT_FALSE(has_db_phase(bare));
    EXPECT_TRUE(compare_trace(a, bare));
    EXPECT_TRUE(compare_trace(bare, a));
    // The conjugate has the same magnitude and differs just in the sign of its phase, 45 against
    // -45 degrees, so comparing magnitudes alone would miss it.
    bare.response[1] = {0.5, -0.5};
    EXPECT_FALSE(compare_trace(a, bare));
    EXPECT_FALSE(compare_trace(bare, a));
    // Derived, they are the library's.
    bare = a;
    drop_db_phase(bare);
    derive_db_phase(bare);
    // The expected values are computed from the response because those typed into a are rounded:
    // 0.5 + 0.5i is about -3.01 dB, not -3.
    EXPECT_EQ(bare.magnitude_db, dsp::response_to_db_phase(a.response).magnitude_db);
    EXPECT_EQ(bare.phase_deg, dsp::response_to_db_phase(a.response).phase_deg);
}

} // namespace
} // namespace merovane::chart
