/*
 * Applies chart option events: the store takes the frequency bounds, and the caller gets back the
 * options to keep from then on.
 */
#include "gui/widget/chart/chart_options_events.h"

namespace merovane::chart {

void set_chart_frequency_range(ChartStore& store, FrequencyRange range) {
    {
        // The inner scope ends this mutable borrow before clear_caches is called on the store.
        auto state = store.state.borrow_mut();
        const Bounds target = frequency_range_bounds(range, state->rate_flag());
        const Bounds current = state->frequency_bounds;
        // The target's tag is 0, so a nonzero tag forces an update even with equal limits.
        if (current.tag != 0 || current.lo != target.lo || current.hi != target.hi) {
            state->frequency_bounds = target;
            build_axis_transform(*state);
            // The paths are rebuilt later, when keep_trace_paths finds this flag.
            state->paths_stale = true;
        }
    }
    store.clear_caches();
}

ChartOptions apply_chart_options_event(ChartStore& store, const ChartOptions& current,
                                       const ChartOptionsEvent& event) {
    switch (event.kind) {
    case ChartOptionsEventKind::OptionsChanged:
        return event.options;
    case ChartOptionsEventKind::RangeChanged: {
        set_chart_frequency_range(store, event.range);
        ChartOptions next = current;
        next.range = event.range;
        return next;
    }
    case ChartOptionsEventKind::ResetToDefaults:
        set_chart_frequency_range(store, event.options.range);
        return event.options;
    case ChartOptionsEventKind::ResetView:
        // With Low selected, bounds of 30 to 90 return to 10 to 200.
        set_chart_frequency_range(store, current.range);
        return current;
    }
    return current;
}

} // namespace merovane::chart
