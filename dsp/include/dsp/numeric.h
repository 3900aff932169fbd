// Explicit, saturating conversions from double to the integer types: a plain
// cast of NaN or of an out-of-range value is undefined behaviour.
#pragma once

#include <cmath>
#include <concepts>
#include <limits>

namespace dsp {

// `value` truncated toward zero and clamped to Int's range; NaN gives 0.
template <std::integral Int>
[[nodiscard]] constexpr Int saturating_cast(double value) {
    if (std::isnan(value))
        return 0;
    // The limits as doubles: the lowest is exact (a power of two or 0); the
    // largest rounds up to a power of two, so compare with >=.
    constexpr double lowest = static_cast<double>(std::numeric_limits<Int>::lowest());
    constexpr double above_max = static_cast<double>(std::numeric_limits<Int>::max()) + 1.0;
    if (value <= lowest)
        return std::numeric_limits<Int>::lowest();
    if (value >= above_max)
        return std::numeric_limits<Int>::max();
    return static_cast<Int>(value);
}

// floor(value), saturated as above.
template <std::integral Int>
[[nodiscard]] Int saturating_floor(double value) {
    return saturating_cast<Int>(std::floor(value));
}

} // namespace dsp
