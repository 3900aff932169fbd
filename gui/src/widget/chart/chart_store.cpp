#include "gui/widget/chart/chart_store.h"

#include "gui/widget/chart/frequency_window.h"

#include <atomic>
#include <cmath>

namespace merovane::chart {
namespace {

bool near(float value, float target) {
    return std::fabs(value - target) <= 1e-5F * target;
}

} // namespace

std::uint64_t next_cache_group() {
    static std::atomic<std::uint64_t> counter{0};
    return counter.fetch_add(1) + 1;
}

ChartStore::ChartStore(float width)
    : axes_cache(next_cache_group()), trace_cache(next_cache_group()),
      readout_cache(next_cache_group()) {
    auto s = state.borrow_mut();
    s->width = width;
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

} // namespace merovane::chart
