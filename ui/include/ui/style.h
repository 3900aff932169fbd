// Styles by status: a style function maps the theme and a widget's status
// (idle, hovered, pressed, disabled, focused) to the widget's look. Views
// pass one to a built-in element; widget cores use the same types.
#pragma once

#include "ui/metrics.h"

#include <functional>
#include <optional>

namespace ui {

enum class WidgetStatus : std::uint8_t { Idle, Hovered, Pressed, Disabled, Focused };

// The colours every style function starts from.
struct Theme {
    Color background = Color::rgb8(255, 255, 255);
    Color text = Color::rgb8(33, 37, 43);
    Color primary = Color::rgb8(88, 101, 242);
    Color success = Color::rgb8(18, 102, 79);
    Color danger = Color::rgb8(195, 66, 63);
    friend bool operator==(const Theme&, const Theme&) = default;
};

struct ButtonStyle {
    std::optional<Color> background;
    Color text = Color::rgb8(33, 37, 43);
    std::optional<Color> border_color;
    double border_width = 0; // logical pixels
    double radius = 0;       // logical pixels
    friend bool operator==(const ButtonStyle&, const ButtonStyle&) = default;
};

using ButtonStyleFn = std::function<ButtonStyle(const Theme&, WidgetStatus)>;

// The application's default button: primary fill, lighter when hovered,
// darker when pressed, grey when disabled.
ButtonStyle primary_button(const Theme& theme, WidgetStatus status);

// The status of a widget from what Qt knows; pressed and disabled win over
// hovered, hovered over focused.
[[nodiscard]] constexpr WidgetStatus status_of(bool enabled, bool pressed, bool hovered,
                                               bool focused) {
    if (!enabled)
        return WidgetStatus::Disabled;
    if (pressed)
        return WidgetStatus::Pressed;
    if (hovered)
        return WidgetStatus::Hovered;
    if (focused)
        return WidgetStatus::Focused;
    return WidgetStatus::Idle;
}

} // namespace ui
