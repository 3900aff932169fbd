// The chart's pointer handling: wheel zoom around the pointer, drag pan,
// double-click and button view resets, the hover read-out and the curve
// under the pointer. Qt-free: the widget translates its events into these.
#pragma once

#include "gui/widget/chart/chart_layout.h"
#include "gui/widget/chart/chart_store.h"
#include "gui/widget/chart/curve_points.h"

#include <chrono>
#include <optional>

namespace merovane::chart {

inline constexpr double zoom_base = 1.25;
inline constexpr double wheel_pixels_per_line = 50.0;
inline constexpr float drag_threshold = 3.0F;
inline constexpr auto double_click_time = std::chrono::milliseconds(300);
inline constexpr float double_click_distance = 5.0F;
inline constexpr float hit_distance = 5.0F;
inline constexpr float hit_margin = 25.0F;

enum class ChartEventKind : std::uint8_t {
    PointerMoved,
    LeftPressed, // also the second press of a double click
    LeftReleased,
    Wheel,
    WindowUnfocused,
};

struct ChartEvent {
    ChartEventKind kind = ChartEventKind::PointerMoved;
    // The pointer in the chart's pixels; none when it is not over the window.
    std::optional<PlotPoint> pointer;
    double wheel_dy = 0.0; // positive zooms in
    bool wheel_in_lines = true;
    std::chrono::steady_clock::time_point now{};
};

struct ChartReaction {
    bool captured = false;     // the event goes no further (an ignored wheel scrolls the page)
    bool redraw = false;       // something shown changed
    bool view_changed = false; // other frequency bounds were asked for
    // The widget asked the application for something (a view, an emphasis):
    // the trace refresh that follows the next update applies it.
    bool asked = false;
};

// Hover pairs for the pointer over a chart laid out as `layout`: the plot
// pairs only while it lies inside the plot area (right and bottom edges
// excluded).
[[nodiscard]] HoverReadout compute_hover_readout(const std::optional<PlotPoint>& pointer,
                                                 const ChartLayout& layout,
                                                 const ChartState& state);

// Whether (x, y) in plot pixels lies within 5 px of a straight segment of
// the curve's magnitude line or, with `phase`, of a phase run.
[[nodiscard]] bool curve_hit_test(const CurvePoints& curve, float x, float y, bool phase);

// The bounds a view reset shows: 20 Hz to Nyquist for the full range, else
// 10 to 200 Hz.
[[nodiscard]] Bounds default_view_bounds(const ChartState& state);

// Asks for the default view; returns whether it differs from the one shown
// (then the hover is forgotten). `apply_chart_requests` shows it.
bool reset_chart_view(ChartStore& store);

// Brings the hover read-out in line with the view the state shows now (the
// application may have applied a view since the pointer last moved);
// returns whether it reads otherwise.
bool follow_chart_view(ChartStore& store, const ChartLayout& layout);

// One event, written into the store's pointer state and requests, the
// state only read. `popup_open`: an options pop-up is open, so presses and
// the wheel belong to it.
[[nodiscard]] ChartReaction chart_update(ChartStore& store, const ChartLayout& layout,
                                         const ChartEvent& event, bool popup_open);

} // namespace merovane::chart
