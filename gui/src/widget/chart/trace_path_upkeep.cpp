/*
 * Decides which item rows need a path and keeps the state's paths matched to its traces. A full
 * rebuild derives dB for the needed rows, builds their curves in one batch with the new filter's
 * and the chain's, and ends with the total. A refresh only fills in needed rows that have no built
 * path yet.
 */
#include "gui/widget/chart/trace_path_upkeep.h"

#include "gui/widget/chart/trace_paths.h"

#include <algorithm>

namespace merovane::chart {
namespace {

// Rows whose dB are derived are handed out in groups only when there are
// enough of them to outweigh starting the groups.
constexpr std::size_t least_rows_for_groups = 16;

} // namespace

// A highlighted row needs its path even when disabled or hidden. That answer comes before the
// range check, so callers that index the traces must pass a valid index.
bool trace_needs_path(const ChartState& state, std::size_t index) {
    if (state.highlight_kind == highlight_item && state.highlight_index == index)
        return true;
    return state.show_all_traces && index < state.traces.size() && state.traces[index].enabled;
}

TracePath build_item_path(ChartState& state, std::size_t index) {
    // Paths are drawn from dB, not from the response: without this step a deferred trace would
    // give a path with no lines.
    derive_db_phase(state.traces[index]);
    return build_trace_path(state, state.traces[index]);
}

void refresh_trace_paths(ChartState& state) {
    const std::size_t n = std::min(state.traces.size(), state.trace_paths.size());
    for (std::size_t i = 0; i < n; ++i)
        if (!state.trace_paths[i].built && trace_needs_path(state, i))
            state.trace_paths[i] = build_item_path(state, i);
}

void rebuild_trace_paths(ChartState& state) {
    rebuild_trace_paths(state, run_in_order);
}

void rebuild_trace_paths(ChartState& state, const RunSideBySide& run, const TraceCarry* carry) {
    std::vector<const Trace*> curves;
    std::vector<std::size_t> items;
    for (std::size_t i = 0; i < state.traces.size(); ++i) {
        if (trace_needs_path(state, i)) {
            // These pointers stay valid because the trace list is not resized during the rebuild.
            curves.push_back(&state.traces[i]);
            items.push_back(i);
        } else {
            // Nothing reads a hidden row's dB: a view change would only carry
            // them along.
            drop_db_phase(state.traces[i]);
        }
    }
    // Each row's values depend on its response alone.
    for_each_side_by_side(items.size(), most_path_groups, least_rows_for_groups, run,
                          [&](std::size_t k) { derive_db_phase(state.traces[items[k]]); });
    const bool new_filter = state.new_filter_trace.has_value();
    if (new_filter)
        curves.push_back(&*state.new_filter_trace);
    const bool chain = state.chain_trace && state.chain_trace->enabled;
    if (chain)
        curves.push_back(&*state.chain_trace);
    // Results come back in the order of `curves`: with three items, a new filter and a chain, they
    // are 0 to 2, 3 and 4.
    std::vector<TracePath> built = build_trace_paths(state, curves, run);

    // One entry per trace, so that indices match; rows not built keep a default path.
    std::vector<TracePath> paths(state.traces.size());
    for (std::size_t k = 0; k < items.size(); ++k)
        paths[items[k]] = std::move(built[k]);
    state.trace_paths = std::move(paths);
    state.new_filter_path.reset();
    if (new_filter)
        state.new_filter_path = std::move(built[items.size()]);
    state.chain_path.reset();
    if (chain)
        state.chain_path = std::move(built.back());
    // Must come last: the total may be a copy of the new filter's path or of a single enabled
    // item's, both set above.
    rebuild_total_path(state, run, carry);
    state.paths_stale = false;
}

} // namespace merovane::chart
