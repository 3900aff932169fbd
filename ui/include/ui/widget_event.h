// The events a widget core receives, as one variant of plain values, and
// what a handler reports about each: ignored, or captured.
#pragma once

#include "ui/input.h"
#include "ui/services.h"
#include "ui/window.h"

#include <optional>
#include <string>
#include <variant>

namespace ui {

// Every event ends Ignored or Captured. A captured event goes no further: an
// enclosing scroll area does not scroll, a key subscription does not see it.
enum class Status : std::uint8_t { Ignored, Captured };

// The pointer shape a widget asks for while the pointer is over it.
// Grabbing: a closed hand, while something held by the pointer moves.
enum class CursorShape : std::uint8_t { None, Idle, Pointer, Text, Grabbing };

// Positions are in the receiving surface's logical pixels (the zoom is
// already divided out).
namespace event {

// `clicks` is 1, 2 or 3 (single, double, triple) from the click tracker.
struct PointerPressed {
    Point position;
    PointerButton button = PointerButton::Left;
    int clicks = 1;
    Modifiers modifiers;
    friend bool operator==(const PointerPressed&, const PointerPressed&) = default;
};
struct PointerReleased {
    Point position;
    PointerButton button = PointerButton::Left;
    Modifiers modifiers;
    friend bool operator==(const PointerReleased&, const PointerReleased&) = default;
};
// Moves over the surface, and while a button pressed on it is held.
struct PointerMoved {
    Point position;
    Modifiers modifiers;
    friend bool operator==(const PointerMoved&, const PointerMoved&) = default;
};
struct PointerEntered {
    Point position;
    friend bool operator==(const PointerEntered&, const PointerEntered&) = default;
};
struct PointerLeft {
    friend bool operator==(const PointerLeft&, const PointerLeft&) = default;
};
// A press or release in the window outside the widget and its layer,
// heard only while the widget has its layer open, holds a press of its own
// or has the focus. It carries no position: it may close a drop-down or end
// an edit, but the press belongs to what lies under the pointer, so it never
// acts on this widget.
struct PointerPressedOutside {
    PointerButton button = PointerButton::Left;
    friend bool operator==(const PointerPressedOutside&, const PointerPressedOutside&) = default;
};
struct PointerReleasedOutside {
    PointerButton button = PointerButton::Left;
    friend bool operator==(const PointerReleasedOutside&, const PointerReleasedOutside&) = default;
};
// Wheel steps: lines (one notch is 1.0) when `in_lines`, else pixels.
// Positive dy scrolls up (away from the user).
struct WheelScrolled {
    Point position;
    double dx = 0;
    double dy = 0;
    bool in_lines = true;
    Modifiers modifiers;
    friend bool operator==(const WheelScrolled&, const WheelScrolled&) = default;
};
struct KeyPressed {
    KeyPress key;
    friend bool operator==(const KeyPressed&, const KeyPressed&) = default;
};
struct KeyReleased {
    KeyPress key;
    friend bool operator==(const KeyReleased&, const KeyReleased&) = default;
};
// The set of held modifiers as the platform last reported it.
struct ModifiersChanged {
    Modifiers modifiers;
    friend bool operator==(const ModifiersChanged&, const ModifiersChanged&) = default;
};
struct FocusGained {
    // The user moved the focus here (Tab, a click, a shortcut), rather than
    // a window handing it to its first control on activation.
    bool by_user = false;
    friend bool operator==(const FocusGained&, const FocusGained&) = default;
};
struct FocusLost {
    friend bool operator==(const FocusLost&, const FocusLost&) = default;
};
struct WindowFocused {
    friend bool operator==(const WindowFocused&, const WindowFocused&) = default;
};
struct WindowUnfocused {
    friend bool operator==(const WindowUnfocused&, const WindowUnfocused&) = default;
};
// Input-method composition: `text` is the preedit shown under the caret
// (empty ends it), `cursor` its caret in characters when the method gives one.
struct ImePreedit {
    std::string text;
    std::optional<int> cursor;
    friend bool operator==(const ImePreedit&, const ImePreedit&) = default;
};
struct ImeCommit {
    std::string text;
    friend bool operator==(const ImeCommit&, const ImeCommit&) = default;
};
// The answer to Shell::read_clipboard; none when the clipboard holds no text.
struct ClipboardText {
    std::optional<std::string> text;
    friend bool operator==(const ClipboardText&, const ClipboardText&) = default;
};
// A frame the widget asked for (Shell::request_frame) or a timed redraw
// (Shell::redraw_at) has come; `now` is its instant. The widget is drawn
// right after.
struct Frame {
    TimePoint now;
    friend bool operator==(const Frame&, const Frame&) = default;
};

} // namespace event

using WidgetEvent =
    std::variant<event::PointerPressed, event::PointerReleased, event::PointerMoved,
                 event::PointerEntered, event::PointerLeft, event::PointerPressedOutside,
                 event::PointerReleasedOutside, event::WheelScrolled, event::KeyPressed,
                 event::KeyReleased, event::ModifiersChanged, event::FocusGained, event::FocusLost,
                 event::WindowFocused, event::WindowUnfocused, event::ImePreedit, event::ImeCommit,
                 event::ClipboardText, event::Frame>;

// Counts repeated presses: a press repeats the previous one when made with
// the same button less than 6 logical pixels away and at most 300 ms later.
// Repeats advance single, double, triple, then double again.
class ClickTracker {
public:
    static constexpr double max_distance = 6.0;
    static constexpr Duration max_interval = std::chrono::milliseconds(300);

    // The click count of this press: 1, 2 or 3.
    int press(PointerButton button, Point position, TimePoint at);

private:
    struct Last {
        PointerButton button;
        Point position;
        TimePoint at;
        int clicks;
    };
    std::optional<Last> last_;
};

} // namespace ui
