/*
 * Builds the colours and styles that dialogs are drawn with. Most colours come from the built-in
 * dark palette, converted by to_ui and sometimes faded by scaled_alpha. The close and confirm
 * buttons ignore the theme they are given, while the danger, plain and scrollbar styles start from
 * it. confirm_look_style ties the button styles together by choosing one for a dialog's kind of
 * confirmation.
 */
#include "gui/dialogs/dialog_look.h"

#include "gui_widget/style.h"

#include <limits>

namespace merovane::screen::modal {
namespace {

ui::Color to_ui(const gui_widget::Color& c) {
    return {c.r, c.g, c.b, c.a};
}

const gui_widget::ExtendedPalette& palette() {
    return gui_widget::Theme::dark().extended();
}

// Multiplies the existing alpha instead of replacing it: 0.5 at a factor of 0.5 gives 0.25. The
// colour is a copy, so the caller's own is unchanged.
ui::Color scaled_alpha(ui::Color c, float k) {
    c.a *= k;
    return c;
}

} // namespace

ui::ContainerStyle frame_style() {
    ui::ContainerStyle s;
    s.background = to_ui(palette().shade(gui_widget::Shade::S10).color);
    s.border_width = 0;
    s.radius = frame_radius;
    return s;
}

ui::Color dialog_text_color() {
    return to_ui(gui_widget::Theme::dark().base().text);
}

ui::Color secondary_text_color() {
    return scaled_alpha(dialog_text_color(), 0.7F);
}

// Alpha is forced to 1, so the rule stays opaque even if the palette's text colour is translucent.
ui::Color rule_color() {
    auto c = to_ui(palette().shade(gui_widget::Shade::S0).text);
    c.a = 1.0F;
    return c;
}

ui::ContainerStyle rule_style() {
    ui::ContainerStyle s;
    s.background = rule_color();
    return s;
}

ui::ContainerStyle state_dot_style(bool on) {
    ui::ContainerStyle s;
    s.background = on ? state_on_color : state_off_color;
    // A radius larger than any dot's side asks for full rounding whatever size the dot is given.
    s.radius = std::numeric_limits<float>::max();
    return s;
}

// Starts from the default look and overrides only what differs. The resting scroller keeps its
// default colour; a pressed one takes the strongest shade, and one over the bar a slight deviation
// from it.
ui::ScrollableStyle slim_scroll_style(const ui::Theme& theme, ui::WidgetStatus status) {
    ui::ScrollableStyle s = ui::default_scrollable(theme, status);
    s.width = slim_scroll_width;
    s.scroller_inset = 0;
    const gui_widget::Color strongest = palette().shade(gui_widget::Shade::S20).color;
    s.scroller_over_bar = to_ui(gui_widget::deviate(strongest, 0.05F));
    if (status == ui::WidgetStatus::Pressed)
        s.scroller = to_ui(strongest);
    return s;
}

ui::ContainerStyle dim_layer_style() {
    ui::ContainerStyle s;
    s.background = ui::Color{0.0F, 0.0F, 0.0F, 0.4F};
    s.radius = 5;
    return s;
}

ui::Color state_label_color() {
    return scaled_alpha(dialog_text_color(), 0.7F);
}

// Only the text is styled. Hovering fades it to 0.8 of its alpha and disabling to 0.5; a pressed
// button looks the same as a resting one.
ui::ButtonStyle close_button_style(const ui::Theme&, ui::WidgetStatus status) {
    ui::ButtonStyle s;
    s.text = to_ui(palette().shade(gui_widget::Shade::S0).text);
    if (status == ui::WidgetStatus::Hovered)
        s.text = scaled_alpha(s.text, 0.8F);
    else if (status == ui::WidgetStatus::Disabled)
        s.text = scaled_alpha(s.text, 0.5F);
    return s;
}

ui::ButtonStyle confirm_button_style(const ui::Theme&, ui::WidgetStatus status) {
    ui::ButtonStyle s;
    s.radius = 2;
    s.text = ui::Color::rgb8(255, 255, 255);
    s.background = status == ui::WidgetStatus::Hovered ? confirm_hover_color : state_on_color;
    // Replaces the background chosen above, so a disabled button shows the faded resting colour.
    if (status == ui::WidgetStatus::Disabled) {
        s.background = scaled_alpha(state_on_color, 0.5F);
        s.text = scaled_alpha(s.text, 0.5F);
    }
    return s;
}

// Puts the danger colour in the primary slot of a copied theme, so the button follows the primary
// button's shape and states in another colour.
ui::ButtonStyle danger_button_style(const ui::Theme& theme, ui::WidgetStatus status) {
    ui::Theme danger = theme;
    danger.primary = theme.danger;
    return ui::primary_button(danger, status);
}

ui::ButtonStyle plain_button_style(const ui::Theme& theme, ui::WidgetStatus status) {
    return ui::primary_button(theme, status);
}

ui::ButtonStyleFn confirm_look_style(ConfirmLook look) {
    switch (look) {
    case ConfirmLook::ChangesUnit:
        return confirm_button_style;
    case ConfirmLook::Destructive:
        return danger_button_style;
    case ConfirmLook::Plain:
        // Leaves the switch for the plain style, which also serves any value not listed.
        break;
    }
    return plain_button_style;
}

} // namespace merovane::screen::modal
