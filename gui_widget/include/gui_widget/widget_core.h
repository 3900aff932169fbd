// Plain values the Qt-free widget cores share: points and rectangles in
// window coordinates, the events a core handles, and what it asks of the
// runtime in return (messages, capture, redraws).
#pragma once

#include "gui_widget/widget_event.h"
#include "ui/input.h"
#include "ui/services.h"

#include <algorithm>
#include <any>
#include <optional>
#include <variant>
#include <vector>

namespace gui_widget {

struct Size {
    double w = 0;
    double h = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

// A rectangle in window coordinates, logical pixels (the input widgets' Rect
// is widget-relative).
struct Box {
    double x = 0;
    double y = 0;
    double w = 0;
    double h = 0;

    [[nodiscard]] double right() const { return x + w; }
    [[nodiscard]] double bottom() const { return y + h; }
    [[nodiscard]] Point position() const { return {x, y}; }
    [[nodiscard]] Size size() const { return {w, h}; }
    // Half-open: the left and top edges are inside, the right and bottom not.
    [[nodiscard]] bool contains(Point p) const {
        return p.x >= x && p.x < x + w && p.y >= y && p.y < y + h;
    }
    // True when the overlap has a positive width and height.
    [[nodiscard]] bool intersects(const Box& o) const {
        return std::max(x, o.x) < std::min(right(), o.right()) &&
               std::max(y, o.y) < std::min(bottom(), o.bottom());
    }
    [[nodiscard]] Box translated(double dx, double dy) const { return {x + dx, y + dy, w, h}; }
    friend bool operator==(const Box&, const Box&) = default;
};

// The space a parent offers: minimum and maximum size, and whether a
// shrinking parent compresses the width (fill widths then shrink).
struct Limits {
    Size min;
    Size max;
    bool compress_width = false;
};

// The renderer's default text size in this application, logical pixels.
inline constexpr double default_text_size = 15.0;

// The pointer as a core sees it: absent when it is outside the window or
// hidden under an overlay, and then over nothing.
using Cursor = std::optional<Point>;

[[nodiscard]] inline bool is_over(const Cursor& cursor, const Box& r) {
    return cursor.has_value() && r.contains(*cursor);
}

// The window asks for a frame; `at` is the frame's instant.
struct FrameEvent {
    ui::TimePoint at;
};
// The window lost the keyboard focus.
struct FocusLostEvent {};

// Pointer positions in a PointerEvent are in the same window coordinates as
// the bounds handed to the core.
using CoreEvent = std::variant<ui::PointerEvent, ui::KeyPress, FrameEvent, FocusLostEvent>;

[[nodiscard]] inline const ui::PointerEvent* pointer(const CoreEvent& e) {
    return std::get_if<ui::PointerEvent>(&e);
}
[[nodiscard]] inline bool is_left_press(const CoreEvent& e) {
    const auto* p = pointer(e);
    return p && p->kind == ui::PointerEvent::Kind::Pressed && p->button == ui::PointerButton::Left;
}
[[nodiscard]] inline bool is_left_release(const CoreEvent& e) {
    const auto* p = pointer(e);
    return p && p->kind == ui::PointerEvent::Kind::Released && p->button == ui::PointerButton::Left;
}
[[nodiscard]] inline bool is_any_press(const CoreEvent& e) {
    const auto* p = pointer(e);
    return p && p->kind == ui::PointerEvent::Kind::Pressed;
}
[[nodiscard]] inline bool is_frame(const CoreEvent& e) {
    return std::holds_alternative<FrameEvent>(e);
}

// The pointer shape a core asks for: no preference, the arrow, the hand.
enum class PointerShape : std::uint8_t { None, Idle, Hand };

// When the widget wants to be drawn again: never, at the next frame, or at
// an instant. Merging keeps the most urgent request.
struct RedrawRequest {
    enum class Kind : std::uint8_t { None, At, NextFrame };
    Kind kind = Kind::None;
    ui::TimePoint at{};

    void next_frame() { kind = Kind::NextFrame; }
    void at_instant(ui::TimePoint t) {
        if (kind == Kind::NextFrame)
            return;
        if (kind == Kind::None || t < at)
            at = t;
        kind = Kind::At;
    }
    void merge(const RedrawRequest& o) {
        if (o.kind == Kind::NextFrame)
            next_frame();
        else if (o.kind == Kind::At)
            at_instant(o.at);
    }
    friend bool operator==(const RedrawRequest&, const RedrawRequest&) = default;
};

// What one event made a core ask for. Messages are built by the record's
// handlers and published in order.
struct Reaction {
    std::vector<std::any> published;
    bool captured = false;
    RedrawRequest redraw;

    void publish(std::any message) {
        if (message.has_value())
            published.push_back(std::move(message));
    }
    void capture() { captured = true; }
    void merge(Reaction&& o) {
        for (auto& m : o.published)
            published.push_back(std::move(m));
        captured = captured || o.captured;
        redraw.merge(o.redraw);
    }
};

} // namespace gui_widget
