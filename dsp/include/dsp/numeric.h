// Explicit, saturating conversions from double to the integer types: a plain
// cast of NaN or of an out-of-range value is undefined behaviour.
#pragma once

#include <algorithm>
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

namespace dsp {

// `value` rounded to float, with magnitudes beyond FLT_MAX clamped to
// +-FLT_MAX (infinities keep their sign); a plain cast of such a double is
// undefined behaviour.
[[nodiscard]] inline float saturating_f32(double value) {
    constexpr double max = static_cast<double>(std::numeric_limits<float>::max());
    if (std::isnan(value))
        return std::numeric_limits<float>::quiet_NaN();
    if (std::isinf(value))
        return value > 0 ? std::numeric_limits<float>::infinity()
                         : -std::numeric_limits<float>::infinity();
    return static_cast<float>(std::clamp(value, -max, max));
}

} // namespace dsp
