// TracePath: the drawable geometry of one chart curve in plot-area pixels,
// as simplified strokes and the window of grid points they were made from,
// and the split of a stroke into short pieces for painting.
#pragma once

#include "gui/widget/chart/axis_transform.h"
#include "gui/widget/chart/trace.h"

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

namespace merovane::chart {

// One polyline: begin at the first point, a line to every further one.
struct Polyline {
    std::vector<PlotPoint> points;

    [[nodiscard]] bool empty() const { return points.empty(); }
    friend bool operator==(const Polyline&, const Polyline&) = default;
};

// Grid points [begin, end) of a curve's window.
struct PointRun {
    std::size_t begin = 0;
    std::size_t end = 0;

    friend bool operator==(const PointRun&, const PointRun&) = default;
};

// Which of the trace's grid points a path shows and how it placed them:
// enough to give every full-resolution point back from the trace's values
// (curve_points.h) rather than keeping a second copy of them in pixels.
struct CurveWindow {
    std::size_t first = 0; // the first grid point shown
    std::size_t count = 0; // points shown
    ValueToScreen magnitude_to_screen;
    ValueToScreen phase_to_screen;
    float height = 0.0F;         // the magnitude is limited to -height..2 height
    bool magnitude_line = false; // false after a non-finite value
    // Runs of plottable phase, relative to `first`, of 2 points or more.
    std::vector<PointRun> phase_runs;

    friend bool operator==(const CurveWindow&, const CurveWindow&) = default;
};

struct TracePath {
    Colour colour{1.0F, 1.0F, 1.0F, 1.0F};
    // Where the peak marker goes when the curve's highest visible point lies
    // above the plot's top edge.
    std::optional<float> peak_marker_x;
    CurveWindow window;
    // The magnitude line and the phase runs as they are stroked
    // (simplified), made once with the path so a repaint only strokes them.
    Polyline magnitude_stroke;
    std::vector<Polyline> phase_strokes;
    bool built = false;

    friend bool operator==(const TracePath&, const TracePath&) = default;
};

// Antialiased strokes get slow with length, so long polylines are painted
// in pieces of at most this many points.
inline constexpr std::size_t max_stroke_points = 64;

// Consecutive pieces of `line` of at most `max_points` points (at least 2),
// each starting at the previous one's last point so the strokes join. A
// line of one point yields nothing (nothing to stroke).
[[nodiscard]] std::vector<std::span<const PlotPoint>>
stroke_chunks(const Polyline& line, std::size_t max_points = max_stroke_points);

// Points closer than this to the straight line through their neighbours
// add nothing visible to a stroke.
inline constexpr float simplify_tolerance = 0.2F;

// `line` with the points dropped that lie within `tolerance` pixels of the
// segment between the points kept around them (Ramer-Douglas-Peucker): the
// ends stay, as does every point that is not finite. Curves sampled at
// several points per pixel shrink to the few that shape them.
[[nodiscard]] Polyline simplify_polyline(const Polyline& line,
                                         float tolerance = simplify_tolerance);

} // namespace merovane::chart
