/*
 * Turns a trace's values into screen points for the part of the curve that its path covers.
 * CurvePoints pairs the x list from curve_x with the trace's magnitudes and phases, and first
 * limits itself to what those arrays really hold. The polyline functions then walk it, giving one
 * line for the magnitude and one for each phase run.
 */
#include "gui/widget/chart/curve_points.h"

#include <algorithm>
#include <cmath>

namespace merovane::chart {

// Keeps y within one plot height above and below the plot: with a height of 300, 1000 becomes 600
// and -500 becomes -300. NaN is returned first because std::max(-height, y) would turn it into
// -height, a point that looks real.
float limit_magnitude_y(float y, float height) {
    if (std::isnan(y))
        return y;
    return std::min(std::max(-height, y), 2.0F * height);
}

bool ascending_x(std::span<const float> x) {
    // The loop compares pairs, so a lone NaN would pass without this test. The negated comparison
    // below also rejects NaN, while equal neighbours are accepted. An empty list counts as
    // ascending.
    if (!x.empty() && std::isnan(x.front()))
        return false;
    for (std::size_t i = 1; i < x.size(); ++i)
        if (!(x[i - 1] <= x[i]))
            return false;
    return true;
}

// Keeps a pointer to path.window and a span of its phase runs, so the path must outlive this
// object and stay unmodified.
CurvePoints::CurvePoints(const TracePath& path, const Trace& trace, PlotXList x)
    : window_(&path.window), x_(x.x), x_ascending_(x.ascending), magnitude_db_(trace.magnitude_db),
      phase_deg_(trace.phase_deg), first_(path.window.first) {
    const CurveWindow& w = path.window;
    // All or nothing: if the window reaches past the shorter of the two arrays, magnitude_count_
    // keeps its initial value.
    if (w.magnitude_line && first_ + w.count <= std::min(x_.size(), magnitude_db_.size()))
        magnitude_count_ = w.count;
    const std::size_t phase_limit = std::min(x_.size(), phase_deg_.size());
    std::size_t fitting = 0;
    // Run ends are relative to first_: with first_ 10 and a limit of 100, runs ending at 90 or
    // less fit. Checking first_ beforehand stops the unsigned subtraction from wrapping. Counting
    // ends at the first run that does not fit, so later ones are dropped too.
    while (fitting < w.phase_runs.size() && first_ <= phase_limit &&
           w.phase_runs[fitting].end <= phase_limit - first_)
        ++fitting;
    phase_runs_ = std::span<const PointRun>(w.phase_runs).first(fitting);
}

// The same arithmetic as when the path was built, so the points are the
// very ones its strokes were simplified from.
PlotPoint CurvePoints::magnitude(std::size_t m) const {
    return {x(m), limit_magnitude_y(window_->magnitude_to_screen.y(magnitude_db_[first_ + m]),
                                    window_->height)};
}

PlotPoint CurvePoints::phase(std::size_t m) const {
    return {x(m), window_->phase_to_screen.y(phase_deg_[first_ + m])};
}

PlotXList curve_x(const ChartState& state, const Trace& trace, const TracePath& path,
                  std::vector<float>& scratch) {
    if (!trace.frequencies)
        return {};
    const std::vector<float>& f = *trace.frequencies;
    const ChartState::PlotX& shared = state.plot_x;
    const ValueToScreen& transform = path.window.magnitude_to_screen;
    // The shared x values are reused only if they came from the same frequencies and transform;
    // otherwise they are computed into scratch.
    if (shared.frequencies == trace.frequencies && shared.transform == transform &&
        shared.x.size() == f.size())
        return {shared.x, shared.ascending};
    scratch.resize(f.size());
    for (std::size_t i = 0; i < f.size(); ++i)
        scratch[i] = transform(f[i], 0.0F).x;
    return {scratch, ascending_x(scratch)};
}

// The pointer leads into the state, so it is valid only while the source trace stays in place. It
// is null when the item index is past the end or there is no new-filter trace.
const Trace* total_trace(const ChartState& state) {
    switch (state.total_source.kind) {
    case TotalSource::Own:
        return &state.total_values;
    case TotalSource::Item:
        return state.total_source.index < state.traces.size()
                   ? &state.traces[state.total_source.index]
                   : nullptr;
    case TotalSource::NewFilter:
        return state.new_filter_trace ? &*state.new_filter_trace : nullptr;
    }
    return nullptr;
}

Polyline magnitude_polyline(const CurvePoints& curve) {
    Polyline line;
    line.points.reserve(curve.magnitude_count());
    for (std::size_t m = 0; m < curve.magnitude_count(); ++m)
        line.points.push_back(curve.magnitude(m));
    return line;
}

std::vector<Polyline> phase_polylines(const CurvePoints& curve) {
    std::vector<Polyline> lines;
    for (const PointRun run : curve.phase_runs()) {
        // A line of its own for each run keeps the gaps between runs from being bridged by a
        // stroke.
        Polyline& line = lines.emplace_back();
        line.points.reserve(run.end - run.begin);
        for (std::size_t m = run.begin; m < run.end; ++m)
            line.points.push_back(curve.phase(m));
    }
    return lines;
}

} // namespace merovane::chart
