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
    std::vector<TracePath> paths;
    paths.reserve(state.traces.size());
    for (std::size_t i = 0; i < state.traces.size(); ++i)
        paths.push_back(trace_needs_path(state, i) ? build_trace_path(state, state.traces[i])
                                                   : TracePath{});
    state.trace_paths = std::move(paths);
    state.new_filter_path.reset();
    if (state.new_filter_trace)
        state.new_filter_path = build_trace_path(state, *state.new_filter_trace);
    state.chain_path.reset();
    if (state.chain_trace && state.chain_trace->enabled)
        state.chain_path = build_trace_path(state, *state.chain_trace);
    rebuild_total_path(state);
    state.paths_stale = false;
}

} // namespace merovane::chart
