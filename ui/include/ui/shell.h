// What a widget core may do while it handles one event (the shell), what it
// is told when it draws, and how it states its size. Qt-free: a core is
// driven the same way by the widget adaptor and by a test.
#pragma once

#include "ui/layer_order.h"
#include "ui/metrics.h"
#include "ui/node.h"
#include "ui/widget_event.h"

#include <any>
#include <optional>
#include <string>
#include <vector>

namespace ui {

class TextMeasurer;

// Which surface an event arrived at, or is drawn on: the widget itself, or
// the layer it opened over the window.
enum class Surface : std::uint8_t { Widget, Layer };

// A layer laid over the window next to the widget (a drop-down, a pop-up,
// a tooltip). Drawn by the core's draw_layer; its events reach the core
// with Surface::Layer, before the widgets beneath it.
struct LayerRequest {
    OverlayPlacement placement = OverlayPlacement::Below;
    Size size;                  // logical pixels
    std::optional<Rect> anchor; // in the widget's logical pixels; the whole widget by default
    double gap = 0;             // logical pixels between anchor and layer
    Align align = Align::Start; // along the anchor's edge
    double index = layer_order::popup; // stacking order (ui/layer_order.h)
    // Where the layer takes the pointer, in its own logical pixels: the
    // parts it draws. Elsewhere presses, moves and the wheel reach what lies
    // beneath. Empty: the whole layer.
    std::vector<Rect> input;
    friend bool operator==(const LayerRequest&, const LayerRequest&) = default;
};

enum class ImePurpose : std::uint8_t { Normal, Secure };

// Enables the input method at a caret rectangle (widget logical pixels).
struct ImeRequest {
    Rect caret;
    ImePurpose purpose = ImePurpose::Normal;
    std::string preedit; // the current composition
    friend bool operator==(const ImeRequest&, const ImeRequest&) = default;
};

// The event pass of one core. Requests take effect after the handler
// returns; the queries answer for the moment of the event.
class Shell {
public:
    virtual ~Shell() = default;

    // Queues a message built by one of the record's handlers.
    virtual void publish(std::any message) = 0;
    // Marks the event as acted on: it goes no further.
    virtual void capture() = 0;
    [[nodiscard]] virtual Status status() const = 0;

    // Draws again now, or at `at` (an earlier pending instant stays in
    // force). A timed redraw first delivers event::Frame at its instant.
    virtual void redraw() = 0;
    virtual void redraw_at(TimePoint at) = 0;
    // Draws again only `area` (logical pixels of the widget): what the core
    // found differs between what it drew last and what it draws now.
    virtual void redraw_area(const Rect& area) {
        (void)area;
        redraw();
    }
    // Delivers event::Frame at the next frame of the shared frame clock,
    // then draws. Ask again on every frame while moving.
    virtual void request_frame() = 0;

    // Answered later by event::ClipboardText.
    virtual void read_clipboard() = 0;
    virtual void write_clipboard(std::string text) = 0;

    virtual void set_cursor(CursorShape shape) = 0;
    virtual void request_focus() = 0;
    virtual void release_focus() = 0;
    // Enables (or, with none, disables) the input method.
    virtual void set_ime(std::optional<ImeRequest> request) = 0;

    // Opens the widget's layer, or moves and resizes the open one.
    virtual void open_layer(const LayerRequest& request) = 0;
    virtual void close_layer() = 0;

    [[nodiscard]] virtual TimePoint now() const = 0;
    // The widget's size in logical pixels.
    [[nodiscard]] virtual Size bounds() const = 0;
    [[nodiscard]] virtual Scale scale() const = 0;
    [[nodiscard]] virtual bool focused() const = 0;
    [[nodiscard]] virtual bool layer_open() const = 0;
    [[nodiscard]] virtual Surface surface() const = 0;
    [[nodiscard]] virtual const TextMeasurer& text() const = 0;
    // The widget's top left in its window, logical pixels (for snapping
    // lines to the window's pixels).
    [[nodiscard]] virtual Point window_origin() const { return {}; }
    // Whether the core's nested content has a layer of its own open over
    // the window (a pop-up of a control in it).
    [[nodiscard]] virtual bool nested_layer_open() const { return false; }
};

// Set on a window (a dynamic property) while it is drawn for a reference
// picture that must share no cache with what its screen holds (the test
// user's screen check): its cores then draw everything afresh.
inline constexpr const char* uncached_render_property = "ui_uncached_render";

// What a core is told when it draws. The painter is in logical pixels (the
// zoom is applied to it) with its origin at the surface's top left.
struct DrawState {
    Surface surface = Surface::Widget;
    Size size; // logical pixels
    Scale scale;
    TimePoint now{};
    bool focused = false;
    // Focused and reached by the keyboard: the focus ring shows
    // (ui/focus_ring.h).
    bool focus_visible = false;
    bool window_active = true;
    // The pointer position over the surface; none when it is elsewhere.
    std::optional<Point> cursor;
    const TextMeasurer* text = nullptr;
    // The surface's top left in its window, logical pixels.
    Point window_origin;
    // Drawn for a reference picture: a core that keeps pictures of what it
    // drew draws without them, and keeps none of this drawing.
    bool uncached = false;
};

// What a core is given to compute its size.
struct MeasureContext {
    const TextMeasurer* text = nullptr;
    double text_size = 15.0; // the default text size, logical pixels
    // The natural size of the core's nested content; zero without one.
    Size nested;
};

// What a core that arranges itself is told when its record, size or zoom
// changed, or its nested content was realised again: it lays itself out
// then, never while it draws.
struct Arrangement {
    Size size; // logical pixels
    Scale scale;
    Point window_origin; // the widget's top left in its window
    Size nested;         // the nested content's natural size; zero without one
    const TextMeasurer* text = nullptr;
};

// What must be drawn anew after a change: nothing, some areas (logical
// pixels of the widget) or all of it.
struct Damage {
    bool whole = false;
    std::vector<Rect> areas;
    [[nodiscard]] static Damage all() { return {true, {}}; }
    [[nodiscard]] bool none() const { return !whole && areas.empty(); }
    friend bool operator==(const Damage&, const Damage&) = default;
};

// A core's answer to an Arrangement: what its change made it draw anew,
// where its nested content lies (logical pixels of the widget), and the
// messages it publishes (what it laid out that the application must hear).
struct Arranged {
    Damage damage = Damage::all();
    Rect nested;
    std::vector<std::any> messages;
};

// A core's size: its natural size (logical pixels) and how each axis takes
// space. A Fixed length uses its own value; Shrink and Fill use `natural` as
// the preferred and least size. An element's own width or height, when not
// Shrink, takes precedence.
struct SizeHint {
    Size natural;
    Length width = Length::shrink();
    Length height = Length::shrink();
    friend bool operator==(const SizeHint&, const SizeHint&) = default;
};

} // namespace ui
