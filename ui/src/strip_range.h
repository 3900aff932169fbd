// Which items of a strip have widgets: those the view shows and a margin on
// either side, so a Tab or a notch of the wheel onto the next item finds it
// realised.
#pragma once

#include <cstddef>

namespace ui::detail {

inline constexpr std::size_t strip_margin = 2;

struct StripRange {
    std::size_t first = 0;
    std::size_t last = 0; // one past the last
    friend bool operator==(const StripRange&, const StripRange&) = default;
};

// `count` items, one every `stride` pixels, the view `view_width` wide and
// scrolled by `scrolled`.
[[nodiscard]] StripRange strip_range(std::size_t count, int stride, int scrolled, int view_width,
                                     std::size_t margin = strip_margin);

} // namespace ui::detail
