// Saturating arithmetic and conversions: a plain cast of NaN or of an
// out-of-range double is undefined behaviour, and a wrapped count is a
// wrong answer. These are the only such conversions the lower layers use.
#pragma once

#include <algorithm>
#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>

namespace base {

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

// `value` rounded to the nearest integer (halves away from zero), saturated
// as above.
template <std::integral Int = int>
[[nodiscard]] Int saturating_round(double value) {
    return saturating_cast<Int>(std::round(value));
}

// `value` rounded to float, with magnitudes beyond FLT_MAX clamped to
// +-FLT_MAX (infinities keep their sign).
[[nodiscard]] inline float saturating_f32(double value) {
    constexpr double max = static_cast<double>(std::numeric_limits<float>::max());
    if (std::isnan(value))
        return std::numeric_limits<float>::quiet_NaN();
    if (std::isinf(value))
        return value > 0 ? std::numeric_limits<float>::infinity()
                         : -std::numeric_limits<float>::infinity();
    return static_cast<float>(std::clamp(value, -max, max));
}

// Unsigned sums and products that stop at the type's maximum.
[[nodiscard]] constexpr std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
    constexpr auto max = std::numeric_limits<std::uint64_t>::max();
    return b > max - a ? max : a + b;
}
[[nodiscard]] constexpr std::uint64_t saturating_mul(std::uint64_t a, std::uint64_t b) {
    constexpr auto max = std::numeric_limits<std::uint64_t>::max();
    if (a == 0 || b == 0)
        return 0;
    return a > max / b ? max : a * b;
}

} // namespace base
