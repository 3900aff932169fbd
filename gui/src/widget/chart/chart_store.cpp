/*
 * Owns the chart's shared state and keeps its three paint caches in step with it. The widget side
 * leaves numbered requests in the pointer record, and apply_chart_requests later carries them into
 * the state, rebuilds what depends on them and clears the caches they outdate. Replacing the grid
 * takes a separate path that also refits the visible frequency range. In both, the state borrow
 * ends before the caches are cleared.
 */
#include "gui/widget/chart/chart_store.h"

#include "gui/widget/chart/chart_layout.h"
#include "gui/widget/chart/frequency_window.h"
#include "gui/widget/chart/trace_path_upkeep.h"

#include <atomic>
#include <cmath>

namespace merovane::chart {
namespace {

// The tolerance is relative, so it grows with the target: 0.0002 Hz at 20 Hz, but about 1 Hz at
// 96000 Hz.
bool near(float value, float target) {
    return std::fabs(value - target) <= 1e-5F * target;
}

} // namespace

// The atomic counter gives concurrent callers different numbers. The added 1 makes the first group
// 1, so 0 is not handed out before the counter wraps.
std::uint64_t next_cache_group() {
    static std::atomic<std::uint64_t> counter{0};
    return counter.fetch_add(1) + 1;
}

ChartStore::ChartStore(float width)
    : axes_cache(next_cache_group()), trace_cache(next_cache_group()),
      readout_cache(next_cache_group()) {
    auto s = state.borrow_mut();
    s->width = width;
    // Must follow the width assignment, because the transform reads the width from the state.
    build_axis_transform(*s);
}

void ChartStore::clear_caches() {
    axes_cache.borrow_mut()->clear();
    trace_cache.borrow_mut()->clear();
    readout_cache.borrow_mut()->clear();
}

ChartStore new_chart_store(float width) {
    return ChartStore(width);
}

void replace_chart_grid(ChartStore& store, dsp::Grid grid) {
    {
        auto s = store.state.borrow_mut();
        const bool new_rate = grid.rate() == dsp::SampleRate::Sr192;
        const float default_lo = s->range_full ? 20.0F : 10.0F;
        const auto default_hi = [&](bool rate) {
            return s->range_full ? nyquist_frequency(rate) : 200.0F;
        };
        const Bounds current = s->frequency_bounds;
        // A view still at its default ends moves to the new rate's default ends. Any other view is
        // kept as far as the new Nyquist limit allows, so a zoom survives a change of grid.
        if (near(current.lo, default_lo) && near(current.hi, default_hi(s->rate_flag())))
            s->frequency_bounds = {default_lo, default_hi(new_rate), 0};
        else
            s->frequency_bounds = clamp_frequency_window(
                current, std::log(static_cast<double>(current.lo)),
                std::log(static_cast<double>(current.hi)), nyquist_frequency(new_rate));
        s->grid = std::move(grid);
        build_axis_transform(*s);
    }
    store.clear_caches();
}

bool apply_chart_requests(ChartStore& store) {
    // Copies the requests out first, so the pointer borrow has ended before the state is borrowed
    // for writing.
    const ChartPointer asked = [&] {
        auto p = store.pointer.borrow();
        ChartPointer out;
        out.plot_size = p->plot_size;
        out.view_request = p->view_request;
        out.view = p->view;
        out.emphasis_request = p->emphasis_request;
        out.emphasis_kind = p->emphasis_kind;
        out.emphasis_index = p->emphasis_index;
        return out;
    }();
    bool changed = false;
    bool clear_all = false;
    bool clear_traces = false;
    {
        auto s = store.state.borrow_mut();
        // The axes and the read-out follow the transform a new size gives;
        // the layers may have been drawn for the old one meanwhile.
        if (asked.plot_size &&
            apply_plot_size(*s, asked.plot_size->first, asked.plot_size->second)) {
            changed = true;
            clear_all = true;
        }
        // Requests are told apart by number, so each is applied once, and several made between two
        // calls collapse into the latest. The number is recorded even when the view is already the
        // current one.
        if (asked.view_request != s->applied_view) {
            s->applied_view = asked.view_request;
            if (!(asked.view == s->frequency_bounds)) {
                s->frequency_bounds = asked.view;
                build_axis_transform(*s);
                s->paths_stale = true;
                clear_all = true;
            }
        }
        if (asked.emphasis_request != s->applied_emphasis) {
            s->applied_emphasis = asked.emphasis_request;
            if (s->highlight_kind != asked.emphasis_kind ||
                s->highlight_index != asked.emphasis_index) {
                s->highlight_kind = asked.emphasis_kind;
                s->highlight_index = asked.emphasis_index;
                // Stale paths are left alone here, since rebuilding them now would be wasted work
                // on a view they no longer match.
                if (!s->paths_stale)
                    refresh_trace_paths(*s);
                clear_traces = true;
            }
        }
    }
    if (clear_all)
        store.clear_caches();
    else if (clear_traces)
        store.trace_cache.borrow_mut()->clear();
    return changed || clear_all || clear_traces;
}

} // namespace merovane::chart
