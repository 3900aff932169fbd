/*
 * Works out the default look of widgets from a theme and a status. Each style function fills a
 * struct by value from its arguments and the fixed greys below and keeps nothing between calls, so
 * equal inputs give equal looks. Hover and press are mostly made by passing a base colour through
 * shade. Fields a function leaves alone keep what the style struct starts with.
 */
#include "ui/widget_styles.h"

#include <algorithm>

namespace ui {

// Moves each channel the same share of the way to white (positive) or black (negative) and keeps
// alpha. A channel of 0.2 becomes 0.2 + 0.8 * 0.35 = 0.48 at 0.35, and 0.2 - 0.2 * 0.15 = 0.17 at
// -0.15; amounts past 1 either way stop at pure white or black.
Color shade(Color c, float amount) {
    const float t = std::clamp(amount < 0 ? -amount : amount, 0.0F, 1.0F);
    const float target = amount < 0 ? 0.0F : 1.0F;
    auto mix = [&](float v) { return v + (target - v) * t; };
    return {mix(c.r), mix(c.g), mix(c.b), c.a};
}

namespace {

const Color disabled_fill = Color::rgb8(225, 227, 230);
const Color disabled_text = Color::rgb8(140, 145, 152);
const Color rest_border = Color::rgb8(180, 184, 190);

// The border of a field by status: the primary colour shows where keys go
// and what the pointer is over.
Color field_border(const Theme& theme, WidgetStatus status) {
    switch (status) {
    case WidgetStatus::Focused:
        return theme.primary;
    case WidgetStatus::Hovered:
    case WidgetStatus::Pressed:
        return shade(theme.primary, 0.35F);
    case WidgetStatus::Disabled:
        // The same grey as a disabled field's background, so the border blends into the box.
        return disabled_fill;
    case WidgetStatus::Idle:
        break;
    }
    return rest_border;
}

} // namespace

TextInputStyle default_text_input(const Theme& theme, WidgetStatus status) {
    TextInputStyle s;
    s.box.background = status == WidgetStatus::Disabled ? disabled_fill : theme.background;
    s.box.border_color = field_border(theme, status);
    s.box.border_width = 1;
    s.box.radius = 2;
    s.value = status == WidgetStatus::Disabled ? disabled_text : theme.text;
    s.placeholder = disabled_text;
    s.selection = shade(theme.primary, 0.6F);
    return s;
}

CheckboxStyle default_checkbox(const Theme& theme, WidgetStatus status, bool checked) {
    CheckboxStyle s;
    s.box.border_width = 1;
    s.box.radius = 2;
    const bool disabled = status == WidgetStatus::Disabled;
    Color accent = theme.primary;
    if (status == WidgetStatus::Hovered)
        accent = shade(theme.primary, 0.15F);
    else if (status == WidgetStatus::Pressed)
        accent = shade(theme.primary, -0.15F);
    // Returns before checked is looked at: a disabled box has the same colours either way.
    if (disabled) {
        s.box.background = disabled_fill;
        s.box.border_color = disabled_fill;
        s.check = disabled_text;
        s.text = disabled_text;
        return s;
    }
    s.box.background = checked ? accent : theme.background;
    // The accent counts only when checked; an unchecked box under the pointer gets field_border's
    // lighter 0.35 shade instead.
    s.box.border_color = checked ? accent : field_border(theme, status);
    // Has to come after the border is chosen, since it replaces that colour whether checked or
    // not.
    if (status == WidgetStatus::Focused) {
        s.box.border_color = theme.text;
        s.box.border_width = 2;
    }
    s.check = theme.background;
    s.text = theme.text;
    return s;
}

SliderStyle default_slider(const Theme& theme, WidgetStatus status) {
    SliderStyle s;
    s.rail_empty = rest_border;
    s.handle = theme.background;
    s.handle_border_width = 1;
    switch (status) {
    case WidgetStatus::Idle:
        s.rail_filled = theme.primary;
        s.handle_border = theme.primary;
        break;
    case WidgetStatus::Hovered:
        s.rail_filled = shade(theme.primary, 0.15F);
        s.handle_border = s.rail_filled;
        s.handle_border_width = 2;
        break;
    case WidgetStatus::Pressed:
        s.rail_filled = shade(theme.primary, -0.15F);
        s.handle_border = s.rail_filled;
        s.handle_border_width = 2;
        break;
    case WidgetStatus::Focused:
        s.rail_filled = theme.primary;
        s.handle_border = theme.text;
        s.handle_border_width = 2;
        break;
    case WidgetStatus::Disabled:
        s.rail_filled = disabled_text;
        // Replaces the rail and handle colours set before the switch; the handle's border width
        // stays 1.
        s.rail_empty = disabled_fill;
        s.handle = disabled_fill;
        s.handle_border = disabled_text;
        break;
    }
    return s;
}

TogglerStyle default_toggler(const Theme& theme, WidgetStatus status, bool on) {
    TogglerStyle s;
    s.knob = theme.background;
    s.text = theme.text;
    if (status == WidgetStatus::Disabled) {
        s.track = disabled_fill;
        s.knob = disabled_text;
        s.text = disabled_text;
        return s;
    }
    // Hover and press shade whichever colour is picked here, so they show when off too: the grey's
    // 180 channel goes to 180 + 75 * 0.15, about 191, under the pointer.
    s.track = on ? theme.primary : rest_border;
    if (status == WidgetStatus::Hovered)
        s.track = shade(s.track, 0.15F);
    else if (status == WidgetStatus::Pressed)
        s.track = shade(s.track, -0.15F);
    if (status == WidgetStatus::Focused) {
        s.border_color = theme.text;
        s.border_width = 1;
    }
    return s;
}

ProgressBarStyle default_progress_bar(const Theme& theme, WidgetStatus status) {
    ProgressBarStyle s;
    s.track.background = status == WidgetStatus::Disabled ? disabled_fill : rest_border;
    s.track.radius = 5;
    s.bar = status == WidgetStatus::Disabled ? disabled_text : theme.primary;
    return s;
}

ScrollableStyle default_scrollable(const Theme& theme, WidgetStatus status) {
    ScrollableStyle s;
    switch (status) {
    case WidgetStatus::Hovered:
        // A faint tint of the text colour. The rail is set only while hovered or pressed; in the
        // other statuses it keeps the struct's initial value.
        s.rail = Color{theme.text.r, theme.text.g, theme.text.b, 0.06F};
        s.scroller = shade(theme.text, 0.45F);
        break;
    case WidgetStatus::Pressed:
        s.rail = Color{theme.text.r, theme.text.g, theme.text.b, 0.06F};
        s.scroller = theme.primary;
        break;
    case WidgetStatus::Disabled:
        s.scroller = disabled_fill;
        break;
    case WidgetStatus::Idle:
    case WidgetStatus::Focused:
        s.scroller = shade(theme.text, 0.65F);
        break;
    }
    return s;
}

ContainerStyle bordered_box(const Theme& theme, WidgetStatus status) {
    ContainerStyle s;
    s.background = theme.background;
    s.border_width = 1;
    s.radius = 4;
    // Hover is the one status that changes this box; disabled looks the same as idle.
    s.border_color = status == WidgetStatus::Hovered ? theme.primary : rest_border;
    return s;
}

} // namespace ui
