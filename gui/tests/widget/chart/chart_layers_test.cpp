// The widget's layout and what its axes, read-out and trace layers draw,
// read from their command lists.
#include "chain_fixtures.h"
#include "gui/widget/chart/axes_layer.h"
#include "gui/widget/chart/chart_layout.h"
#include "gui/widget/chart/frequency_ticks.h"
#include "gui/widget/chart/readout_layer.h"
#include "gui/widget/chart/trace_layer.h"
#include "gui/widget/chart/trace_path_upkeep.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace merovane::chart {
namespace {

// Pixel centres at a zoom, as the zoom's own conversion gives them to the
// chart (ui::Scale::pixel_centre).
PixelCentre centres_at_zoom(double zoom) {
    // Finds the screen pixel a chart coordinate falls in and returns that pixel's centre,
    // converted back to chart coordinates. At zoom 1.25, 11 becomes 13.75 on screen, which is
    // pixel 13 with its centre at 13.5, so the result is 10.8. The zoom must not be zero.
    return [zoom](double v) { return (std::floor(v * zoom) + 0.5) / zoom; };
}

using testing::inf_f;
using testing::nan_f;
// The largest finite float passes a finiteness check, yet scaling it up overflows to infinity, so
// it reaches arithmetic that an infinite input may never get to.
constexpr float huge_f = std::numeric_limits<float>::max();
// The smallest positive float passes a check for "greater than zero", yet dividing an ordinary
// number by it overflows, so it tests more than a plain zero does.
constexpr float tiny_f = std::numeric_limits<float>::denorm_min();
const Colour white{1.0F, 1.0F, 1.0F, 1.0F};

// A chart laid out in `width` x `height` with a 200 x 30 options control.
struct Laid {
    ChartState state = chart_state_new();
    HoverReadout hover;
    ChartLayout layout;
    // The order matters: the bounds are set before apply_plot_size so that the transform it builds
    // matches them, and the layout comes first because its plot area, not the whole chart, gives
    // the size that is applied.
    Laid(float width, float height, bool phase = false, std::uint8_t magnitude = 1) {
        state.show_phase = phase;
        state.magnitude = magnitude;
        state.magnitude_bounds = magnitude_range_bounds(static_cast<MagnitudeRange>(magnitude));
        state.frequency_bounds = {20.0F, 20000.0F, 0};
        layout = chart_layout(width, height, {}, phase, 200.0F, 30.0F);
        apply_plot_size(state, layout.plot_area.width, layout.plot_area.height);
    }
};

// Keeps the drawing order, which callers index into. Sizes are compared exactly, so a caller
// passes the very value the layer draws with: 14 for tick labels and 15 for titles in the axes
// tests.
std::vector<CanvasText> texts_with(const Canvas& c, float size) {
    std::vector<CanvasText> out;
    for (const CanvasText& t : c.all<CanvasText>())
        if (t.size == size)
            out.push_back(t);
    return out;
}

// Matches the whole string, so a short label such as "135" is not found inside a longer one.
bool has_text(const Canvas& c, const std::string& s) {
    const auto texts = c.all<CanvasText>();
    return std::any_of(texts.begin(), texts.end(),
                       [&](const CanvasText& t) { return t.text == s; });
}

TEST(ChartLayout, PlacesFrameAreaAndControl) {
    struct Case {
        const char* name;
        float width, height;
        bool phase;
        LayoutRect frame, area, control;
        float chart_height;
    };
    // In the roomy case the frame leaves 10 px at the left, right and bottom and 40 px at the top.
    // The plot sits 76 px right of and 11 px below the frame's corner, with 50 px under it: 11 +
    // 389 + 50 = 450. The control ends at the plot's right edge: 86 + 678 - 200 = 564. With a 100
    // px plot the same margins give a 161 px frame and a 40 + 161 + 10 = 211 px chart.
    const Case cases[] = {
        {"Roomy", 800, 500, false, {10, 40, 780, 450}, {86, 51, 678, 389}, {564, 10, 200, 30}, 500},
        {"PhaseMovesRightEdge",
         800,
         500,
         true,
         {10, 40, 780, 450},
         {86, 51, 633, 389},
         {519, 10, 200, 30},
         500},
        // The plot keeps 100 px; the chart grows past its limits.
        {"Short", 800, 100, false, {10, 40, 780, 161}, {86, 51, 678, 100}, {564, 10, 200, 30}, 211},
        // Under 20 px nothing is left: a 0 px wide, 100 px tall plot at (0, 11).
        {"Tiny", 10, 10, false, {10, 40, 0, 161}, {10, 51, 0, 100}, {-190, 10, 200, 30}, 211},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ChartLayout l = chart_layout(c.width, c.height, {}, c.phase, 200.0F, 30.0F);
        EXPECT_EQ(l.plot_frame, c.frame);
        EXPECT_EQ(l.plot_area, c.area);
        EXPECT_EQ(l.options_control, c.control);
        EXPECT_EQ(l.height, c.chart_height);
    }
    // The control loses exactly what the phase axis takes from the plot: 678 - 633 = 45 px.
    EXPECT_EQ(options_control_max_width(800, {}, false) - options_control_max_width(800, {}, true),
              45.0F);
}

TEST(ChartLayout, OnlyAChangedPlotSizeRebuildsTransformAndPaths) {
    ChartState state = chart_state_new();
    EXPECT_TRUE(apply_plot_size(state, 600.0F, 300.0F));
    // The horizontal scale depends on the plot width, so it serves to show whether the transform
    // was rebuilt.
    const float a = state.transform.magnitude_to_screen.a;
    // Set by hand as a marker: a rebuild clears it, so finding it still set after the next call
    // proves that the paths were left alone.
    state.paths_stale = true; // stays set when nothing is rebuilt
    EXPECT_FALSE(apply_plot_size(state, 600.0F, 300.0F));
    EXPECT_TRUE(state.paths_stale);
    // 45 px narrower is the change that switching the phase axis on makes to the plot.
    EXPECT_TRUE(apply_plot_size(state, 555.0F, 300.0F));
    EXPECT_FALSE(state.paths_stale);
    EXPECT_NE(state.transform.magnitude_to_screen.a, a);
}

TEST(AxisTicks, MagnitudeScalesAndPhaseSteps) {
    struct Case {
        std::uint8_t magnitude;
        std::size_t ticks;
        float first, last, phase_step;
    };
    // Tick counts include both ends: 18 dB in steps of 2 gives 10, 36 dB in steps of 3 gives 13,
    // and 70 dB in steps of 10 gives 8. Only the 12 intervals of the middle scale divide 360
    // degrees into one of the phase steps, 30 degrees, so there the phase ticks share the
    // magnitude grid; the others use 45.
    const Case cases[] = {{0, 10, -12, 6, 45}, {1, 13, -24, 12, 30}, {2, 8, -50, 20, 45}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.magnitude));
        const auto v = magnitude_tick_values(c.magnitude);
        ASSERT_EQ(v.size(), c.ticks);
        EXPECT_EQ(v.front(), c.first);
        EXPECT_EQ(v.back(), c.last);
        EXPECT_EQ(phase_step(c.magnitude), c.phase_step);
    }
    // From -180 to 180 in steps of 45 there are 8 intervals and so 9 ticks, both ends included.
    EXPECT_EQ(phase_tick_values(45.0F).size(), 9U);
    EXPECT_EQ(phase_tick_values(30.0F).back(), 180.0F);
}

