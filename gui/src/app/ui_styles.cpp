/*
 * Translates the app's own style values into the ui library's, and wraps theme-based style
 * functions so that widgets can call them. Each wrapper maps the widget's status to the app's
 * narrower one, calls the app's function with a theme captured when the wrapper was made, and
 * converts the result field by field. Backgrounds and border radii go through shared helpers, so
 * containers, buttons and text inputs treat them alike. Nothing is cached: the conversion runs
 * again on each call.
 */
#include "gui/app/ui_styles.h"

namespace merovane::app::style {

ui::Color to_ui(Rgba c) {
    return {c.r, c.g, c.b, c.a};
}

namespace {

// At most one of the two is set; both stay empty when the background holds neither a colour nor a
// gradient.
struct Box {
    std::optional<ui::Color> background;
    std::optional<ui::Gradient> gradient;
};
Box box_of(const Background& b) {
    Box out;
    if (const auto* c = std::get_if<Rgba>(&b)) {
        out.background = to_ui(*c);
    } else if (const auto* g = std::get_if<Gradient>(&b)) {
        ui::Gradient ug;
        ug.angle_rad = g->angle_rad;
        for (const GradientStop& s : g->stops)
            ug.stops.push_back({s.offset, to_ui(s.color)});
        out.gradient = std::move(ug);
    }
    return out;
}

ui::Radii radii_of(const Border& b) {
    return {b.radius[0], b.radius[1], b.radius[2], b.radius[3]};
}

} // namespace

ui::ContainerStyle to_ui(const ContainerStyle& s) {
    ui::ContainerStyle out;
    Box box = box_of(s.background);
    out.background = box.background;
    out.gradient = std::move(box.gradient);
    // A border is passed on only when it would show: width 2 with alpha 0 leaves colour and width
    // at the ui style's defaults. The radii are copied regardless, because they also shape a box
    // without a border.
    if (s.border.width > 0 && s.border.color.a > 0) {
        out.border_color = to_ui(s.border.color);
        out.border_width = s.border.width;
    }
    out.radii = radii_of(s.border);
    if (s.text)
        out.text = to_ui(*s.text);
    out.shadow = to_ui(s.shadow);
    return out;
}

std::optional<ui::Shadow> to_ui(const Shadow& s) {
    // Blur decides whether there is a shadow at all: an offset of 4 with blur 0 still gives none.
    if (s.blur <= 0 || s.color.a <= 0)
        return std::nullopt;
    return ui::Shadow{to_ui(s.color), s.dx, s.dy, s.blur};
}

ui::ButtonStyle to_ui(const ButtonStyle& s) {
    ui::ButtonStyle out;
    Box box = box_of(s.background);
    out.background = box.background;
    out.gradient = std::move(box.gradient);
    out.text = to_ui(s.text);
    if (s.border.width > 0 && s.border.color.a > 0) {
        out.border_color = to_ui(s.border.color);
        out.border_width = s.border.width;
    }
    out.radii = radii_of(s.border);
    return out;
}

ButtonStatus button_status(ui::WidgetStatus status) {
    switch (status) {
    case ui::WidgetStatus::Hovered:
        return ButtonStatus::Hovered;
    case ui::WidgetStatus::Pressed:
        return ButtonStatus::Pressed;
    case ui::WidgetStatus::Disabled:
        return ButtonStatus::Disabled;
    // Buttons have no focused look, so keyboard focus draws the same as idle.
    case ui::WidgetStatus::Idle:
    case ui::WidgetStatus::Focused:
        break;
    }
    return ButtonStatus::Active;
}

ui::ButtonStyleFn ui_button_style(std::function<ButtonStyle(const Theme&, ButtonStatus)> fn,
                                  Theme theme) {
    // The theme is held by value and the widget's own ui::Theme is ignored, so a theme change
    // shows only once a new wrapper is built. An empty fn would throw std::bad_function_call when
    // called here, not when wrapped.
    return [fn = std::move(fn), theme](const ui::Theme&, ui::WidgetStatus status) {
        return to_ui(fn(theme, button_status(status)));
    };
}

ui::ContainerStyleFn ui_container_style(std::function<ContainerStyle(const Theme&)> fn,
                                        Theme theme) {
    return [fn = std::move(fn), theme](const ui::Theme&, ui::WidgetStatus) {
        return to_ui(fn(theme));
    };
}

ui::TextInputStyleFn
ui_text_input_style(std::function<TextInputStyle(const Theme&, FieldStatus)> fn, Theme theme) {
    return [fn = std::move(fn), theme](const ui::Theme&, ui::WidgetStatus status) {
        // Idle stays Active, while a pressed field already takes the focused look.
        FieldStatus field = FieldStatus::Active;
        if (status == ui::WidgetStatus::Hovered)
            field = FieldStatus::Hovered;
        else if (status == ui::WidgetStatus::Focused || status == ui::WidgetStatus::Pressed)
            field = FieldStatus::Focused;
        else if (status == ui::WidgetStatus::Disabled)
            field = FieldStatus::Disabled;
        const TextInputStyle s = fn(theme, field);
        ui::TextInputStyle out;
        Box box = box_of(s.background);
        out.box.background = box.background;
        out.box.gradient = std::move(box.gradient);
        if (s.border.width > 0 && s.border.color.a > 0) {
            out.box.border_color = to_ui(s.border.color);
            out.box.border_width = s.border.width;
        }
        out.box.radii = radii_of(s.border);
        out.value = to_ui(s.value);
        out.placeholder = to_ui(s.placeholder);
        out.selection = to_ui(s.selection);
        return out;
    };
}

ui::SliderStyleFn ui_slider_style(std::function<SliderStyle(const Theme&, SliderStatus)> fn,
                                  Theme theme) {
    return [fn = std::move(fn), theme](const ui::Theme&, ui::WidgetStatus status) {
        // Focused and Disabled both fall through to Active, so a disabled slider looks like an
        // idle one.
        SliderStatus slider = SliderStatus::Active;
        if (status == ui::WidgetStatus::Hovered)
            slider = SliderStatus::Hovered;
        else if (status == ui::WidgetStatus::Pressed)
            slider = SliderStatus::Dragged;
        const SliderStyle s = fn(theme, slider);
        ui::SliderStyle out;
        out.rail_filled = to_ui(s.rail_before);
        out.rail_empty = to_ui(s.rail_after);
        out.rail_width = s.rail_width;
        out.handle = to_ui(s.handle);
        // Same rule as for box borders: zero width or zero alpha leaves the handle's border at its
        // defaults.
        if (s.handle_border_width > 0 && s.handle_border.a > 0) {
            out.handle_border = to_ui(s.handle_border);
            out.handle_border_width = s.handle_border_width;
        }
        out.handle_bar_width = s.handle_width;
        out.handle_bar_radius = s.handle_radius;
        return out;
    };
}

} // namespace merovane::app::style
