// How the application's own widgets plug into the reconciler: a widget is a
// QWidget that also implements CustomWidget; its behaviour sits in a Qt-free
// core, and the element carries its record.
#pragma once

#include "ui/metrics.h"

#include <any>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

class QWidget;

namespace ui {

class Clock;
class Clipboard;
class FrameClock;
class TextMeasurer;
class OverlayHost;
class PressBroadcast;
class NestedContent;
struct LayerSpec;

// A message handler stored in a record: builds the application's message,
// type-erased so the widget needs no message type. An empty result sends
// nothing.
template <class... Args>
using Handler = std::function<std::any(Args...)>;

// Wraps `f` (Args... -> something convertible to Msg) as a Handler that
// builds a Msg, the message type of the element that carries the record.
template <class Msg, class... Args, class F>
Handler<Args...> handler(F f) {
    return [f = std::move(f)](Args... args) -> std::any { return std::any(Msg(f(args...))); };
}

// What the reconciler gives a custom widget for its lifetime. Must be used on
// the GUI thread. After the widget leaves the tree the context is detached:
// publish does nothing any more.
class WidgetContext {
public:
    virtual ~WidgetContext() = default;
    // Queues a message (built by one of the record's handlers) through the
    // element's map chain. Never call it from set_record.
    virtual void publish(std::any message) = 0;
    [[nodiscard]] virtual Scale scale() const = 0;
    [[nodiscard]] virtual Clock& clock() = 0;
    [[nodiscard]] virtual const TextMeasurer& text() const = 0;
    // The overlay host of the widget's window (pop-ups, drop-downs).
    [[nodiscard]] virtual OverlayHost* overlays() = 0;
    // Where presses and releases outside the widget are announced.
    [[nodiscard]] virtual PressBroadcast& presses() = 0;
    // The injected clipboard; may be null (reads answer nothing).
    [[nodiscard]] virtual Clipboard* clipboard() { return nullptr; }
    // The runtime's shared frame clock; null means timers on clock() only.
    [[nodiscard]] virtual FrameClock* frames() { return nullptr; }
    // The default text size in logical pixels.
    [[nodiscard]] virtual double text_size() const { return 15.0; }

    // Content the widget realises under `host` (itself or a child of it),
    // kept by the reconciler that made the widget (ui/nested_content.h).
    // Its messages go to `on_message`, or without one through publish.
    // Empty once the widget has left the tree.
    [[nodiscard]] virtual NestedContent nest(QWidget* host,
                                             std::function<void(std::any)> on_message = {}) = 0;
    // The same in a layer laid over the window with `spec` (its messages
    // go through publish); empty when the window has no overlay host.
    [[nodiscard]] virtual NestedContent nest_in_layer(LayerSpec spec) = 0;

    // Reports that `widget` (the one this context was made for) draws
    // otherwise now; the runtime repaints it. No widget outside ui/ asks Qt
    // to repaint, so the window's one surface stays the runtime's to keep.
    virtual void redraw(QWidget& widget);
};

// The reconciler's side of a custom widget. set_record is called on every
// view; implementations compare the new record with the stored one, store
// it, invalidate what depends on it and report a redraw (through the
// context) only when it changed.
// It must not publish: values written by the reconciler never come back as
// messages.
class CustomWidget {
public:
    virtual ~CustomWidget() = default;
    virtual void set_record(const std::any& record) = 0;
    // The zoom changed; sizes that depend on it must be recomputed.
    virtual void set_scale(Scale) {}
    // How the widget takes space on each axis when its element leaves it
    // at Shrink; none: as small as its size hint.
    [[nodiscard]] virtual std::optional<std::pair<Length, Length>> lengths() const {
        return std::nullopt;
    }
};

} // namespace ui