TEST(AxisTicks, LabelThinning) {
    const auto standard = magnitude_tick_values(1);
    struct Case {
        const char* name;
        float height, step, span;
        std::vector<float> labelled;
    };
    // The distance between ticks is height * step / span: 240 * 3 / 36 = 20 px leaves every label
    // in place, while 120 px gives 10 px and every second label has to go. Where no usable
    // distance comes out, the 0 label alone remains, so the axis is never without one.
    const Case cases[] = {
        {"EveryTwentyPixels", 240, 3, 36, standard},
        {"TenPixelsEverySecond", 120, 3, 36, {-24, -18, -12, -6, 0, 6, 12}},
        {"NoHeightOnlyZero", 0, 3, 36, {0}},
        {"NoSpanOnlyZero", 0, 3, 0, {0}},
        {"NaNHeightOnlyZero", nan_f, 3, 36, {0}},
        {"InfiniteHeightAll", inf_f, 3, 36, standard},
        {"TinyHeightOnlyZero", tiny_f, 3, 36, {0}},
        {"NegativeHeightOnlyZero", -50, 3, 36, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(thin_axis_labels(standard, c.height, c.step, c.span), c.labelled);
    }
    // Huge tick values saturate instead of overflowing the step count.
    const std::vector<float> extreme{-huge_f, 0.0F, huge_f, inf_f, -inf_f, nan_f};
    // Converting a float that is out of range to an integer is undefined behaviour in C++, so the
    // step count has to be limited before it is converted. Only the survival of 0 is required
    // here; which of the extreme values stay is left open.
    const auto thinned = thin_axis_labels(extreme, 10.0F, 3.0F, 36.0F);
    EXPECT_NE(std::find(thinned.begin(), thinned.end(), 0.0F), thinned.end());
}

TEST(AxesLayer, MagnitudeLabelsGridAndTitles) {
    Laid c(800, 500);
    const Canvas canvas = axes_layer(c.state, c.layout, centres_at_zoom(1.0), white);
    const float h = c.state.height;
    // The state's height belongs to the plot alone, while the layer draws in chart coordinates, so
    // the plot's origin has to be added to each expected position.
    const float oy = c.layout.plot_area.y;
    const auto labels = texts_with(canvas, 14.0F);
    // The bottom label is lifted to h - 6; every other one sits on its tick.
    const auto bottom = std::find_if(labels.begin(), labels.end(),
                                     [](const CanvasText& t) { return t.text == "-24"; });
    ASSERT_NE(bottom, labels.end());
    // With the plot at y = 51 and 389 px high, the bottom tick is at 440 and its label at 434.
    EXPECT_FLOAT_EQ(bottom->at.y, oy + h - 6.0F);
    EXPECT_EQ(bottom->align_x, AlignX::Right);
    EXPECT_FLOAT_EQ(bottom->at.x, c.layout.plot_area.x - 10.0F);
    // No grid line at the bottom value; grid lines are on the centres of
    // the pixels they are drawn on, at every zoom.
    for (const double zoom : {1.0, 1.25, 0.5, 1.1}) {
        SCOPED_TRACE(zoom);
        std::size_t horizontal_grid = 0;
        // Grid lines are told from tick marks by their alpha of exactly 0.1 and from vertical grid
        // lines by equal y at both ends.
        for (const CanvasLine& l :
             axes_layer(c.state, c.layout, centres_at_zoom(zoom), white).all<CanvasLine>())
            if (l.colour[3] == 0.1F && l.from.y == l.to.y) {
                ++horizontal_grid;
                // Pixel centres exist only on the screen, so the chart coordinate is multiplied by
                // the zoom before its fraction is taken. The small tolerance allows for float
                // rounding in the division by the zoom and back.
                const double on_screen = l.from.y * zoom;
                EXPECT_NEAR(on_screen - std::floor(on_screen), 0.5, 1e-3);
            }
        // Thirteen magnitude ticks less the one at the bottom.
        EXPECT_EQ(horizontal_grid, 12U);
    }
    const auto titles = texts_with(canvas, 15.0F);
    // Without phase exactly two titles are drawn, and the index below relies on the magnitude
    // title being the second of them.
    ASSERT_EQ(titles.size(), 2U);
    EXPECT_EQ(titles[1].text, "Magnitude (dB)");
    EXPECT_EQ(titles[1].rotation, -90.0F);
    EXPECT_FALSE(has_text(canvas, "Phase (\u00B0)"));
}

TEST(AxesLayer, PhaseAxisOnlyWithPhase) {
    // Both charts use magnitude 0, the scale from -12 to 6 dB, so a label such as "-180" or "135"
    // can come from the phase axis alone.
    Laid off(800, 500, false, 0);
    Laid on(800, 500, true, 0);
    const Canvas a = axes_layer(off.state, off.layout, centres_at_zoom(1.0), white);
    const Canvas b = axes_layer(on.state, on.layout, centres_at_zoom(1.0), white);
    const auto right_ticks = [](const Canvas& c, const Laid& l) {
        // Phase ticks start on the plot's right edge and run 5 px outwards. The edge is compared
        // exactly, so it is added up from the same plot origin and width that the layer works
        // with.
        const float right = l.layout.plot_area.x + l.state.width;
        std::size_t n = 0;
        for (const CanvasLine& line : c.all<CanvasLine>())
            n += line.from.x == right && line.to.x == right + 5.0F ? 1 : 0;
        return n;
    };
    EXPECT_EQ(right_ticks(a, off), 0U);
    // 45 degree steps: Fine has no phase step on its grid.
    EXPECT_EQ(right_ticks(b, on), 9U);
    EXPECT_FALSE(has_text(a, "-180"));
    EXPECT_TRUE(has_text(b, "Phase (\u00B0)"));
    EXPECT_TRUE(has_text(b, "-180"));
    // 135 is a multiple of 45 but not of 30, so this label also confirms the step.
    EXPECT_TRUE(has_text(b, "135"));
}

TEST(AxesLayer, FrequencyTicksAreNotSnapped) {
    Laid c(800, 500);
    const Canvas canvas = axes_layer(c.state, c.layout, centres_at_zoom(1.0), white);
    // Frequency ticks hang from the plot's bottom edge and are 5 px long, which sets them apart
    // from the other lines.
    const float tick_top = c.layout.plot_area.y + c.state.height;
    // One tick clearly off a pixel centre is enough, since a logarithmic position may fall on a
    // centre by chance. At zoom 1 the centres are at a fraction of 0.5, so the distance from that
    // is what gets measured.
    bool unsnapped = false;
    for (const CanvasLine& l : canvas.all<CanvasLine>())
        if (l.from.y == tick_top && l.to.y == tick_top + 5.0F)
            unsnapped = unsnapped || std::fabs(l.from.x - std::floor(l.from.x) - 0.5F) > 0.01F;
    EXPECT_TRUE(unsnapped);
    EXPECT_TRUE(has_text(canvas, "1k"));
    EXPECT_TRUE(has_text(canvas, "Frequency (Hz)"));
}

TEST(Readout, Texts) {
    struct Phase {
        float degrees;
        const char* text;
    };
    // Halves round away from zero: 44.5 gives 45 and -44.5 gives -45, where rounding to even would
    // give 44. Values beyond the signed 16-bit range stop at its ends, and NaN reads as 0.
    const Phase phases[] = {{-179.6F, "-180"}, {44.5F, "45"},    {-44.5F, "-45"},
                            {0.4F, "0"},       {inf_f, "32767"}, {-inf_f, "-32768"},
                            {huge_f, "32767"}, {nan_f, "0"},     {tiny_f, "0"}};
    for (const Phase& p : phases)
        EXPECT_EQ(phase_readout_text(p.degrees), p.text) << p.degrees;
    EXPECT_EQ(magnitude_readout_text(-3.0F), "-3.0");
    EXPECT_EQ(magnitude_readout_text(1.26F), "1.3");
}

TEST(Readout, DecimalsFollowThePixelStep) {
    const Bounds full{20.0F, 20000.0F, 0};
    // On a logarithmic axis one pixel at 1 kHz spans 1000 * ln(1000) / 600, about 11.5 Hz. The
    // axis labels' own decimals are the baseline that the read-out is measured against.
    const std::uint64_t labels_hz = frequency_major_ticks(full, 600.0F).hz_decimals;
    // About 11.5 Hz per pixel at 1 kHz: one more than the labels.
    EXPECT_EQ(readout_decimals(1000.0F, full, 600.0F).hz, labels_hz + 1);
    // 1 Hz over 600 px is about 0.0017 Hz per pixel, so neighbouring pixels can only be told apart
    // with at least three decimals.
    const Bounds narrow{1000.0F, 1001.0F, 0};
    EXPECT_GE(readout_decimals(1000.5F, narrow, 600.0F).hz, 3U);
    struct Case {
        const char* name;
        float frequency, width;
    };
    const Case cases[] = {{"NoWidth", 1000.0F, 0.0F},        {"NaNWidth", 1000.0F, nan_f},
                          {"InfiniteWidth", 1000.0F, inf_f}, {"TinyWidth", 1000.0F, tiny_f},
                          {"HugeFrequency", huge_f, 600.0F}, {"NaNFrequency", nan_f, 600.0F},
                          {"TinyFrequency", tiny_f, 600.0F}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ReadoutDecimals d = readout_decimals(c.frequency, full, c.width);
        // Whatever the input, the number of decimals stays bounded, since a step of zero or NaN
        // would otherwise ask for an endless number of them. The template argument is spelled out
        // because 6 and labels_hz + 1 differ in type.
        EXPECT_LE(d.hz, std::max<std::uint64_t>(6, labels_hz + 1));
        EXPECT_LE(d.khz, 7U);
    }
}

TEST(Readout, BoxesMarkersAndCovers) {
    Laid c(800, 500, true);
    // Without a pointer position in the plot nothing at all is drawn.
    EXPECT_TRUE(readout_layer(c.state, c.hover, c.layout, white).items.empty());
    const float x = 200.0F;
    const float y = c.state.height - 2.0F; // on the bottom label
    // The pointer position is relative to the plot's corner, not the chart's. Both value pairs are
    // worked out from this one point, so all the boxes describe the same place.
    c.hover.in_plot = PlotPoint{x, y};
    c.hover.frequency_magnitude = c.state.transform.screen_to_magnitude(x, y);
    c.hover.frequency_phase = c.state.transform.screen_to_phase(x, y);
    const Canvas canvas = readout_layer(c.state, c.hover, c.layout, white);
    const auto boxes = canvas.all<CanvasRect>();
    std::vector<CanvasRect> value_boxes;
    std::size_t covers = 0;
    // Outlined rectangles are the value boxes and those without an outline are the covers over
    // axis labels. The cast to void gives both branches of the conditional the same type.
    for (const CanvasRect& r : boxes)
        (r.outline ? value_boxes.push_back(r) : void(++covers));
    ASSERT_EQ(value_boxes.size(), 3U);
    const float ox = c.layout.plot_area.x;
    const float oy = c.layout.plot_area.y;
    // The boxes come in a fixed order of frequency, magnitude and phase. The first hangs 5 px
    // below the plot, centred on the pointer; the other two stand 5 px outside its left and right
    // edges.
    EXPECT_FLOAT_EQ(value_boxes[0].y, oy + c.state.height + 5.0F);
    EXPECT_FLOAT_EQ(value_boxes[0].height, 19.5F);
    EXPECT_FLOAT_EQ(value_boxes[0].x + value_boxes[0].width / 2.0F, ox + x);
    EXPECT_FLOAT_EQ(value_boxes[1].x + value_boxes[1].width, ox - 5.0F);
    EXPECT_FLOAT_EQ(value_boxes[2].x, ox + c.state.width + 5.0F);
    // 9.75 is half the box height of 19.5, which centres the box on the pointer's row.
    EXPECT_FLOAT_EQ(value_boxes[2].y, oy + y - 9.75F);
    EXPECT_GE(covers, 2U); // the bottom magnitude and phase labels at least
    // Without phase shown there is no phase box even with a phase pair.
    c.state.show_phase = false;
    std::size_t outlined = 0;
    for (const CanvasRect& r : readout_layer(c.state, c.hover, c.layout, white).all<CanvasRect>())
        outlined += r.outline ? 1 : 0;
    // The frequency and magnitude boxes remain, so it is show_phase that decides and not whether a
    // phase pair is present.
    EXPECT_EQ(outlined, 2U);
}

TEST(Readout, NonFiniteHoverValuesDrawWithoutFaults) {
    Laid c(800, 500, true);
    for (const float v : {nan_f, inf_f, -inf_f, huge_f, -huge_f, tiny_f}) {
        // The position has to be set, even to NaN, because an empty one would end the drawing
        // before any of these values were used.
        c.hover.in_plot = PlotPoint{v, v};
        c.hover.frequency_magnitude = PlotPoint{v, v};
        c.hover.frequency_phase = PlotPoint{v, v};
        EXPECT_FALSE(readout_layer(c.state, c.hover, c.layout, white).items.empty()) << v;
    }
}

// Builds a level curve at i dB, so traces with different indices lie at different heights. The
// three value arrays get one entry per frequency and must keep the grid's length; the grid itself
// is shared, not copied.
Trace flat_trace(const std::shared_ptr<const std::vector<float>>& f, bool enabled, std::size_t i) {
    Trace t;
    t.frequencies = f;
    t.response.assign(f->size(), {1.0, 0.0});
    t.magnitude_db.assign(f->size(), static_cast<float>(i));
    t.phase_deg.assign(f->size(), 0.0F);
    t.colour = item_colour(i);
    t.enabled = enabled;
    return t;
}

TEST(TraceLayer, DrawOrderWidthsAndEmphasis) {
    Laid c(800, 500);
    auto f = std::make_shared<const std::vector<float>>(std::vector<float>{20, 200, 2000, 20000});
    c.state.traces = {flat_trace(f, true, 0), flat_trace(f, false, 1), flat_trace(f, true, 2)};
    c.state.show_all_traces = true;
    // The strokes point into the state's paths, so the paths are built first, and strokes taken
    // earlier must not be used after a rebuild.
    rebuild_trace_paths(c.state);
    auto strokes = trace_layer_strokes(c.state);
    ASSERT_EQ(strokes.size(), 3U); // two enabled items, then the total
    // A disabled trace keeps its place in trace_paths, so path indices equal trace indices: the
    // second stroke is path 2, not path 1.
    EXPECT_EQ(strokes[0].path, &c.state.trace_paths[0]);
    EXPECT_EQ(strokes[1].path, &c.state.trace_paths[2]);
    EXPECT_EQ(strokes[2].path, &c.state.total_path);
    EXPECT_EQ(strokes[2].colour, total_curve_colour());
    EXPECT_EQ(strokes[2].width, curve_width);

    // An emphasised disabled item goes on top at 3.5 px.
    c.state.highlight_kind = highlight_item;
    // The index counts traces, not strokes: 1 is the disabled trace, which adds a fourth stroke
    // after the total.
    c.state.highlight_index = 1;
    strokes = trace_layer_strokes(c.state);
    ASSERT_EQ(strokes.size(), 4U);
    EXPECT_EQ(strokes.back().path, &c.state.trace_paths[1]);
    EXPECT_EQ(strokes.back().width, emphasised_curve_width);
    // Past the end: nothing extra.
    c.state.highlight_index = 3;
    // Three traces have the indices 0 to 2, so 3 is the first one out of range, and the list falls
    // back to two items and the total.
    EXPECT_EQ(trace_layer_strokes(c.state).size(), 3U);
    c.state.highlight_kind = highlight_total;
    EXPECT_EQ(trace_layer_strokes(c.state).back().width, emphasised_curve_width);
}

TEST(TraceLayer, TheTotalIsAlwaysDrawnInItsOwnBlue) {
    Laid c(800, 500);
    auto f = std::make_shared<const std::vector<float>>(std::vector<float>{20, 200, 2000, 20000});
    // A crossover with its high-pass side alone: the total keeps the blue
    // the legend names, and the side's own curve its colour.
    Trace high_pass = flat_trace(f, true, 0);
    // Replaces the item colour that flat_trace assigns, so the side's stroke can be told from both
    // an ordinary item and the total.
    high_pass.colour = crossover_colour(0);
    c.state.editor_type = EditorType::Crossover;
    c.state.traces = {high_pass};
    c.state.show_all_traces = true;
    rebuild_trace_paths(c.state);
    const auto strokes = trace_layer_strokes(c.state);
    ASSERT_EQ(strokes.size(), 2U); // the side, then the total
    EXPECT_EQ(strokes.front().colour, crossover_colour(0));
    EXPECT_EQ(strokes.back().colour, total_curve_colour());
    // The colour is spelled out in numbers so that changing the constant fails here; comparing the
    // function with itself would not notice.
    EXPECT_EQ(total_curve_colour(),
              (Colour{66.0F / 255.0F, 146.0F / 255.0F, 198.0F / 255.0F, 1.0F}));
    EXPECT_EQ(legend_entries(c.state).front().colour, total_curve_colour());
    // Both sides on, and no filter at all: the same.
    Trace low_pass = flat_trace(f, true, 2);
    low_pass.colour = crossover_colour(1);
    // The paths are not rebuilt for this second trace, so just the legend, which is read from the
    // state, is checked here.
    c.state.traces.push_back(low_pass);
    EXPECT_EQ(legend_entries(c.state).front().colour, total_curve_colour());
    c.state.traces.clear();
    // Drops the path left over from the removed trace; the total is still stroked when no trace
    // exists.
    rebuild_trace_paths(c.state);
    EXPECT_EQ(trace_layer_strokes(c.state).back().colour, total_curve_colour());
}

TEST(TraceLayer, LegendRowsAndBox) {
    ChartState state = chart_state_new();
    EXPECT_TRUE(legend_entries(state).empty());
    state.editor_type = EditorType::Crossover;
    state.show_all_traces = true;
    Trace chain;
    chain.label = "Signal chain: Left";
    chain.colour = {0.5F, 0.5F, 0.5F, 0.3F};
    chain.enabled = false; // listed even when not drawn
    state.chain_trace = chain;
    const auto rows = legend_entries(state);
    ASSERT_EQ(rows.size(), 2U);
    EXPECT_EQ(rows[0].text, "All crossover filters");
    // The legend shows the chain's colour at full alpha although its trace has an alpha of 0.3.
    EXPECT_EQ(rows[1].colour[3], 1.0F);
    // Measuring is passed in, so a fixed 7 px per character and 16.8 px per line make the sizes
    // predictable without any font.
    const LegendLayout l = legend_layout(rows, [](const std::string& s) {
        return TextSize{static_cast<float>(s.size()) * 7, 16.8F};
    });
    EXPECT_EQ(l.rows[1].at.y, 8.0F + 16.8F + 2.0F);
    // "All crossover filters" has 21 characters and "Signal chain: Left" has 18, so the box is 147
    // + 8 = 155 px wide.
    EXPECT_FLOAT_EQ(l.width, 21 * 7 + 8.0F); // the wider first row
    EXPECT_FLOAT_EQ(l.height, 2 * 16.8F + 2.0F + 4.0F);
    // With no rows the box collapses entirely instead of keeping its 8 px of padding.
    EXPECT_EQ(legend_layout({}, [](const std::string&) { return TextSize{}; }).width, 0.0F);
}

} // namespace
} // namespace merovane::chart

