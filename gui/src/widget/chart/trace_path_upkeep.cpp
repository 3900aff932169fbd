#include "gui/widget/chart/trace_path_upkeep.h"

#include "gui/widget/chart/trace_paths.h"

#include <algorithm>

namespace merovane::chart {

bool trace_needs_path(const ChartState& state, std::size_t index) {
    if (state.highlight_kind == highlight_item && state.highlight_index == index)
        return true;
    return state.show_all_traces && index < state.traces.size() && state.traces[index].enabled;
}

void refresh_trace_paths(ChartState& state) {
    const std::size_t n = std::min(state.traces.size(), state.trace_paths.size());
    for (std::size_t i = 0; i < n; ++i)
        if (!state.trace_paths[i].built && trace_needs_path(state, i))
            state.trace_paths[i] = build_trace_path(state, state.traces[i]);
}

void rebuild_trace_paths(ChartState& state) {
    rebuild_trace_paths(state, run_in_order);
}

void rebuild_trace_paths(ChartState& state, const RunSideBySide& run, const TraceCarry* carry) {
    std::vector<const Trace*> curves;
    std::vector<std::size_t> items;
    for (std::size_t i = 0; i < state.traces.size(); ++i)
        if (trace_needs_path(state, i)) {
            curves.push_back(&state.traces[i]);
            items.push_back(i);
        }
    const bool new_filter = state.new_filter_trace.has_value();
    if (new_filter)
        curves.push_back(&*state.new_filter_trace);
    const bool chain = state.chain_trace && state.chain_trace->enabled;
    if (chain)
        curves.push_back(&*state.chain_trace);
    std::vector<TracePath> built = build_trace_paths(state, curves, run);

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
    rebuild_total_path(state, run, carry);
    state.paths_stale = false;
}

} // namespace merovane::chart
