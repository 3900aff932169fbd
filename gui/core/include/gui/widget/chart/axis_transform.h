// The chart's axis transform: log frequency and linear value to plot-area
// pixels and back, all in single precision.
#pragma once

#include "gui/widget/chart/bounds.h"

namespace merovane::chart {

struct PlotPoint {
    float x = 0.0F;
    float y = 0.0F;

    friend bool operator==(const PlotPoint&, const PlotPoint&) = default;
};

// (frequency Hz, value) -> (x, y): x = ln(f) a + c, y = (1 - (v - lo)/span) h.
struct ValueToScreen {
    float c = 0.0F;
    float a = 0.0F;
    float lo = 0.0F;
    float span = 0.0F;
    float height = 0.0F;
    bool placeholder = true; // gives (0, 0) until the transform is built

    [[nodiscard]] PlotPoint operator()(float frequency, float value) const;
    // The y of operator() alone, without the logarithm its x needs.
    [[nodiscard]] float y(float value) const;

    friend bool operator==(const ValueToScreen&, const ValueToScreen&) = default;
};

// (x, y) -> (frequency Hz, value): f = exp((x - c)/a), v = lo - (y - h) step.
struct ScreenToValue {
    float c = 0.0F;
    float a = 0.0F;
    float step = 0.0F;
    float height = 0.0F;
    float lo = 0.0F;
    bool placeholder = true;

    // Returns (frequency, value) as (x, y).
    [[nodiscard]] PlotPoint operator()(float x, float y) const;
};

struct AxisTransform {
    ValueToScreen magnitude_to_screen;
    ValueToScreen phase_to_screen;
    ScreenToValue screen_to_magnitude;
    ScreenToValue screen_to_phase;
};

// From the plot size and the three visible ranges. A zero width or height
// gives infinite or NaN constants: the widget lays out before drawing.
[[nodiscard]] AxisTransform make_axis_transform(float width, float height, Bounds frequency,
                                                Bounds magnitude, Bounds phase);

} // namespace merovane::chart
