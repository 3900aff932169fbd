// Styles by status: a style function maps the theme and a widget's status
// (idle, hovered, pressed, disabled, focused) to the widget's look. Views
// pass one to a built-in element; widget cores use the same types.
#pragma once

#include "ui/metrics.h"

#include <functional>
#include <optional>
#include <vector>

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

// Corner radii in logical pixels, in the order top-left, top-right,
// bottom-right, bottom-left.
struct Radii {
    double top_left = 0, top_right = 0, bottom_right = 0, bottom_left = 0;
    [[nodiscard]] static constexpr Radii all(double r) { return {r, r, r, r}; }
    friend bool operator==(const Radii&, const Radii&) = default;
};

struct GradientStop {
    float offset = 0; // 0..1 along the gradient
    Color color;
    friend bool operator==(const GradientStop&, const GradientStop&) = default;
};
// A linear gradient across the box, at `angle_rad` (0: left to right, pi/2:
// top to bottom); at most eight stops are drawn.
struct Gradient {
    float angle_rad = 0;
    std::vector<GradientStop> stops;
    friend bool operator==(const Gradient&, const Gradient&) = default;
};

// A soft shadow behind a box: the box's shape moved by the offset and
// faded out over the blur radius (logical pixels).
struct Shadow {
    Color color = Color::rgb8(0, 0, 0);
    double offset_x = 0;
    double offset_y = 0;
    double blur_radius = 0;
    friend bool operator==(const Shadow&, const Shadow&) = default;
};

// How far a shadow reaches past its box on every side, in logical pixels.
[[nodiscard]] double shadow_reach(const Shadow& shadow);

// A filled, bordered box: the look of containers, and the box part of the
// controls' styles. Snapped to whole pixels. A container's shadow is drawn
// by the container itself in a margin it keeps around its box (inside its
// own rectangle: a layer holding it grows by the margin and places the box
// where it would be without); a press on a pop-up's shadow is a press
// outside the pop-up.
// Only a container's fixed style has a shadow; controls draw none.
struct ContainerStyle {
    std::optional<Color> background{};
    std::optional<Color> border_color{};
    double border_width = 0;
    double radius = 0;
    std::optional<Radii> radii{};       // per corner; overrides `radius`
    std::optional<Gradient> gradient{}; // drawn instead of `background`
    std::optional<Color> text{};        // the colour of texts inside (containers)
    std::optional<Shadow> shadow{};     // containers only
    friend bool operator==(const ContainerStyle&, const ContainerStyle&) = default;
};

struct ButtonStyle {
    std::optional<Color> background;
    Color text = Color::rgb8(33, 37, 43);
    std::optional<Color> border_color;
    double border_width = 0;          // logical pixels
    double radius = 0;                // logical pixels
    std::optional<Radii> radii;       // per corner; overrides `radius`
    std::optional<Gradient> gradient; // drawn instead of `background`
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
