#include "gui/dialogs/remaining_time.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>
#include <limits>

namespace merovane::screen::modal {
namespace {

// The ceiling of an f32 as a whole count, saturating: negative or NaN gives
// 0, a value at or above 2^64 the largest count.
std::uint64_t saturating_ceil(float t) {
    if (!(t > 0.0F))
        return 0;
    const float c = std::ceil(t);
    constexpr float limit = 18446744073709551616.0F; // 2^64
    if (c >= limit)
        return std::numeric_limits<std::uint64_t>::max();
    return static_cast<std::uint64_t>(c);
}

} // namespace

std::string format_remaining_time(std::uint64_t seconds, std::uint32_t nanoseconds) {
    nanoseconds = std::min<std::uint32_t>(nanoseconds, 999'999'999U);
    if (seconds == 0 && nanoseconds <= 500'000'000U)
        return "Almost done";
    const float t = static_cast<float>(seconds) + static_cast<float>(nanoseconds) / 1.0e9F;
    const std::uint64_t n = saturating_ceil(t);
    std::string middle;
    if (n <= 1)
        middle = "1 second";
    else if (n < 90)
        middle = fmt::format("{} seconds", n);
    else
        middle = fmt::format("{} minutes", n / 60 + (n % 60 != 0 ? 1 : 0));
    return "About " + middle + " remaining";
}

} // namespace merovane::screen::modal
