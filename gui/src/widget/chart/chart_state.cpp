/*
 * Supplies the chart's default grid, a value-initialised state and its axis transform, which is
 * derived data: rebuild it after changing the size or any bounds in the state.
 */
#include "gui/widget/chart/chart_state.h"

namespace merovane::chart {

dsp::Grid default_chart_grid() {
    return dsp::log_grid(1024, {}, dsp::SampleRate::Sr192, 20.0F, 96000.0F);
}

ChartState chart_state_new() {
    return ChartState{};
}

void build_axis_transform(ChartState& state) {
    state.transform = make_axis_transform(state.width, state.height, state.frequency_bounds,
                                          state.magnitude_bounds, state.phase_bounds);
}

} // namespace merovane::chart
