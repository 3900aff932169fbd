// Building the drawable paths of the chart's curves from their traces for the
// current view, and the path of the combined response of all enabled items.
#pragma once

#include "gui/widget/chart/chart_state.h"
#include "gui/widget/chart/trace.h"
#include "gui/widget/chart/trace_path.h"

#include <memory>
#include <vector>

namespace merovane::chart {

// A magnitude below this has no meaningful phase: the phase curve breaks.
inline constexpr float phase_floor_db = -150.0F;

// The geometry of `trace` for the state's transform, size and frequency
// bounds: the visible grid points plus one beyond each edge, the magnitude
// limited to -height..2 height, the phase split where it cannot be plotted.
// A non-finite magnitude empties the magnitude path and is logged once per
// curve. Never fails.
[[nodiscard]] TracePath build_trace_path(ChartState& state, const Trace& trace);

// Replaces `total_path` with the path of the product of the enabled item
// responses (and the new filter's), reusing a finished path when the total
// is a single curve, or a flat 0 dB line when nothing is enabled.
void rebuild_total_path(ChartState& state);

// Response 1, 0 dB and 0 degrees on every grid frequency, in the total colour.
[[nodiscard]] Trace unity_trace(const std::shared_ptr<const std::vector<float>>& frequencies);

} // namespace merovane::chart
