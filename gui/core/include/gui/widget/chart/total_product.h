// The product of the enabled items' responses that the total curve shows,
// kept as partial products of blocks of neighbouring items: a step of one
// item of a long list multiplies its own block again and then the blocks,
// instead of every item at every point.
#pragma once

#include "dsp/response.h"
#include "gui/widget/chart/side_by_side.h"
#include "gui/widget/chart/trace.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

namespace merovane::chart {

// Items [b * total_block_items, (b + 1) * total_block_items) form block b.
inline constexpr std::size_t total_block_items = 16;

// The blocks' products on one grid, and what they were made from.
struct TotalBlocks {
    std::shared_ptr<const std::vector<float>> frequencies;
    std::vector<bool> enabled; // per item
    // Per block: the product of its enabled items, none when none is.
    std::vector<std::optional<dsp::Response>> products;
    // Storage of products no longer held, for the next ones made: a view
    // change makes every block again at the same size.
    std::vector<dsp::Response> spare;
};

// How the items now held relate to the ones the blocks were made from, per
// item: `kept`, the same values on the same grid; `moved`, the same values
// carried onto this grid from `before`, where `shared[i]` is the index on
// `before` of this grid's point i, or dsp::no_shared_point.
struct TraceCarry {
    std::vector<bool> kept;
    std::vector<bool> moved;
    std::shared_ptr<const std::vector<float>> before;
    std::vector<std::size_t> shared;
};

// The product of the responses of the enabled `items`, in their order within
// each block, the blocks in their order, then `last` when given. An item
// that left its response out is worked out as its block is multiplied,
// point for point as resolve_response would, and stays left out. `blocks` is
// brought up to date: a block whose items `carry` says are unchanged is
// reused (moved onto the grid with only its new points multiplied);
// without `carry` every block is made again. Equal to a product made from
// nothing with the same items, bit for bit. The work is handed out through
// `run`. Needs at least one enabled item.
[[nodiscard]] dsp::Response total_product(TotalBlocks& blocks, const std::vector<Trace>& items,
                                          const dsp::Response* last,
                                          const std::shared_ptr<const std::vector<float>>& grid,
                                          const TraceCarry* carry, const RunSideBySide& run);

} // namespace merovane::chart
