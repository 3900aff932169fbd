// What the chart's trace layer draws, in order: the chain, every enabled
// item (with all traces shown), the total, the new filter, the emphasised
// curve on top, then the legend.
#pragma once

#include "gui/widget/chart/chart_state.h"
#include "gui/widget/chart/trace_path.h"

#include <functional>
#include <string>
#include <vector>

namespace merovane::chart {

inline constexpr float curve_width = 2.5F;
inline constexpr float emphasised_curve_width = 3.5F;

// One curve to stroke: magnitude solid, phase dashed 9 on 4 off.
struct TraceStroke {
    const TracePath* path = nullptr;
    Colour colour;
    float width = curve_width;
};

// Blue of the combined response and green of the filter being designed.
[[nodiscard]] Colour total_curve_colour();
[[nodiscard]] Colour new_filter_curve_colour();

// The curves in drawing order (later on top). The pointers point into `state`.
[[nodiscard]] std::vector<TraceStroke> trace_layer_strokes(const ChartState& state);

struct LegendEntry {
    std::string text;
    Colour colour;

    friend bool operator==(const LegendEntry&, const LegendEntry&) = default;
};

// "All EQ filters", "FIR filter" or "All crossover filters" while the chain or
// all traces are shown, then the chain trace's label.
[[nodiscard]] std::vector<LegendEntry> legend_entries(const ChartState& state);

struct TextSize {
    float width = 0.0F;
    float height = 0.0F;
};

struct LegendLayout {
    struct Row {
        LegendEntry entry;
        PlotPoint at; // top left of the text
    };
    std::vector<Row> rows;
    // The box behind the texts; zero-sized when there are no rows.
    float x = 4.0F;
    float y = 6.0F;
    float width = 0.0F;
    float height = 0.0F;
};

// Rows from (8, 8) down, 2 px apart, in a box 4 px wider on each side.
[[nodiscard]] LegendLayout
legend_layout(const std::vector<LegendEntry>& entries,
              const std::function<TextSize(const std::string&)>& measure);

// The peak marker: a triangle (x, 1), (x + 5, 8), (x - 5, 8).
[[nodiscard]] std::vector<PlotPoint> peak_marker_triangle(float x);

} // namespace merovane::chart
