// The chart's bottom layer: background, plot fill, axis lines, the frequency
// and level grid, tick marks and labels of the frequency, magnitude and
// phase axes, and the axis titles; and the tick helpers the read-out shares.
#pragma once

#include "gui/widget/chart/chart_canvas.h"
#include "gui/widget/chart/chart_layout.h"
#include "gui/widget/chart/chart_state.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace merovane::chart {

struct MagnitudeScale {
    float bottom = 0.0F;
    float top = 0.0F;
    float step = 0.0F;
};

// Fine -12..+6 by 2, Standard -24..+12 by 3, Wide -50..+20 by 10 dB; an
// unknown index reads as Standard.
[[nodiscard]] MagnitudeScale magnitude_scale(std::uint8_t magnitude);
[[nodiscard]] std::vector<float> magnitude_tick_values(std::uint8_t magnitude);
// -180 + i step up to +180.
[[nodiscard]] std::vector<float> phase_tick_values(float step);
// The first of 30, 45, 60, 90 degrees whose ticks all sit on magnitude grid
// lines; 45 when none does.
[[nodiscard]] float phase_step(std::uint8_t magnitude);
// The ticks that carry a label: every one when a step is at least 18 px,
// otherwise those whose step number is a multiple of ceil(18 / px per step).
[[nodiscard]] std::vector<float> thin_axis_labels(const std::vector<float>& values, float height,
                                                  float step, float span);

// A chart coordinate (view pixels from the chart's top left, which lies on
// the pixel grid) moved to the centre of the pixel it falls in at the zoom
// the chart is drawn at: the zoom's own conversion (ui::Scale::pixel_centre),
// which this Qt-free core is handed.
using PixelCentre = std::function<double(double)>;

// A 1 px line position `v` from `origin` (both chart coordinates) moved
// onto a pixel centre.
[[nodiscard]] float snap_to_pixel(const PixelCentre& pixel_centre, float origin, float v);

// Magnitude and phase label texts: the value with no decimals.
[[nodiscard]] std::string level_label(float value);

// The axes layer for a chart laid out as `layout`, its 1 px lines on the
// pixel centres `pixel_centre` gives, counted from the chart's top left: so
// it draws the same wherever the chart stands in its window. Coordinates
// are the chart's own.
[[nodiscard]] Canvas axes_layer(const ChartState& state, const ChartLayout& layout,
                                const PixelCentre& pixel_centre, Colour text);

} // namespace merovane::chart
