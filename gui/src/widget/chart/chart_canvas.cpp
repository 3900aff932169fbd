/*
 * Supplies the chart's opaque grey background and scales a colour's alpha, leaving its other
 * channels alone.
 */
#include "gui/widget/chart/chart_canvas.h"

namespace merovane::chart {

Colour chart_background() {
    constexpr float grey = 40.0F / 255.0F;
    return {grey, grey, grey, 1.0F};
}

Colour with_alpha_scaled(Colour colour, float factor) {
    colour[3] *= factor;
    return colour;
}

} // namespace merovane::chart
