/*
 * Counts quick, close presses of one button by comparing each with the one before; the count runs
 * 1, 2, 3, then 2 and 3 again.
 */
#include "ui/widget_event.h"

namespace ui {

int ClickTracker::press(PointerButton button, Point position, TimePoint at) {
    int clicks = 1;
    if (last_ && last_->button == button && at >= last_->at && at - last_->at <= max_interval) {
        const double dx = position.x - last_->position.x;
        const double dy = position.y - last_->position.y;
        if (dx * dx + dy * dy < max_distance * max_distance)
            clicks = last_->clicks == 2 ? 3 : 2;
    }
    last_ = Last{button, position, at, clicks};
    return clicks;
}

} // namespace ui
