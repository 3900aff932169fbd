// The pointer read-out: axis markers under the pointer with the frequency,
// level and (with phase shown) phase in small boxes beside the plot, over
// the tick labels they would otherwise half cover.
#pragma once

#include "gui/widget/chart/chart_canvas.h"
#include "gui/widget/chart/chart_layout.h"
#include "gui/widget/chart/chart_state.h"

#include <cstdint>
#include <string>

namespace merovane::chart {

struct ReadoutDecimals {
    std::uint64_t hz = 0;
    std::uint64_t khz = 0;

    friend bool operator==(const ReadoutDecimals&, const ReadoutDecimals&) = default;
};

// One more decimal than the tick labels, or as many as one pixel's step
// of frequency at `frequency` needs (at most 6). A step that is not a
// positive finite number asks for no extra decimals.
[[nodiscard]] ReadoutDecimals readout_decimals(float frequency, Bounds bounds, float width);

// The phase text: rounded half away from zero and held to the 16-bit range.
[[nodiscard]] std::string phase_readout_text(float degrees);
// The level text: one decimal.
[[nodiscard]] std::string magnitude_readout_text(float db);

// The read-out layer (chart coordinates); empty unless `hover` holds a
// plot position and a frequency-magnitude pair.
[[nodiscard]] Canvas readout_layer(const ChartState& state, const HoverReadout& hover,
                                   const ChartLayout& layout, Colour text);

} // namespace merovane::chart
