#include "gui/app/ui_styles.h"

namespace merovane::app::style {

ui::Color to_ui(Rgba c) {
    return {c.r, c.g, c.b, c.a};
}

namespace {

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
    if (s.border.width > 0 && s.border.color.a > 0) {
        out.border_color = to_ui(s.border.color);
        out.border_width = s.border.width;
    }
    out.radii = radii_of(s.border);
    if (s.text)
        out.text = to_ui(*s.text);
    return out;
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
    case ui::WidgetStatus::Idle:
    case ui::WidgetStatus::Focused:
        break;
    }
    return ButtonStatus::Active;
}

ui::ButtonStyleFn ui_button_style(std::function<ButtonStyle(const Theme&, ButtonStatus)> fn,
                                  Theme theme) {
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

} // namespace merovane::app::style
