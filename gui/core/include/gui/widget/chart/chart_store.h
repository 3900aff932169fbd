// ChartStore: the application's one ChartState and the chart's three layer
// caches, written by the application's update alone, and the chart widget's
// ChartPointer, written by the widget alone; each behind a checked borrow.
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

    // The update's: the widget only reads them.
    BorrowCell<ChartState> state;
    BorrowCell<LayerCache> axes_cache;
    BorrowCell<LayerCache> trace_cache;
    BorrowCell<LayerCache> readout_cache;
    // The widget's: the update only reads it.
    BorrowCell<ChartPointer> pointer;

    // Takes each cache exclusively and empties it: axes, traces, read-out.
    void clear_caches();
};

// The default state with the plot `width` wide and 0 high, transform built.
[[nodiscard]] ChartStore new_chart_store(float width);

// Installs `grid`: a view of the default range follows the new grid's
// Nyquist frequency, any other view is kept (clamped to it); then the
// transform is rebuilt and the caches cleared.
void replace_chart_grid(ChartStore& store, dsp::Grid grid);

// Applies what the widget asked for and the state does not show yet: the
// plot size it laid out (transform and paths follow, the caches are
// cleared), the view (the transform follows, the paths are marked stale,
// the caches cleared) and the emphasised curve (its path is built, the
// trace cache cleared). The update's side of the widget's requests;
// returns whether anything changed.
bool apply_chart_requests(ChartStore& store);

} // namespace merovane::chart
