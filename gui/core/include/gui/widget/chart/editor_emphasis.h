// The curve an open filter editor asks the chart to emphasise.
#pragma once

#include "gui/widget/chart/chart_model.h"

#include <cstdint>

namespace merovane::chart {

// The crossover side last switched on with a shape: 0 high-pass, 1 low-pass,
// 2 none. The low-pass trace is item 1 only when a high-pass trace precedes it.
[[nodiscard]] Emphasis crossover_emphasis(std::uint8_t focused_side, bool high_pass_present);

} // namespace merovane::chart
