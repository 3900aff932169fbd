// The full-resolution points of a built chart curve, read on demand from its
// trace's values through the path's window, for the hit test under the
// pointer: the chart keeps only the simplified strokes in pixels.
#pragma once

#include "gui/widget/chart/chart_state.h"
#include "gui/widget/chart/trace.h"
#include "gui/widget/chart/trace_path.h"

#include <cstddef>
#include <span>
#include <vector>

namespace merovane::chart {

// A magnitude y limited to the band -height..2 height; NaN stays NaN.
[[nodiscard]] float limit_magnitude_y(float y, float height);

// The plot x of every grid frequency of a trace.
struct PlotXList {
    std::span<const float> x;
    bool ascending = false; // no x falls and none is NaN
};

// Whether no value of `x` falls and none is NaN.
[[nodiscard]] bool ascending_x(std::span<const float> x);

// A view of one curve: valid while the path, the trace and the x list live.
// Points a changed or shorter trace no longer has are left out.
class CurvePoints {
public:
    // `x`: for the path's transform (see curve_x).
    CurvePoints(const TracePath& path, const Trace& trace, PlotXList x);

    // The magnitude line's points; 0 when it has no line.
    [[nodiscard]] std::size_t magnitude_count() const { return magnitude_count_; }
    // Runs of the phase, in window positions like magnitude().
    [[nodiscard]] std::span<const PointRun> phase_runs() const { return phase_runs_; }

    [[nodiscard]] float x(std::size_t m) const { return x_[first_ + m]; }
    [[nodiscard]] bool x_ascending() const { return x_ascending_; }
    [[nodiscard]] PlotPoint magnitude(std::size_t m) const;
    [[nodiscard]] PlotPoint phase(std::size_t m) const;

private:
    const CurveWindow* window_;
    std::span<const float> x_;
    bool x_ascending_ = false;
    std::span<const float> magnitude_db_;
    std::span<const float> phase_deg_;
    std::size_t first_ = 0;
    std::size_t magnitude_count_ = 0;
    std::span<const PointRun> phase_runs_;
};

// The x of every grid frequency of `trace` as `path` placed them: the
// state's list when it was made for the same grid and transform, else
// computed into `scratch`.
[[nodiscard]] PlotXList curve_x(const ChartState& state, const Trace& trace, const TracePath& path,
                                std::vector<float>& scratch);

// The curve whose values the state's total path was drawn from; none when
// it is gone.
[[nodiscard]] const Trace* total_trace(const ChartState& state);

// The magnitude line and the phase runs as polylines.
[[nodiscard]] Polyline magnitude_polyline(const CurvePoints& curve);
[[nodiscard]] std::vector<Polyline> phase_polylines(const CurvePoints& curve);

} // namespace merovane::chart
