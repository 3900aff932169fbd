// The window geometry the settings store, as the runtime's coordinates.
#pragma once

#include <cmath>

namespace merovane::app {

// A stored position or length in the runtime's units: NaN or anything below
// the floor becomes the floor, so that a damaged setting cannot place a
// window off screen or shrink it away.
[[nodiscard]] inline double at_least(float v, double floor) {
    const double d = static_cast<double>(v);
    return std::isnan(d) || d < floor ? floor : d;
}

} // namespace merovane::app
