// Counts repeated presses ourselves (Qt has no triple click): a press
// repeats the previous one when made with the same button less than 6
// logical pixels away and at most 300 ms later; repeats go single, double,
// triple, then double again.
#pragma once

#include "ui/input.h"
#include "ui/services.h"

#include <cstdint>
#include <optional>

namespace gui_widget {

enum class ClickKind : std::uint8_t { Single, Double, Triple };

struct Click {
    double x = 0;
    double y = 0;
    ui::PointerButton button = ui::PointerButton::Left;
    ClickKind kind = ClickKind::Single;
    ui::TimePoint at;
    friend bool operator==(const Click&, const Click&) = default;
};

// The click a press at (x, y) makes after `previous`.
[[nodiscard]] Click classify_click(const std::optional<Click>& previous, double x, double y,
                                   ui::PointerButton button, ui::TimePoint now);

} // namespace gui_widget
