// Events and a clock for driving the Qt-free widget cores in tests.
#pragma once

#include "gui_widget/widget_core.h"
#include "ui/testing/fakes.h"

#include <any>
#include <chrono>

namespace gui_widget::testing {

using namespace std::chrono_literals;

// Builds pointer, key and frame events as plain values, so a test can hand them straight to a
// widget core's update function without a window or an event loop. The cursor can be derived from
// the same event, which keeps the two in agreement, and what a reaction published is unpacked to
// its concrete type. The base time lies one hour after the clock's epoch, so times slightly before
// it stay positive.
inline const ui::TimePoint t0 = ui::TimePoint{} + std::chrono::hours(1);

// Half the font size per character: 7.5 px at 15 px.
inline const ui::testing::FakeTextMeasurer measurer;

inline CoreEvent press(double x, double y, ui::PointerButton b = ui::PointerButton::Left) {
    ui::PointerEvent e;
    e.kind = ui::PointerEvent::Kind::Pressed;
    e.x = x;
    e.y = y;
    e.button = b;
    return e;
}
inline CoreEvent release(double x, double y, ui::PointerButton b = ui::PointerButton::Left) {
    ui::PointerEvent e;
    e.kind = ui::PointerEvent::Kind::Released;
    e.x = x;
    e.y = y;
    e.button = b;
    return e;
}
inline CoreEvent move(double x, double y) {
    ui::PointerEvent e;
    e.kind = ui::PointerEvent::Kind::Moved;
    e.x = x;
    e.y = y;
    return e;
}
inline CoreEvent wheel(double x, double y, double dy, bool lines = true) {
    ui::PointerEvent e;
    e.kind = ui::PointerEvent::Kind::Wheel;
    e.x = x;
    e.y = y;
    e.wheel_dy = dy;
    e.wheel_in_lines = lines;
    return e;
}
inline CoreEvent frame(ui::TimePoint at) {
    return FrameEvent{at};
}
inline CoreEvent escape() {
    ui::KeyPress k;
    k.named = ui::NamedKey::Escape;
    return k;
}

// The cursor where a pointer event happened.
inline Cursor at(const CoreEvent& e) {
    if (const auto* p = pointer(e))
        return Point{p->x, p->y};
    // An event that carries no pointer data gives no cursor.
    return std::nullopt;
}

template <class T>
T message(const Reaction& r, std::size_t i = 0) {
    // Throws if fewer than i + 1 messages were published or if T is not the exact type stored,
    // which fails the test.
    return std::any_cast<T>(r.published.at(i));
}

} // namespace gui_widget::testing
