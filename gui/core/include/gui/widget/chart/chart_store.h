// ChartStore: the application's one ChartState and the chart's three layer
// caches, each behind a checked borrow.
#pragma once

#include "dsp/grid.h"
#include "gui/widget/chart/borrow_cell.h"
#include "gui/widget/chart/chart_state.h"

#include <cstdint>

namespace merovane::chart {

// The bookkeeping of one size-keyed drawing cache. The widget keeps the
// drawing itself and redraws when the revision moved on since it drew.
class LayerCache {
public:
    explicit LayerCache(std::uint64_t group) : group_(group) {}
    [[nodiscard]] std::uint64_t group() const { return group_; }
    [[nodiscard]] std::uint64_t revision() const { return revision_; }
    void clear() { ++revision_; }

private:
    std::uint64_t group_;
    std::uint64_t revision_ = 0;
};

// A fresh, process-wide unique cache group number.
[[nodiscard]] std::uint64_t next_cache_group();

class ChartStore {
public:
    explicit ChartStore(float width);

    BorrowCell<ChartState> state;
    BorrowCell<LayerCache> axes_cache;
    BorrowCell<LayerCache> trace_cache;
    BorrowCell<LayerCache> readout_cache;

    // Takes each cache exclusively and empties it: axes, traces, read-out.
    void clear_caches();
};

// The default state with the plot `width` wide and 0 high, transform built.
[[nodiscard]] ChartStore new_chart_store(float width);

// Installs `grid`: a view of the default range follows the new grid's
// Nyquist frequency, any other view is kept (clamped to it); then the
// transform is rebuilt and the caches cleared.
void replace_chart_grid(ChartStore& store, dsp::Grid grid);

} // namespace merovane::chart
