// Where the chart widget puts its parts: a 10 px outer margin, the options
// control above the plot (right edge on the plot area's), the plot frame
// with the axes in its padding, and the plot area the curves are drawn in.
#pragma once

#include "gui/widget/chart/chart_state.h"

namespace merovane::chart {

// Space between the plot frame and the plot area, in logical pixels.
struct ChartPadding {
    float top = 11.0F;
    float right = 26.0F;
    float bottom = 50.0F;
    float left = 76.0F;

    friend bool operator==(const ChartPadding&, const ChartPadding&) = default;
};

// The right padding while phase is shown: room for the phase labels.
inline constexpr float phase_right_padding = 71.0F;
inline constexpr float chart_margin = 10.0F;
inline constexpr float min_plot_height = 100.0F;

struct LayoutRect {
    float x = 0.0F;
    float y = 0.0F;
    float width = 0.0F;
    float height = 0.0F;

    friend bool operator==(const LayoutRect&, const LayoutRect&) = default;
};

// Every rectangle is relative to the chart's top left corner.
struct ChartLayout {
    float width = 0.0F; // the whole chart, margins included; may exceed the limits
    float height = 0.0F;
    LayoutRect plot_frame;
    LayoutRect plot_area;
    LayoutRect options_control;

    friend bool operator==(const ChartLayout&, const ChartLayout&) = default;
};

// The right padding in force: 71 px with phase shown, else the padding's own.
[[nodiscard]] float right_padding(ChartPadding padding, bool show_phase);

// The widest the options control may be laid out within `max_width`.
[[nodiscard]] float options_control_max_width(float max_width, ChartPadding padding,
                                              bool show_phase);

// The layout within limits of `max_width` x `max_height` for an options
// control of `control_width` x `control_height`. The plot keeps at least
// 100 px of height, so the chart grows taller than its limits rather than
// shrinking it.
[[nodiscard]] ChartLayout chart_layout(float max_width, float max_height, ChartPadding padding,
                                       bool show_phase, float control_width, float control_height);

// Records the plot size; a changed size rebuilds the transform and every
// path (paths are in plot pixels). Returns whether it changed.
bool apply_plot_size(ChartState& state, float width, float height);

} // namespace merovane::chart
