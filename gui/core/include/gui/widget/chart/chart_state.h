// ChartState: everything the response chart shows (traces, their paths, the
// grid, the visible ranges, the axis transform and the options last
// applied), and its default; ChartPointer: what the widget keeps of the
// pointer and asks of the application.
#pragma once

#include "dsp/grid.h"
#include "gui/widget/chart/axis_transform.h"
#include "gui/widget/chart/bounds.h"
#include "gui/widget/chart/chart_options.h"
#include "gui/widget/chart/total_product.h"
#include "gui/widget/chart/trace.h"
#include "gui/widget/chart/trace_path.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace merovane::chart {

// The emphasised curve.
inline constexpr std::int64_t highlight_none = -1;
inline constexpr std::int64_t highlight_total = 0;
inline constexpr std::int64_t highlight_new_filter = 1;
inline constexpr std::int64_t highlight_item = 2; // the item at highlight_index

// The grid a new chart starts with: 1024 points, 20 Hz to 96 kHz, 192 kHz rate.
[[nodiscard]] dsp::Grid default_chart_grid();

// Whose values the total path was drawn from: its own (the product of the
// enabled items, or flat), an item's or the new filter's.
struct TotalSource {
    enum Kind : std::uint8_t { Own, Item, NewFilter } kind = Own;
    std::size_t index = 0; // the item, for Item
};

struct ChartState {
    std::int64_t highlight_kind = highlight_none;
    std::uint64_t highlight_index = 0;
    std::vector<Trace> traces;          // one per item of the open editor
    std::vector<TracePath> trace_paths; // parallel to traces
    dsp::Grid grid = default_chart_grid();
    TracePath total_path;
    TotalSource total_source;
    Trace total_values;       // for TotalSource::Own: dB and degrees, no response
    TotalBlocks total_blocks; // the product's blocks, while the total is one
    std::optional<Trace> new_filter_trace;
    std::optional<Trace> chain_trace;
    std::optional<TracePath> chain_path;
    std::optional<TracePath> new_filter_path;
    AxisTransform transform;
    float width = 0.0F; // plot area in logical pixels
    float height = 0.0F;
    Bounds frequency_bounds{20.0F, 96000.0F, 0};
    Bounds magnitude_bounds{-24.0F, 12.0F, 0};
    Bounds phase_bounds{-180.0F, 180.0F, 0};
    // The widget's requests (see `ChartPointer`) already applied.
    std::uint64_t applied_view = 0;
    std::uint64_t applied_emphasis = 0;
    // The options as last applied by the trace refresh.
    bool show_chain = false;
    bool show_phase = true;
    bool show_all_traces = false;
    bool range_full = true;
    bool paths_stale = false; // the view changed; cleared once every path is rebuilt
    std::uint8_t magnitude = 1;
    EditorType editor_type = EditorType::Fir;
    // The x of every grid frequency for the magnitude transform, made once
    // for all the curves on one grid and view (each would take a logarithm
    // per point).
    struct PlotX {
        std::shared_ptr<const std::vector<float>> frequencies;
        ValueToScreen transform;
        std::vector<float> x;
        bool ascending = false; // no x falls and none is NaN
    } plot_x;
    // Fingerprints of the curves whose non-finite values were already logged,
    // so a bad curve is reported once, not on every pan or zoom frame.
    std::vector<std::uint64_t> reported_non_finite;

    // Whether the grid is for the 192 kHz rate (Nyquist 96 kHz).
    [[nodiscard]] bool rate_flag() const { return grid.rate() == dsp::SampleRate::Sr192; }
};

enum class ChartInteraction : std::uint8_t { Pressed = 0, Dragging = 1, Idle = 2 };

// The last left press that was not a double click (window coordinates).
struct LastClick {
    std::chrono::steady_clock::time_point at;
    float x = 0.0F;
    float y = 0.0F;
};

// What lies under the pointer; recomputed on every pointer update.
struct HoverReadout {
    std::optional<PlotPoint> pointer;
    std::optional<PlotPoint> in_widget;
    std::optional<PlotPoint> in_plot;
    std::optional<PlotPoint> frequency_magnitude; // (Hz, dB)
    std::optional<PlotPoint> frequency_phase;     // (Hz, degrees)
};

// What the chart widget writes: the pointer's state, the plot size it laid
// out, and what it asks the application to show (a view the wheel, a drag
// or a reset chose; the curve under the pointer to emphasise). The
// application's trace refresh applies each request once, by its number.
struct ChartPointer {
    ChartInteraction interaction = ChartInteraction::Idle;
    float drag_anchor_x = 0.0F;
    Bounds drag_start_bounds;
    std::optional<LastClick> last_click;
    HoverReadout hover;
    // Moves on whenever the read-out may read otherwise.
    std::uint64_t readout_revision = 0;
    // The plot area as last laid out; none before the first layout.
    std::optional<std::pair<float, float>> plot_size;
    // The frequency bounds asked for, numbered from 1 (0: none yet).
    std::uint64_t view_request = 0;
    Bounds view;
    // The curve under the pointer asked to be emphasised, numbered likewise.
    std::uint64_t emphasis_request = 0;
    std::int64_t emphasis_kind = highlight_none;
    std::uint64_t emphasis_index = 0;
};

// 1024-point grid at the 192 kHz rate from 20 Hz to 96 kHz, the default
// view, no traces, a 0 x 0 plot with placeholder transforms.
[[nodiscard]] ChartState chart_state_new();

// Rebuilds the four mappings from the size and the three visible ranges.
void build_axis_transform(ChartState& state);

} // namespace merovane::chart
