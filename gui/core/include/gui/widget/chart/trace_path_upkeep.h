// Keeping the item paths in step with the traces: building the missing ones,
// or all of them after the view changed.
#pragma once

#include "gui/widget/chart/chart_state.h"
#include "gui/widget/chart/trace_paths.h"

#include <cstddef>

namespace merovane::chart {

// Item i is drawn when it is emphasised, or enabled while all traces show.
[[nodiscard]] bool trace_needs_path(const ChartState& state, std::size_t index);

// The path of item `index` (below the trace count), its dB and degrees
// derived first: a drawn row holds them, for the hit test and the readouts.
[[nodiscard]] TracePath build_item_path(ChartState& state, std::size_t index);

// Builds the paths that are needed and not yet built; built paths, the new
// filter's, the chain's and the total are left alone.
void refresh_trace_paths(ChartState& state);

// Rebuilds every path (items, new filter, chain, total) and clears
// `paths_stale`; the rows drawn no more leave their dB and degrees out.
void rebuild_trace_paths(ChartState& state);

// The same, the curves built through `run` (see `build_trace_paths`);
// `carry` tells how the traces relate to those the total was last made
// from (see `rebuild_total_path`).
void rebuild_trace_paths(ChartState& state, const RunSideBySide& run,
                         const TraceCarry* carry = nullptr);

} // namespace merovane::chart
