/*
 * Draws the values under the pointer at the chart's edges: a short marker, a box and a number for
 * frequency below the plot, magnitude to its left and, when shown, phase to its right. For each
 * axis, readout_layer works out again where the axis labels stand, paints background over those
 * its value box would overlap, then adds the box and lastly its text. That order of items matters,
 * since a later cover would hide the readout. Coordinates are relative to the plot until the small
 * lambdas add its origin.
 */
#include "gui/widget/chart/readout_layer.h"

#include "dsp/numeric.h"
#include "gui/widget/chart/axes_layer.h"
#include "gui/widget/chart/frequency_ticks.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fmt/format.h>

namespace merovane::chart {

namespace {

constexpr float box_height = 19.5F;
constexpr float value_size = 15.0F;
constexpr float label_size = 14.0F;
constexpr float label_height = 18.2F;
constexpr std::uint64_t most_readout_decimals = 6;

struct Box {
    float x = 0.0F;
    float y = 0.0F;
    float width = 0.0F;
    float height = 0.0F;
};

// Boxes that merely touch do not overlap: one ending at x = 10 and one starting there share a
// width of 0.
bool overlaps(const Box& a, const Box& b) {
    const float w = std::min(a.x + a.width, b.x + b.width) - std::max(a.x, b.x);
    const float h = std::min(a.y + a.height, b.y + b.height) - std::max(a.y, b.y);
    return w > 0.0F && h > 0.0F;
}

// ceil(-log10(step)) held to 0..6; a step that is not positive and finite gives 0.
std::uint64_t decimals_for_step(double step) {
    if (!(step > 0.0) || !std::isfinite(step))
        return 0;
    // A step of 0.02 gives ceil(1.7) = 2 decimals; a step of 25 gives ceil(-1.4) = -1, which is
    // raised to 0.
    const auto d = dsp::saturating_cast<std::int64_t>(std::ceil(-std::log10(step)));
    return static_cast<std::uint64_t>(std::clamp<std::int64_t>(d, 0, most_readout_decimals));
}

} // namespace

// step is the change in frequency across one pixel of the logarithmic axis at this frequency, so
// the readout is about as fine as the pointer can resolve. At 1000 Hz, with bounds 10 to 48000 and
// width 800, it is about 10.6 Hz: 0 decimals in Hz, 2 in kHz. Either count is raised to at least
// one more than the axis labels use.
ReadoutDecimals readout_decimals(float frequency, Bounds bounds, float width) {
    const MajorTicks major = frequency_major_ticks(bounds, width);
    const double step = static_cast<double>(frequency) *
                        std::log(static_cast<double>(bounds.hi) / bounds.lo) / width;
    return {std::max(major.hz_decimals + 1, decimals_for_step(step)),
            std::max(major.khz_decimals + 1, decimals_for_step(step / 1000.0))};
}

std::string phase_readout_text(float degrees) {
    const double rounded = std::round(static_cast<double>(degrees));
    // Converting to an integer also turns -0.4 into "0" rather than "-0".
    return fmt::format("{}", dsp::saturating_cast<std::int16_t>(rounded));
}

std::string magnitude_readout_text(float db) {
    return fmt::format("{:.1f}", db);
}

Canvas readout_layer(const ChartState& state, const HoverReadout& hover, const ChartLayout& layout,
                     Colour text) {
    // Without a pointer position in the plot or a frequency and magnitude to show, the canvas
    // stays empty.
    Canvas canvas;
    if (!hover.in_plot || !hover.frequency_magnitude)
        return canvas;
    auto& items = canvas.items;
    const Colour background = chart_background();
    const float ox = layout.plot_area.x;
    const float oy = layout.plot_area.y;
    const float w = state.width;
    const float h = state.height;
    const float x = hover.in_plot->x;
    const float y = hover.in_plot->y;
    const auto marker = [&](float x0, float y0, float x1, float y1) {
        items.emplace_back(CanvasLine{{ox + x0, oy + y0}, {ox + x1, oy + y1}, text});
    };
    // Blanks the whole label with a margin of one pixel, not just the overlapped part, so no
    // cut-off digits are left beside the value box.
    const auto cover = [&](const Box& box, const Box& label) {
        if (overlaps(box, label))
            items.emplace_back(CanvasRect{ox + label.x - 1.0F,
                                          oy + label.y - 1.0F,
                                          label.width + 2.0F,
                                          label.height + 2.0F,
                                          0.0F,
                                          background,
                                          {}});
    };
    const auto value_box = [&](const Box& box) {
        items.emplace_back(
            CanvasRect{ox + box.x, oy + box.y, box.width, box.height, 3.0F, background, text});
    };
    const auto value_text = [&](std::string s, float tx, float ty, AlignX hx, AlignY vy) {
        items.emplace_back(
            CanvasText{std::move(s), {ox + tx, oy + ty}, value_size, hx, vy, text, 0.0F});
    };

    // Frequency.
    const float f = hover.frequency_magnitude->x;
    marker(x, h, x, h + 5.0F);
    const ReadoutDecimals decimals = readout_decimals(f, state.frequency_bounds, w);
    const std::string frequency_text = format_frequency(f, decimals.hz, decimals.khz);
    // The advance in ems times the text size gives the width in pixels; the extra 8 leaves 4 on
    // either side of the centred text.
    const float fw = value_size * label_advance_ems(frequency_text) + 8.0F;
    const Box frequency_box{x - fw / 2.0F, h + 5.0F, fw, box_height};
    // These ticks and label sizes must agree with those the axis labels are drawn with, or the
    // covers would miss them.
    const MajorTicks major = frequency_major_ticks(state.frequency_bounds, w);
    for (const float tick : major.ticks) {
        const std::string s = format_frequency_label(tick, major.hz_decimals, major.khz_decimals);
        const float lw = label_size * label_advance_ems(s);
        // Only x is used here, so the magnitude passed in is a mere filler.
        const float tx = state.transform.magnitude_to_screen(tick, 0.0F).x;
        cover(frequency_box, {tx - lw / 2.0F, h + 5.0F, lw, label_height});
    }
    value_box(frequency_box);
    value_text(frequency_text, x, h + 5.0F, AlignX::Center, AlignY::Top);

    // Magnitude.
    marker(0.0F, y, -5.0F, y);
    const std::string level = magnitude_readout_text(hover.frequency_magnitude->y);
    const float mw = value_size * label_advance_ems(level) + 10.0F;
    // The box ends where the 5 pixel marker ends. With mw = 50 it runs from -55 to -5, and the
    // text, right-aligned at -10, has 5 pixels free on each side.
    const Box level_box{-5.0F - mw, y - box_height / 2.0F, mw, box_height};
    const MagnitudeScale scale = magnitude_scale(state.magnitude);
    const std::vector<float> levels =
        thin_axis_labels(magnitude_tick_values(state.magnitude), h, scale.step,
                         state.magnitude_bounds.hi - state.magnitude_bounds.lo);
    for (const float v : levels) {
        const std::string s = level_label(v);
        const float lw = label_size * label_advance_ems(s);
        // Holds the label's centre at least 6 pixels above the plot's bottom: with h = 300, a
        // level at y = 300 is placed at 294.
        const float ly =
            std::min(state.transform.magnitude_to_screen(state.frequency_bounds.lo, v).y, h - 6.0F);
        cover(level_box, {-10.0F - lw, ly - label_height / 2.0F, lw, label_height});
    }
    value_box(level_box);
    value_text(level, -10.0F, y, AlignX::Right, AlignY::Center);

    // Phase.
    if (hover.frequency_phase && state.show_phase) {
        const std::string phase = phase_readout_text(hover.frequency_phase->y);
        marker(w, y, w + 5.0F, y);
        const float pw = value_size * label_advance_ems(phase) + 10.0F;
        // Mirrors the magnitude box on the right edge, with the text starting 5 pixels inside it.
        const Box phase_box{w + 5.0F, y - box_height / 2.0F, pw, box_height};
        const float step = phase_step(state.magnitude);
        const std::vector<float> ticks = thin_axis_labels(
            phase_tick_values(step), h, step, state.phase_bounds.hi - state.phase_bounds.lo);
        for (const float v : ticks) {
            const std::string s = level_label(v);
            const float lw = label_size * label_advance_ems(s);
            const float ly =
                std::min(state.transform.phase_to_screen(state.frequency_bounds.lo, v).y, h - 6.0F);
            cover(phase_box, {w + 10.0F, ly - label_height / 2.0F, lw, label_height});
        }
        value_box(phase_box);
        value_text(phase, w + 10.0F, y, AlignX::Left, AlignY::Center);
    }
    return canvas;
}

} // namespace merovane::chart
