/*
 * Translates toolkit events into the cores' events and carries a core's reaction back to the
 * shell. Events come from two surfaces, the widget and its layer, each with its own origin; the
 * bridge moves their points into window coordinates and remembers the last pointer on each.
 * cursor() answers from those remembered points, so an event has to be translated before the
 * cursor is asked for.
 */
#include "gui_widget/event_bridge.h"

#include "base/overloaded.h"

namespace gui_widget {

namespace {

using base::Overloaded;

ui::PointerEvent pointer_event(ui::PointerEvent::Kind kind, Point at,
                               ui::PointerButton button = ui::PointerButton::None,
                               ui::Modifiers modifiers = {}) {
    ui::PointerEvent e;
    e.kind = kind;
    e.x = at.x;
    e.y = at.y;
    e.button = button;
    e.modifiers = modifiers;
    return e;
}

} // namespace

// The layer lies over the widget, so its pointer wins while there is one; the result is empty when
// the pointer is on neither.
Cursor EventBridge::cursor() const {
    if (layer_pointer_)
        return layer_pointer_;
    return widget_pointer_;
}

// Returns nothing for events the cores have no use for, focus gained and lost among them.
std::optional<CoreEvent> EventBridge::translate(const ui::WidgetEvent& event, ui::Surface surface) {
    using Kind = ui::PointerEvent::Kind;
    // For a widget at (100, 50) an event at (4, 6) becomes (104, 56). Layer points are moved by
    // the origin last set for the layer, so that must follow the layer whenever it moves.
    const Point origin = surface == ui::Surface::Layer ? layer_origin_ : place_.widget.position();
    auto in_window = [&](ui::Point p) { return Point{p.x + origin.x, p.y + origin.y}; };
    // A reference to the pointer of the surface the event came from; the branches below write
    // through it.
    std::optional<Point>& pointer =
        surface == ui::Surface::Layer ? layer_pointer_ : widget_pointer_;
    // Converts a point and stores it as the surface's pointer in one step, so every branch that
    // calls it also updates what cursor() returns.
    auto over = [&](ui::Point p) {
        pointer = in_window(p);
        // The pointer on the widget is off the layer: a layer closed under
        // the pointer (a menu item chosen) sends no leave, and its last
        // point must not stand for the pointer any longer.
        if (surface == ui::Surface::Widget)
            layer_pointer_.reset();
        return *pointer;
    };
    return std::visit(
        Overloaded{
            [&](const ui::event::PointerPressed& e) -> std::optional<CoreEvent> {
                ui::PointerEvent p =
                    pointer_event(Kind::Pressed, over(e.position), e.button, e.modifiers);
                p.clicks = e.clicks;
                return p;
            },
            [&](const ui::event::PointerReleased& e) -> std::optional<CoreEvent> {
                return pointer_event(Kind::Released, over(e.position), e.button, e.modifiers);
            },
            [&](const ui::event::PointerMoved& e) -> std::optional<CoreEvent> {
                return pointer_event(Kind::Moved, over(e.position), ui::PointerButton::None,
                                     e.modifiers);
            },
            [&](const ui::event::PointerEntered& e) -> std::optional<CoreEvent> {
                // Not a move: the layout may have moved under a still
                // pointer, which then picks no entry of an open list.
                return pointer_event(Kind::Entered, over(e.position));
            },
            [&](const ui::event::PointerLeft&) -> std::optional<CoreEvent> {
                // Forgets only this surface's pointer. A leave from the widget keeps the layer's
                // point, which matters when the pointer crosses from one to the other.
                pointer.reset();
                return pointer_event(Kind::Left, {});
            },
            [&](const ui::event::PointerPressedOutside& e) -> std::optional<CoreEvent> {
                // The pointer is over something else: the press closes an
                // open list, and hits nothing of this core.
                widget_pointer_.reset();
                layer_pointer_.reset();
                // The position stays at its default and means nothing here. Hit tests go by
                // cursor(), which is empty after the two resets.
                return pointer_event(Kind::Pressed, {}, e.button);
            },
            [&](const ui::event::WheelScrolled& e) -> std::optional<CoreEvent> {
                ui::PointerEvent p = pointer_event(Kind::Wheel, over(e.position),
                                                   ui::PointerButton::None, e.modifiers);
                p.wheel_dx = e.dx;
                p.wheel_dy = e.dy;
                p.wheel_in_lines = e.in_lines;
                return p;
            },
            [&](const ui::event::KeyPressed& e) -> std::optional<CoreEvent> { return e.key; },
            [&](const ui::event::WindowUnfocused&) -> std::optional<CoreEvent> {
                return FocusLostEvent{};
            },
            [&](const ui::event::Frame& e) -> std::optional<CoreEvent> {
                return FrameEvent{e.now};
            },
            [&](const auto&) -> std::optional<CoreEvent> { return std::nullopt; },
        },
        event);
}

// Consumes the reaction, moving its messages out in the order they were published.
void EventBridge::apply(Reaction&& reaction, ui::Shell& shell) {
    for (auto& m : reaction.published)
        shell.publish(std::move(m));
    if (reaction.captured)
        shell.capture();
    switch (reaction.redraw.kind) {
    case RedrawRequest::Kind::None:
        break;
    case RedrawRequest::Kind::NextFrame:
        // The next frame needs both calls: one to repaint, the other to have a frame event sent to
        // the core, which is how animations go on.
        shell.redraw();
        shell.request_frame();
        break;
    case RedrawRequest::Kind::At:
        shell.redraw_at(reaction.redraw.at);
        break;
    }
}

// Turns a box in window coordinates into a layer request anchored relative to the widget. With the
// widget at (100, 50), a box at (100, 80) sized 200 by 150 gives an anchor at (0, 30) and a layer
// of 200 by 150. The zero gap keeps the layer exactly on the box.
ui::LayerRequest EventBridge::layer_at(const Box& rect, double index) const {
    ui::LayerRequest r;
    r.placement = ui::OverlayPlacement::Below;
    r.size = {rect.w, rect.h};
    // An empty anchor whose lower edge is the layer's top.
    r.anchor = ui::Rect{rect.x - place_.widget.x, rect.y - place_.widget.y, 0, 0};
    r.gap = 0;
    r.align = ui::Align::Start;
    r.index = index;
    return r;
}

} // namespace gui_widget
