// Building the drawable paths of the chart's curves from their traces for the
// current view, and the path of the combined response of all enabled items.
#pragma once

#include "gui/widget/chart/chart_state.h"
#include "gui/widget/chart/side_by_side.h"
#include "gui/widget/chart/total_product.h"
#include "gui/widget/chart/trace.h"
#include "gui/widget/chart/trace_path.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <span>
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

// Curves are split into at most this many groups built side by side.
inline constexpr std::size_t most_path_groups = 4;

// `build_trace_path` of each of `traces` (none null), in their order, equal
// to building them one after the other; groups of curves are built through
// `run`, the state only read meanwhile, and non-finite curves logged in order
// afterwards.
[[nodiscard]] std::vector<TracePath> build_trace_paths(ChartState& state,
                                                       std::span<const Trace* const> traces,
                                                       const RunSideBySide& run);

// Replaces `total_path` with the path of the product of the enabled item
// responses (and the new filter's), reusing a finished path when the total
// is a single curve, or a flat 0 dB line when nothing is enabled. The
// product is `total_product` through `run`: `carry` tells which items are
// those the state's blocks were made from; without it every block is made
// again.
void rebuild_total_path(ChartState& state);
void rebuild_total_path(ChartState& state, const RunSideBySide& run,
                        const TraceCarry* carry = nullptr);

// Response 1, 0 dB and 0 degrees on every grid frequency, in the total colour.
[[nodiscard]] Trace unity_trace(const std::shared_ptr<const std::vector<float>>& frequencies);

} // namespace merovane::chart
