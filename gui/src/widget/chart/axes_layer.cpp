/*
 * Builds the drawing list for a chart's axes: backgrounds, grid lines, ticks, labels and titles.
 * axes_layer takes tick values from the scale functions, maps them to positions with the chart's
 * transform, and thins the labels when the plot is too low to hold them all. Positions are
 * relative to the plot area until the at helper adds its origin. Lines meant to look sharp pass
 * through snap_to_pixel first.
 */
#include "gui/widget/chart/axes_layer.h"

#include "dsp/numeric.h"
#include "gui/widget/chart/frequency_ticks.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fmt/format.h>
#include <limits>

namespace merovane::chart {

namespace {

constexpr float tick_length = 5.0F;
constexpr float tick_label_size = 14.0F;
constexpr float title_size = 15.0F;
// Slightly more than the label size of 14, so neighbouring labels on a vertical axis keep a gap.
constexpr float min_label_spacing = 18.0F;
constexpr float grid_alpha = 0.1F;

// Whether `x` lies within 0.001 of a whole number.
bool near_whole(double x) {
    return std::fabs(x - std::round(x)) <= 0.001;
}

} // namespace

// Each range is a whole number of steps, which magnitude_tick_values relies on to end exactly at
// the top. For 0 that is 18 / 2 = 9 steps and so 10 ticks. Values other than 0 and 2 share the
// default range.
MagnitudeScale magnitude_scale(std::uint8_t magnitude) {
    switch (magnitude) {
    case 0:
        return {-12.0F, 6.0F, 2.0F};
    case 2:
        return {-50.0F, 20.0F, 10.0F};
    default:
        return {-24.0F, 12.0F, 3.0F};
    }
}

std::vector<float> magnitude_tick_values(std::uint8_t magnitude) {
    const MagnitudeScale s = magnitude_scale(magnitude);
    const auto n = dsp::saturating_cast<int>(std::round((s.top - s.bottom) / s.step));
    std::vector<float> values;
    for (int i = 0; i <= n; ++i)
        values.push_back(s.bottom + static_cast<float>(i) * s.step);
    return values;
}

std::vector<float> phase_tick_values(float step) {
    std::vector<float> values;
    // Written as a negated comparison so that NaN is refused along with zero and negative steps.
    if (!(step > 0.0F) || !std::isfinite(step))
        return values;
    const auto n = dsp::saturating_cast<int>(std::round(360.0F / step));
    for (int i = 0; i <= n; ++i)
        values.push_back(-180.0F + static_cast<float>(i) * step);
    return values;
}

// Picks the smallest step at which one phase division spans a whole number of level divisions, so
// phase ticks can share the level grid lines. The default scale has 12 divisions, and 12 * 30 /
// 360 = 1 gives 30. With 9 or 7 divisions no candidate fits, and 45 is used.
float phase_step(std::uint8_t magnitude) {
    const MagnitudeScale s = magnitude_scale(magnitude);
    const double divisions = (s.top - s.bottom) / s.step;
    for (const float step : {30.0F, 45.0F, 60.0F, 90.0F})
        if (near_whole(divisions * step / 360.0))
            return step;
    return 45.0F;
}

// Keeps every k-th label, with k just large enough to reach the minimum spacing. For height 100,
// step 3 and span 36 a step is about 8.3 high, so k = ceil(18 / 8.3) = 3 and labels stay at
// multiples of 9.
std::vector<float> thin_axis_labels(const std::vector<float>& values, float height, float step,
                                    float span) {
    const float per_step = height * step / span;
    if (per_step >= min_label_spacing)
        return values;
    // An infinite or undefined quotient (no height, no span) leaves room
    // for the zero label only.
    auto k = dsp::saturating_cast<std::int32_t>(std::ceil(min_label_spacing / per_step));
    // A k of zero would also make the remainder below undefined.
    if (k <= 0)
        k = std::numeric_limits<std::int32_t>::max();
    std::vector<float> labelled;
    for (const float v : values) {
        // Counting from zero rather than from the first value keeps the 0 label whenever it is
        // among the values.
        const auto index = dsp::saturating_cast<std::int32_t>(std::round(v / step));
        if (index % k == 0)
            labelled.push_back(v);
    }
    return labelled;
}

// Snapping needs the absolute position, so the origin is added and then taken off again. With
// origin 40.25, v 10 and a pixel centre at 50.5, the result is 10.25, which the at helper turns
// back into 50.5.
float snap_to_pixel(const PixelCentre& pixel_centre, float origin, float v) {
    return static_cast<float>(pixel_centre(static_cast<double>(origin) + v)) - origin;
}

std::string level_label(float value) {
    return fmt::format("{:.0f}", value);
}

Canvas axes_layer(const ChartState& state, const ChartLayout& layout,
                  const PixelCentre& pixel_centre, Colour text) {
    Canvas canvas;
    auto& items = canvas.items;
    const Colour background = chart_background();
    const Colour grid = with_alpha_scaled(text, grid_alpha);
    const float w = state.width;
    const float h = state.height;
    const float ox = layout.plot_area.x;
    const float oy = layout.plot_area.y;
    const auto at = [&](float x, float y) { return PlotPoint{ox + x, oy + y}; };
    const auto line = [&](float x0, float y0, float x1, float y1, Colour c) {
        items.emplace_back(CanvasLine{at(x0, y0), at(x1, y1), c});
    };
    const auto label = [&](std::string s, float x, float y, AlignX hx, AlignY vy) {
        items.emplace_back(CanvasText{std::move(s), at(x, y), tick_label_size, hx, vy, text, 0.0F});
    };
    // Only x is used here, so the magnitude passed in is a placeholder; my and py likewise pass a
    // fixed frequency and use only y.
    const auto fx = [&](float f) { return state.transform.magnitude_to_screen(f, 0.0F).x; };
    const auto my = [&](float v) {
        return state.transform.magnitude_to_screen(state.frequency_bounds.lo, v).y;
    };
    const auto py = [&](float v) {
        return state.transform.phase_to_screen(state.frequency_bounds.lo, v).y;
    };

    // The two backgrounds go into the list before any line or text: the whole layout first, then
    // the plot area.
    items.emplace_back(
        CanvasRect{0.0F, 0.0F, layout.width, layout.height, chart_corner_radius, background, {}});
    items.emplace_back(CanvasRect{ox, oy, w, h, 0.0F, background, {}});

    const float x_axis = snap_to_pixel(pixel_centre, oy, h + 0.5F);
    line(-1.0F, x_axis, w + 1.0F, x_axis, text);

    for (const float f : frequency_grid_lines(state.frequency_bounds, w)) {
        const float x = snap_to_pixel(pixel_centre, ox, fx(f));
        line(x, 0.0F, x, h, grid);
    }
    const MajorTicks major = frequency_major_ticks(state.frequency_bounds, w);
    for (const float f : major.ticks) {
        const float x = fx(f);
        line(x, h, x, h + tick_length, text);
        label(format_frequency_label(f, major.hz_decimals, major.khz_decimals), x, h + tick_length,
              AlignX::Center, AlignY::Top);
    }
    items.emplace_back(CanvasText{"Frequency (Hz)", at(w / 2.0F, h + 30.0F), title_size,
                                  AlignX::Center, AlignY::Top, text, 0.0F});

    const float left_axis = snap_to_pixel(pixel_centre, ox, -0.5F);
    line(left_axis, 0.0F, left_axis, h + 1.0F, text);

    const MagnitudeScale scale = magnitude_scale(state.magnitude);
    const std::vector<float> levels = magnitude_tick_values(state.magnitude);
    const std::vector<float> labelled = thin_axis_labels(
        levels, h, scale.step, state.magnitude_bounds.hi - state.magnitude_bounds.lo);
    // Ticks are drawn for all levels, even those whose labels were thinned out.
    for (const float v : levels) {
        const float y = my(v);
        const float ys = snap_to_pixel(pixel_centre, oy, y);
        line(-tick_length, ys, 0.0F, ys, text);
        // Exact float comparison works because labelled holds unchanged copies of values from
        // levels. The min keeps the lowest label from hanging below the plot: at h = 300 a label
        // due at 300 is centred at 294.
        if (std::find(labelled.begin(), labelled.end(), v) != labelled.end())
            label(level_label(v), -10.0F, std::min(y, h - 6.0F), AlignX::Right, AlignY::Center);
        // The lower bound gets no grid line, as the frequency axis already runs along that edge.
        if (v != state.magnitude_bounds.lo)
            line(0.0F, ys, w, ys, grid);
    }
    // Rotated a quarter turn anticlockwise, reading upwards, left of x = -60.
    items.emplace_back(CanvasText{"Magnitude (dB)", at(-60.0F, h / 2.0F), title_size,
                                  AlignX::Center, AlignY::Bottom, text, -90.0F});

    // The right axis mirrors the left one but adds no horizontal grid lines of its own.
    if (state.show_phase) {
        const float right_axis = snap_to_pixel(pixel_centre, ox, w + 0.5F);
        line(right_axis, 0.0F, right_axis, h + 1.0F, text);
        const float step = phase_step(state.magnitude);
        const std::vector<float> ticks = phase_tick_values(step);
        const std::vector<float> phase_labelled =
            thin_axis_labels(ticks, h, step, state.phase_bounds.hi - state.phase_bounds.lo);
        for (const float v : ticks) {
            const float y = py(v);
            const float ys = snap_to_pixel(pixel_centre, oy, y);
            line(w, ys, w + tick_length, ys, text);
            if (std::find(phase_labelled.begin(), phase_labelled.end(), v) != phase_labelled.end())
                label(level_label(v), w + 10.0F, std::min(y, h - 6.0F), AlignX::Left,
                      AlignY::Center);
        }
        // Rotated a quarter turn clockwise, reading downwards, right of x = w + 55.
        items.emplace_back(CanvasText{"Phase (\u00B0)", at(w + 55.0F, h / 2.0F), title_size,
                                      AlignX::Center, AlignY::Bottom, text, 90.0F});
    }
    return canvas;
}

} // namespace merovane::chart
