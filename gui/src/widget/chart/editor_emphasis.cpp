/*
 * Picks the item to highlight for a focused crossover side; side 1 becomes item 0 when there is no
 * high pass.
 */
#include "gui/widget/chart/editor_emphasis.h"

namespace merovane::chart {

Emphasis crossover_emphasis(std::uint8_t focused_side, bool high_pass_present) {
    if (focused_side == 0)
        return {highlight_item, 0};
    if (focused_side == 1)
        return {highlight_item, high_pass_present ? 1U : 0U};
    return {};
}

} // namespace merovane::chart
