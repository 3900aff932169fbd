/*
 * Splits the space offered to a chart into an options control on top and a plot frame below, with
 * the plot area inset by the padding. The control's width limit and the layout share one right
 * padding, so both end at the same right edge. apply_plot_size then carries a new plot size into
 * the chart state.
 */
#include "gui/widget/chart/chart_layout.h"

#include "gui/widget/chart/trace_path_upkeep.h"

#include <algorithm>

namespace merovane::chart {

float right_padding(ChartPadding padding, bool show_phase) {
    return show_phase ? phase_right_padding : padding.right;
}

float options_control_max_width(float max_width, ChartPadding padding, bool show_phase) {
    const float aw = std::max(max_width - 2.0F * chart_margin, 0.0F);
    return std::max(aw - right_padding(padding, show_phase), 0.0F);
}

ChartLayout chart_layout(float max_width, float max_height, ChartPadding padding, bool show_phase,
                         float control_width, float control_height) {
    const float aw = std::max(max_width - 2.0F * chart_margin, 0.0F);
    const float ah = std::max(max_height - 2.0F * chart_margin, 0.0F);
    const float right = right_padding(padding, show_phase);
    // The frame keeps at least its padding plus min_plot_height, so a small max_height yields a
    // layout taller than was offered.
    const float frame_height =
        std::max(ah - control_height, padding.top + padding.bottom + min_plot_height);
    const float w = std::max(aw - padding.left - right, 0.0F);
    const float h = std::max(frame_height - padding.top - padding.bottom, 0.0F);
    // With aw 30, left 40 and right 20, w is 0 and area_x is min(40, 30) = 30, so the area stays
    // inside the frame.
    const float area_x = std::min(padding.left, std::max(aw - w, 0.0F));
    const float area_y = std::min(padding.top, std::max(frame_height - h, 0.0F));

    ChartLayout layout;
    layout.plot_frame = {chart_margin, chart_margin + control_height, aw, frame_height};
    layout.plot_area = {layout.plot_frame.x + area_x, layout.plot_frame.y + area_y, w, h};
    layout.options_control = {area_x + w - control_width + chart_margin, chart_margin,
                              control_width, control_height};
    layout.width = aw + 2.0F * chart_margin;
    layout.height = control_height + frame_height + 2.0F * chart_margin;
    return layout;
}

bool apply_plot_size(ChartState& state, float width, float height) {
    if (state.width == width && state.height == height)
        return false;
    state.width = width;
    state.height = height;
    // Both calls receive only the state, so the new size has to be stored before them.
    build_axis_transform(state);
    rebuild_trace_paths(state);
    return true;
}

} // namespace merovane::chart
