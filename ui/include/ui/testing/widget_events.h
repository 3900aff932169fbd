// Pointer events for driving widget cores in tests, with every field set:
// a press or release at a point (left button, one click, no modifiers by
// default).
#pragma once

#include "ui/widget_event.h"

namespace ui::testing {

inline event::PointerPressed
pressed_at(double x, double y, PointerButton button = PointerButton::Left, int clicks = 1) {
    event::PointerPressed e;
    e.position = {x, y};
    e.button = button;
    e.clicks = clicks;
    return e;
}
inline event::PointerReleased released_at(double x, double y,
                                          PointerButton button = PointerButton::Left) {
    event::PointerReleased e;
    e.position = {x, y};
    e.button = button;
    return e;
}
inline event::PointerMoved moved_to(double x, double y) {
    event::PointerMoved e;
    e.position = {x, y};
    return e;
}

} // namespace ui::testing