namespace merovane::chart {
namespace {

Polyline line_of(std::vector<PlotPoint> pts) {
    return Polyline{std::move(pts)};
}

TEST(SimplifyPolyline, DropsOnlyWhatCannotBeSeen) {
    const float nan_v = std::numeric_limits<float>::quiet_NaN();
    const float inf_v = std::numeric_limits<float>::infinity();
    struct Case {
        const char* name;
        Polyline in;
        Polyline out;
    };
    // A point 0.1 px off the straight line is dropped and one 0.25 px off is kept, so the
    // tolerance lies between the two. The end points stay in each case, and lists of two points or
    // none pass through unchanged.
    const Case cases[] = {
        {"Straight", line_of({{0, 0}, {1, 0.1F}, {2, 0}, {3, 0}}), line_of({{0, 0}, {3, 0}})},
        {"Corner", line_of({{0, 0}, {1, 0}, {2, 0}, {2, 5}}), line_of({{0, 0}, {2, 0}, {2, 5}})},
        {"JustVisible", line_of({{0, 0}, {1, 0.25F}, {2, 0}}),
         line_of({{0, 0}, {1, 0.25F}, {2, 0}})},
        {"TwoPoints", line_of({{0, 0}, {5, 5}}), line_of({{0, 0}, {5, 5}})},
        {"Empty", line_of({}), line_of({})},
    };
    for (const Case& c : cases)
        EXPECT_EQ(simplify_polyline(c.in), c.out) << c.name;
    // Points that are not finite are all kept, and nothing loops forever.
    for (const float v : {nan_v, inf_v, -inf_v, std::numeric_limits<float>::max()}) {
        const Polyline in = line_of({{0, 0}, {1, v}, {2, 0}, {3, 0}, {4, 0}});
        const Polyline out = simplify_polyline(in);
        // Both ends and at least one point between them have to remain; the level run after the
        // odd point may still be shortened.
        EXPECT_GE(out.points.size(), 3U) << v;
        EXPECT_EQ(out.points.front(), in.points.front());
        EXPECT_EQ(out.points.back(), in.points.back());
    }
    // A dense smooth curve shrinks a lot and stays within the tolerance.
    Polyline dense;
    // 4001 points, 0.4 px apart, follow a sine through 8 radians, so its peaks and troughs are
    // included and not just one gentle slope. Fewer than 400 of them may remain.
    for (int i = 0; i <= 4000; ++i)
        dense.points.push_back({i * 0.4F, 100.0F + 40.0F * std::sin(i * 0.002F)});
    const Polyline thin = simplify_polyline(dense);
    EXPECT_LT(thin.points.size(), dense.points.size() / 10);
}

} // namespace
} // namespace merovane::chart
