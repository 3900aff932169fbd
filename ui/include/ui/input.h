// Keyboard and pointer events as the runtime hands them to subscriptions,
// canvases and custom widget cores: plain values, no Qt types.
#pragma once

#include <cstdint>
#include <string>

namespace ui {

struct Modifiers {
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
    bool logo = false;

    friend bool operator==(const Modifiers&, const Modifiers&) = default;
};

// Keys that have a name rather than a character.
enum class NamedKey : std::uint8_t {
    None,
    Escape,
    Enter,
    Tab,
    Backspace,
    Delete,
    Left,
    Right,
    Up,
    Down,
    Home,
    End,
    PageUp,
    PageDown,
    Other,
};

// One key press (auto-repeats included). `text` is the character the key
// stands for ("=", "a"), empty for named keys; `keypad` is set for keys of
// the numeric keypad.
struct KeyPress {
    NamedKey named = NamedKey::None;
    std::string text;
    Modifiers modifiers;
    bool repeat = false;
    bool keypad = false;

    friend bool operator==(const KeyPress&, const KeyPress&) = default;
};

enum class PointerButton : std::uint8_t { None, Left, Right, Middle, Other };

// A pointer event in the receiving widget's logical coordinates.
struct PointerEvent {
    enum class Kind : std::uint8_t { Pressed, Released, Moved, Left, Wheel, Entered };
    Kind kind = Kind::Moved;
    double x = 0;
    double y = 0;
    PointerButton button = PointerButton::None;
    Modifiers modifiers;
    // Wheel steps: lines when `wheel_in_lines`, else pixels.
    double wheel_dx = 0;
    double wheel_dy = 0;
    bool wheel_in_lines = true;
    // Presses: 1, 2 or 3 for a single, double or triple click.
    int clicks = 1;

    friend bool operator==(const PointerEvent&, const PointerEvent&) = default;
};

} // namespace ui
