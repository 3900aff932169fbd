// Saturating unsigned arithmetic and the checked conversion of cycle counts,
// so that no count of the load model wraps and no cast is undefined.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace sharc_cycles::detail {

inline constexpr std::uint64_t u64_max = std::numeric_limits<std::uint64_t>::max();

[[nodiscard]] inline std::uint64_t sat_add(std::uint64_t a, std::uint64_t b) {
    return b > u64_max - a ? u64_max : a + b;
}

[[nodiscard]] inline std::uint64_t sat_mul(std::uint64_t a, std::uint64_t b) {
    if (a == 0 || b == 0)
        return 0;
    return a > u64_max / b ? u64_max : a * b;
}

// Truncates toward zero; NaN and negatives give 0, values beyond the range the maximum.
[[nodiscard]] inline std::uint64_t truncate_to_u64(double value) {
    if (!(value > 0.0))
        return 0;
    // 2^64 as a double; anything at or above it does not fit.
    if (value >= 18446744073709551616.0)
        return u64_max;
    return static_cast<std::uint64_t>(value);
}

} // namespace sharc_cycles::detail
