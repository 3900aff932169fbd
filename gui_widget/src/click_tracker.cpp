/*
 * Grades a press as single, double or triple by comparing it with the one before: same button,
 * less than 6 units away and at most 300 milliseconds later.
 */
#include "gui_widget/click_tracker.h"

#include <chrono>
#include <cmath>

namespace gui_widget {

Click classify_click(const std::optional<Click>& previous, double x, double y,
                     ui::PointerButton button, ui::TimePoint now) {
    Click click{x, y, button, ClickKind::Single, now};
    if (!previous || previous->button != button)
        return click;
    const bool near = std::hypot(x - previous->x, y - previous->y) < 6.0;
    const auto since = now - previous->at;
    const bool soon = since >= ui::Duration::zero() && since <= std::chrono::milliseconds(300);
    // Only a double leads to a triple, so a run of quick presses counts single, double, triple,
    // double, triple.
    if (near && soon)
        click.kind = previous->kind == ClickKind::Double ? ClickKind::Triple : ClickKind::Double;
    return click;
}

} // namespace gui_widget
