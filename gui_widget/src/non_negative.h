// A length that may not go below zero, for sizes left after subtracting
// paddings and margins from a space that can be too small for them.
#pragma once

#include <algorithm>

namespace gui_widget {

inline double non_negative(double v) {
    return std::max(0.0, v);
}

} // namespace gui_widget
