/*
 * Turns the chart state into what is drawn for its curves: a list of strokes, the legend's rows
 * with their layout, and the peak marker's shape. The strokes point at the paths inside the state
 * instead of copying them, so a list must not be used after those paths are rebuilt.
 */
#include "gui/widget/chart/trace_layer.h"

#include <algorithm>

namespace merovane::chart {

Colour total_curve_colour() {
    return total_colour();
}

Colour new_filter_curve_colour() {
    return {115.0F / 255.0F, 201.0F / 255.0F, 45.0F / 255.0F, 1.0F};
}

// The order is the chain, the item rows, the total, the new filter and last the highlighted item,
// so drawing in list order leaves the highlight on top.
std::vector<TraceStroke> trace_layer_strokes(const ChartState& state) {
    std::vector<TraceStroke> strokes;
    if (state.chain_path)
        strokes.push_back({&*state.chain_path, state.chain_path->colour, curve_width});
    if (state.show_all_traces) {
        // The two lists can differ in length until the paths are rebuilt; the shorter one bounds
        // both lookups.
        const std::size_t n = std::min(state.traces.size(), state.trace_paths.size());
        for (std::size_t i = 0; i < n; ++i)
            if (state.traces[i].enabled)
                strokes.push_back(
                    {&state.trace_paths[i], state.trace_paths[i].colour, curve_width});
    }
    strokes.push_back(
        {&state.total_path, total_curve_colour(),
         state.highlight_kind == highlight_total ? emphasised_curve_width : curve_width});
    if (state.new_filter_path)
        strokes.push_back(
            {&*state.new_filter_path, new_filter_curve_colour(),
             state.highlight_kind == highlight_new_filter ? emphasised_curve_width : curve_width});
    // The highlighted item is added even when its row is disabled or the traces are hidden. A row
    // already listed above appears a second time, now wider.
    if (state.highlight_kind == highlight_item &&
        state.highlight_index < state.trace_paths.size()) {
        const TracePath& path = state.trace_paths[state.highlight_index];
        strokes.push_back({&path, path.colour, emphasised_curve_width});
    }
    return strokes;
}

std::vector<LegendEntry> legend_entries(const ChartState& state) {
    std::vector<LegendEntry> rows;
    if (state.show_chain || state.show_all_traces) {
        const char* text = "All EQ filters";
        if (state.editor_type == EditorType::Fir)
            text = "FIR filter";
        else if (state.editor_type == EditorType::Crossover)
            text = "All crossover filters";
        rows.push_back({text, total_curve_colour()});
    }
    if (state.chain_trace && state.chain_trace->label) {
        Colour colour = state.chain_trace->colour;
        // The curve may be translucent, as a muted chain is; its legend row is opaque.
        colour[3] = 1.0F;
        rows.push_back({*state.chain_trace->label, colour});
    }
    return rows;
}

// Rows start at y 8 with gaps of 2. Two rows 12 high sit at 8 and 22, and the height is 24 + 2 + 4
// = 30.
LegendLayout legend_layout(const std::vector<LegendEntry>& entries,
                           const std::function<TextSize(const std::string&)>& measure) {
    LegendLayout layout;
    float y = 8.0F;
    float widest = 0.0F;
    float heights = 0.0F;
    for (const LegendEntry& entry : entries) {
        const TextSize size = measure(entry.text);
        layout.rows.push_back({entry, {8.0F, y}});
        y += size.height + 2.0F;
        heights += size.height;
        widest = std::max(widest, size.width);
    }
    // Without this check, size() - 1 would wrap round for an empty list.
    if (!entries.empty()) {
        layout.width = widest + 8.0F;
        layout.height = heights + 2.0F * static_cast<float>(entries.size() - 1) + 4.0F;
    }
    return layout;
}

// Screen y grows downwards, so the tip points up: x 100 gives (100, 1), (105, 8) and (95, 8).
std::vector<PlotPoint> peak_marker_triangle(float x) {
    return {{x, 1.0F}, {x + 5.0F, 8.0F}, {x - 5.0F, 8.0F}};
}

} // namespace merovane::chart
