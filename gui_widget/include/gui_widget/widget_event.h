// What the widget cores take and give, without Qt: the events they handle,
// the rectangles of their layout, and the shell through which they publish
// messages, capture events and ask for redraws, clipboard reads and the
// input method.
#pragma once

#include "ui/input.h"
#include "ui/services.h"

#include <any>
#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace gui_widget {

struct Point {
    double x = 0;
    double y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

struct Rect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    // Half-open: left and top edges inside, right and bottom outside.
    [[nodiscard]] bool contains(Point p) const {
        return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height;
    }
    [[nodiscard]] bool contains(const std::optional<Point>& p) const { return p && contains(*p); }
    friend bool operator==(const Rect&, const Rect&) = default;
};

namespace event {

// `latin` is the key's Latin letter or digit (lower case unless Shift is
// held), read from the key rather than the text: with Ctrl, X11 reports a
// control character as the text. 0 when the key has none.
struct KeyPressed {
    ui::NamedKey named = ui::NamedKey::None;
    std::string text;
    char32_t latin = 0;
    ui::Modifiers modifiers;
    bool repeat = false;
};
struct KeyReleased {
    ui::NamedKey named = ui::NamedKey::None;
    char32_t latin = 0;
};
struct ModifiersChanged {
    ui::Modifiers modifiers;
};
// Pointer events take the pointer position from the update's `cursor`.
// Touch presses, moves and lifts arrive as the left button's.
struct ButtonPressed {
    ui::PointerButton button = ui::PointerButton::Left;
};
struct ButtonReleased {
    ui::PointerButton button = ui::PointerButton::Left;
};
struct PointerMoved {};
// Vertical and horizontal deltas in notches (lines) or pixels.
struct WheelScrolled {
    double dx = 0;
    double dy = 0;
    bool in_lines = true;
};
struct RedrawRequested {
    ui::TimePoint now;
};
struct WindowFocused {};
struct WindowUnfocused {};
struct ImeOpened {};
struct ImePreedit {
    std::string content;
    std::optional<std::pair<std::size_t, std::size_t>> selection;
};
struct ImeCommit {
    std::string text;
};
struct ImeClosed {};
// The answer to a clipboard read; none when the clipboard held no text.
struct ClipboardAnswer {
    std::optional<std::string> text;
};

} // namespace event

using Event = std::variant<event::KeyPressed, event::KeyReleased, event::ModifiersChanged,
                           event::ButtonPressed, event::ButtonReleased, event::PointerMoved,
                           event::WheelScrolled, event::RedrawRequested, event::WindowFocused,
                           event::WindowUnfocused, event::ImeOpened, event::ImePreedit,
                           event::ImeCommit, event::ImeClosed, event::ClipboardAnswer>;

// What a field asks of the input method after a redraw.
struct ImeRequest {
    Rect caret;
    bool secure = false;
    std::optional<std::string> preedit;
    friend bool operator==(const ImeRequest&, const ImeRequest&) = default;
};

// Collects what one update asks for; the adaptor carries it out afterwards.
struct Shell {
    std::vector<std::any> messages;
    bool captured = false;
    bool redraw = false;
    std::optional<ui::TimePoint> redraw_at;
    bool read_clipboard = false;
    std::optional<std::string> write_clipboard;
    std::optional<ImeRequest> ime;

    void publish(std::any message) {
        if (message.has_value())
            messages.push_back(std::move(message));
    }
    void capture() { captured = true; }
    void request_redraw() { redraw = true; }
    // An earlier pending request stays in force.
    void request_redraw_at(ui::TimePoint at) {
        if (!redraw_at || at < *redraw_at)
            redraw_at = at;
    }
};

} // namespace gui_widget
