/*
 * Turns a scroll offset in pixels into a half-open range of item indices, clamped to the strip and
 * widened by the margin.
 */
#include "strip_range.h"

#include <algorithm>

namespace ui::detail {

StripRange strip_range(std::size_t count, int stride, int scrolled, int view_width,
                       std::size_t margin) {
    if (count == 0)
        return {};
    const auto step = static_cast<std::size_t>(std::max(1, stride));
    const auto left = static_cast<std::size_t>(std::max(0, scrolled));
    const auto right = left + static_cast<std::size_t>(std::max(0, view_width));
    const std::size_t first_shown = std::min(count - 1, left / step);
    // The item under the view's right edge, inclusive.
    const std::size_t last_shown = std::min(count - 1, right / step);
    // Taking off the smaller of the two keeps the unsigned index from wrapping: first_shown 1 with
    // margin 2 gives 0.
    return {first_shown - std::min(first_shown, margin), std::min(count, last_shown + 1 + margin)};
}

} // namespace ui::detail
