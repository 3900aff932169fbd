/*
 * Converts the application's styles into the types that the ui runtime and the overlay button
 * take, dropping detail where the flat types hold less. button_look and popup_button_look wrap a
 * style function in a closure that translates the widget's status, calls the function and converts
 * the result. Both closures ignore the theme they are handed and use style::Theme::dark().
 */
#include "gui/app/style_bridge.h"

namespace merovane::app {

ui::ContainerStyle flat_container_style(const style::ContainerStyle& s) {
    ui::ContainerStyle out;
    // A gradient is reduced to its first stop: one running from grey 23 to grey 10 becomes plain
    // grey 23. A gradient without stops leaves the default background.
    if (const auto* solid = std::get_if<style::Rgba>(&s.background))
        out.background = style::to_ui(*solid);
    else if (const auto* g = std::get_if<style::Gradient>(&s.background); g && !g->stops.empty())
        out.background = style::to_ui(g->stops.front().color);
    if (s.border.width > 0) {
        out.border_color = style::to_ui(s.border.color);
        out.border_width = s.border.width;
    }
    out.radius = s.border.radius[0];
    out.shadow = style::to_ui(s.shadow);
    return out;
}

ui::ButtonStyle flat_button_style(const style::ButtonStyle& s) {
    ui::ButtonStyle out;
    if (const auto* solid = std::get_if<style::Rgba>(&s.background))
        out.background = style::to_ui(*solid);
    out.text = style::to_ui(s.text);
    if (s.border.width > 0) {
        out.border_color = style::to_ui(s.border.color);
        out.border_width = s.border.width;
    }
    // One radius stands for all four corners, so {4, 0, 0, 4} becomes 4.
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
    // Focus has no look of its own and shares Active with the idle state.
    case ui::WidgetStatus::Idle:
    case ui::WidgetStatus::Focused:
        break;
    }
    return style::ButtonStatus::Active;
}

ui::ButtonStyleFn
button_look(std::function<style::ButtonStyle(const style::Theme&, style::ButtonStatus)> fn) {
    return [fn = std::move(fn)](const ui::Theme&, ui::WidgetStatus status) {
        return flat_button_style(fn(style::Theme::dark(), to_status(status)));
    };
}

std::function<gui_widget::OverlayButtonStyle(const gui_widget::Theme&,
                                             gui_widget::OverlayButtonStatus)>
popup_button_look(style::ButtonStyle (*fn)(const style::Theme&, std::uint8_t)) {
    return [fn](const gui_widget::Theme&, gui_widget::OverlayButtonStatus status) {
        // These numbers are the popup_state that selector_button_style and
        // outline_popup_button_style test: 0 for opened, 1 for hovered, 2 for the rest.
        const std::uint8_t state = status == gui_widget::OverlayButtonStatus::Opened    ? 0
                                   : status == gui_widget::OverlayButtonStatus::Hovered ? 1
                                                                                        : 2;
        const style::ButtonStyle b = fn(style::Theme::dark(), state);
        gui_widget::OverlayButtonStyle out;
        if (const auto* c = std::get_if<style::Rgba>(&b.background))
            out.background = style::to_ui(*c);
        out.text_color = style::to_ui(b.text);
        out.border.color = style::to_ui(b.border.color);
        out.border.width = b.border.width;
        // Unlike the flat styles, this one keeps each corner's radius.
        out.border.radius = {b.border.radius[0], b.border.radius[1], b.border.radius[2],
                             b.border.radius[3]};
        return out;
    };
}

} // namespace merovane::app
