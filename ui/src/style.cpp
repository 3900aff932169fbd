/*
 * Works out how far a shadow paints beyond its box, and a primary button's look for each widget
 * status.
 */
#include "ui/style.h"

#include <algorithm>
#include <cmath>

namespace ui {

namespace {
// Channels are clamped and alpha is kept: 0.95 brightened by 1.12 gives 1, not 1.064.
Color scaled(Color c, float f) {
    auto ch = [f](float v) { return std::clamp(v * f, 0.0F, 1.0F); };
    return {ch(c.r), ch(c.g), ch(c.b), c.a};
}
} // namespace

double shadow_reach(const Shadow& shadow) {
    // One bound that holds for all four sides, with a negative blur counted as none: blur 8 with
    // offsets 0 and -3 gives 11.
    return std::max(0.0, shadow.blur_radius) +
           std::max(std::abs(shadow.offset_x), std::abs(shadow.offset_y));
}

ButtonStyle primary_button(const Theme& theme, WidgetStatus status) {
    ButtonStyle s;
    s.radius = 4;
    s.text = Color::rgb8(255, 255, 255);
    switch (status) {
    case WidgetStatus::Idle:
    case WidgetStatus::Focused:
        s.background = theme.primary;
        break;
    case WidgetStatus::Hovered:
        s.background = scaled(theme.primary, 1.12F);
        break;
    case WidgetStatus::Pressed:
        s.background = scaled(theme.primary, 0.85F);
        break;
    case WidgetStatus::Disabled:
        s.background = Color::rgb8(200, 203, 208);
        s.text = Color::rgb8(120, 124, 130);
        break;
    }
    if (status == WidgetStatus::Focused) {
        s.border_color = theme.text;
        s.border_width = 1;
    }
    return s;
}

} // namespace ui
