#include "gui/app/style_bridge.h"

namespace merovane::app {

ui::Color to_ui(const style::Rgba& c) {
    return {c.r, c.g, c.b, c.a};
}

ui::ContainerStyle to_ui(const style::ContainerStyle& s) {
    ui::ContainerStyle out;
    if (const auto* solid = std::get_if<style::Rgba>(&s.background))
        out.background = to_ui(*solid);
    else if (const auto* g = std::get_if<style::Gradient>(&s.background); g && !g->stops.empty())
        out.background = to_ui(g->stops.front().color);
    if (s.border.width > 0) {
        out.border_color = to_ui(s.border.color);
        out.border_width = s.border.width;
    }
    out.radius = s.border.radius[0];
    return out;
}

ui::ButtonStyle to_ui(const style::ButtonStyle& s) {
    ui::ButtonStyle out;
    if (const auto* solid = std::get_if<style::Rgba>(&s.background))
        out.background = to_ui(*solid);
    out.text = to_ui(s.text);
    if (s.border.width > 0) {
        out.border_color = to_ui(s.border.color);
        out.border_width = s.border.width;
    }
    out.radius = s.border.radius[0];
    return out;
}

style::ButtonStatus to_status(ui::WidgetStatus status) {
    switch (status) {
    case ui::WidgetStatus::Hovered:
        return style::ButtonStatus::Hovered;
    case ui::WidgetStatus::Pressed:
        return style::ButtonStatus::Pressed;
    case ui::WidgetStatus::Disabled:
        return style::ButtonStatus::Disabled;
    case ui::WidgetStatus::Idle:
    case ui::WidgetStatus::Focused:
        break;
    }
    return style::ButtonStatus::Active;
}

ui::ButtonStyleFn
button_look(std::function<style::ButtonStyle(const style::Theme&, style::ButtonStatus)> fn) {
    return [fn = std::move(fn)](const ui::Theme&, ui::WidgetStatus status) {
        return to_ui(fn(style::Theme::dark(), to_status(status)));
    };
}

} // namespace merovane::app
