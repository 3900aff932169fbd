/*
 * Maps between data values and plot pixels: x is linear in the logarithm of frequency, while y is
 * linear in the value and grows downwards. The inverse transforms reuse the same a and c to get
 * back from pixels.
 */
#include "gui/widget/chart/axis_transform.h"

#include <cmath>

namespace merovane::chart {

PlotPoint ValueToScreen::operator()(float frequency, float value) const {
    if (placeholder)
        return {};
    return {std::log(frequency) * a + c, y(value)};
}

float ValueToScreen::y(float value) const {
    if (placeholder)
        return 0.0F;
    return (1.0F - (value - lo) / span) * height;
}

PlotPoint ScreenToValue::operator()(float x, float y) const {
    if (placeholder)
        return {};
    return {std::exp((x - c) / a), lo - (y - height) * step};
}

AxisTransform make_axis_transform(float width, float height, Bounds frequency, Bounds magnitude,
                                  Bounds phase) {
    // Bounds 20 to 20000 on a width of 300 give a = 300 / ln 1000, about 43.4, and c about -130.1,
    // so 20 lands at x = 0 and 20000 at x = 300.
    const float a = width / std::log(frequency.hi / frequency.lo);
    const float c = -std::log(frequency.lo) * a;
    const auto forward = [&](Bounds b) {
        return ValueToScreen{c, a, b.lo, std::fabs(b.hi - b.lo), height, false};
    };
    const auto inverse = [&](Bounds b) {
        return ScreenToValue{c, a, (b.hi - b.lo) / height, height, b.lo, false};
    };
    return {forward(magnitude), forward(phase), inverse(magnitude), inverse(phase)};
}

} // namespace merovane::chart
