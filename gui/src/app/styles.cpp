/*
 * Defines the application's look as functions without side effects: a style function takes a
 * Theme, often with a status, selection or popup state, and returns a new style value.
 * Theme::dark() supplies the palette, though many functions also use fixed colours. Fields that a
 * function does not set keep the defaults of their style type. lighten_oklch does its colour
 * arithmetic in linear light, using the two transfer functions near the top to get there and back.
 */
#include "gui/app/styles.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>

namespace merovane::app::style {
namespace {

Rgba white(float a) {
    return {1, 1, 1, a};
}

Border radius_all(float r, Rgba color = {0, 0, 0, 0}, float width = 0) {
    return {color, width, {r, r, r, r}};
}

// Undoes the sRGB transfer curve, which is a straight line near black and a power curve above it.
// For c = 0.5 the power branch gives about 0.214.
float to_linear(float c) {
    return c <= 0.04045F ? c / 12.92F : std::pow((c + 0.055F) / 1.055F, 2.4F);
}
float to_srgb(float c) {
    // Lightening can push a channel outside the range sRGB can show, so it is cut to 0 to 1 before
    // encoding.
    c = std::clamp(c, 0.0F, 1.0F);
    return c <= 0.0031308F ? c * 12.92F : 1.055F * std::pow(c, 1.0F / 2.4F) - 0.055F;
}

} // namespace

Theme Theme::dark() {
    Theme t;
    t.text = Rgba::rgb8(255, 255, 255);
    t.danger = Rgba::rgb8(195, 66, 63);
    t.text_on_background = Rgba::rgb8(255, 255, 255);
    t.text_on_weak_background = Rgba::rgb8(220, 220, 220);
    t.background_strong = Rgba::rgb8(80, 80, 80);
    t.primary = Rgba::rgb8(94, 124, 226);
    t.text_on_primary = Rgba::rgb8(255, 255, 255);
    t.primary_weak = Rgba::rgb8(60, 80, 150);
    t.primary_strong = Rgba::rgb8(130, 160, 255);
    t.secondary = Rgba::rgb8(130, 130, 130);
    return t;
}

TextStyle muted_text_style(const Theme& theme) {
    return {theme.text.with_alpha_scaled(0.7F)};
}
TextStyle danger_text_style(const Theme& theme) {
    return {theme.danger};
}

ContainerStyle dialog_backdrop_style(const Theme&) {
    ContainerStyle s;
    s.background = Rgba{0, 0, 0, 0.4F};
    s.border = radius_all(5);
    return s;
}
ContainerStyle tooltip_panel_style(const Theme&) {
    ContainerStyle s;
    s.background = Rgba::rgb8(52, 52, 52);
    s.border = radius_all(4, white(1), 1);
    return s;
}
ContainerStyle popup_panel_style(const Theme&) {
    ContainerStyle s;
    s.background = Rgba::rgb8(40, 40, 40);
    s.border = radius_all(5, Rgba::rgb8(102, 102, 102), 1);
    s.shadow = Shadow{{0, 0, 0, 1}, 0, 0, 16};
    return s;
}
ContainerStyle inset_box_style(const Theme& theme) {
    ContainerStyle s;
    s.background = Rgba{0, 0, 0, 0.25F};
    s.border = radius_all(4);
    s.text = theme.text_on_primary;
    return s;
}
ContainerStyle main_background_style(const Theme&) {
    ContainerStyle s;
    s.background = Rgba::rgb8(18, 18, 18);
    return s;
}
ContainerStyle welcome_panel_style(const Theme& theme) {
    ContainerStyle s;
    s.background = Gradient{2.7925F, {{0, Rgba::rgb8(23, 23, 23)}, {1, Rgba::rgb8(10, 10, 10)}}};
    s.border = radius_all(16, theme.text_on_background, 1);
    return s;
}

ButtonStyle list_item_button_style(const Theme& theme, ButtonStatus status) {
    ButtonStyle s;
    if (status == ButtonStatus::Hovered)
        s.background = white(0.2F);
    s.text = theme.text_on_background;
    return s;
}
ButtonStyle outline_button_style(const Theme& theme, ButtonStatus status) {
    // Built on the list item look, so a change to its hover fill or text colour also changes
    // outlined buttons.
    ButtonStyle s = list_item_button_style(theme, status);
    s.border = radius_all(5, Rgba::rgb8(102, 102, 102), 1);
    return s;
}
ButtonStyle confirm_button_style(const Theme&, ButtonStatus status) {
    ButtonStyle s;
    switch (status) {
    // Pressing looks the same as resting; only hovering changes the green, and disabling halves
    // the alpha of fill and text.
    case ButtonStatus::Active:
    case ButtonStatus::Pressed:
        s.background = Rgba::rgb8(49, 158, 112);
        s.text = white(1);
        break;
    case ButtonStatus::Hovered:
        s.background = Rgba::rgb8(47, 173, 120);
        s.text = white(1);
        break;
    case ButtonStatus::Disabled:
        s.background = Rgba::rgb8(49, 158, 112, 0.5F);
        s.text = white(0.5F);
        break;
    }
    s.border = radius_all(2);
    return s;
}

namespace {
ButtonStyle tab_style(const Theme& theme, ButtonStatus status, bool selected,
                      std::array<float, 4> radius) {
    ButtonStyle s;
    // Selection wins over hover.
    const float alpha = selected ? 0.05F : status == ButtonStatus::Hovered ? 0.075F : 0.0F;
    // A tab that is neither selected nor hovered gets white at alpha 0. That is still a solid
    // colour to flat_button_style, which therefore sets a transparent background instead of
    // leaving the default.
    s.background = white(alpha);
    s.text = theme.text_on_primary;
    s.border = Border{{0, 0, 0, 0}, 0, radius};
    return s;
}
} // namespace

ButtonStyle device_tab_style(const Theme& theme, ButtonStatus status, bool selected) {
    return tab_style(theme, status, selected, {4, 4, 0, 0});
}
ButtonStyle telemetry_tab_style(const Theme& theme, ButtonStatus status, bool selected) {
    return tab_style(theme, status, selected, {4, 0, 0, 4});
}
ButtonStyle mute_button_style(const Theme& theme, bool muted) {
    ButtonStyle s;
    s.text = theme.text_on_background.with_alpha_scaled(muted ? 0.6F : 0.95F);
    return s;
}
ButtonStyle selector_button_style(const Theme& theme, std::uint8_t popup_state) {
    ButtonStyle s;
    s.text = theme.text_on_primary;
    // An open popup gets a lightened fill and full-strength text, state 1 keeps full text without
    // a fill, and any other value fades the text to 60% of its alpha.
    if (popup_state == 0)
        s.background = lighten_oklch(theme.primary, 0.3F);
    else if (popup_state != 1)
        s.text = s.text.with_alpha_scaled(0.6F);
    return s;
}
TextInputStyle read_only_field_style(const Theme& theme, FieldStatus status) {
    TextInputStyle s;
    s.background = white(0.15F);
    // Only the edge colour depends on the status; the other colours are the same in each.
    Rgba edge = theme.background_strong;
    if (status == FieldStatus::Hovered)
        edge = theme.text_on_background;
    else if (status == FieldStatus::Focused || status == FieldStatus::Disabled)
        edge = theme.primary_strong;
    s.border = radius_all(2, edge, 1);
    s.icon = theme.text_on_weak_background;
    s.placeholder = theme.secondary;
    s.value = theme.text_on_background;
    s.selection = theme.primary_weak;
    return s;
}

SliderStyle volume_slider_style(const Theme& theme, SliderStatus status) {
    SliderStyle s;
    s.rail_before = status == SliderStatus::Hovered   ? theme.primary_strong
                    : status == SliderStatus::Dragged ? theme.primary_weak
                                                      : theme.primary;
    s.rail_after = theme.background_strong;
    s.handle = white(0.85F);
    return s;
}

ButtonStyle outline_popup_button_style(const Theme& theme, std::uint8_t popup_state) {
    ButtonStyle s;
    s.text = theme.text_on_primary;
    if (popup_state == 0)
        s.background = white(0.5F);
    // The edge follows the text colour, at full strength for states 0 and 1 and at 70% of its
    // alpha otherwise.
    const Rgba edge =
        popup_state == 0 || popup_state == 1 ? s.text : s.text.with_alpha_scaled(0.7F);
    s.border = radius_all(2, edge, 1);
    return s;
}

// Raises a colour's Oklab lightness by amount and strengthens its chroma along with it, keeping
// the hue until the final clamp to sRGB. Alpha passes through unchanged.
Rgba lighten_oklch(Rgba c, float amount) {
    const float r = to_linear(c.r), g = to_linear(c.g), b = to_linear(c.b);
    // Cube roots of the three cone responses, from which Oklab builds its axes. The weights in
    // each row add up to 1, so a grey gives l = m = s, and A and B come out at practically zero:
    // greys stay grey whatever k is.
    const float l = std::cbrt(0.4122214708F * r + 0.5363325363F * g + 0.0514459929F * b);
    const float m = std::cbrt(0.2119034982F * r + 0.6806995451F * g + 0.1073969566F * b);
    const float s = std::cbrt(0.0883024619F * r + 0.2817188376F * g + 0.6299787005F * b);
    const float L = 0.2104542553F * l + 0.7936177850F * m - 0.0040720468F * s;
    float A = 1.9779984951F * l - 2.4285922050F * m + 0.4505937099F * s;
    float B = 0.0259040371F * l + 0.7827717662F * m - 0.8086757660F * s;
    // Scaling A and B by the same factor changes chroma but not hue. Dark colours gain most: L =
    // 0.6 gives k = 2, while L = 0 gives 1 + 0.6 / 0.05 = 13. The floor of 0.05 sets that upper
    // limit and prevents a division by zero.
    const float k = 1.0F + 0.6F / std::max(L, 0.05F);
    A *= k;
    B *= k;
    // Lightness stops at white: 0.8 + 0.3 becomes 1.0, not 1.1. There is no matching lower limit
    // for a negative amount.
    const float L2 = std::min(L + amount, 1.0F);
    // Reverses the earlier steps, cubing where they took cube roots. The exponent is a whole
    // number, so a negative base is still valid for pow.
    const float l2 = std::pow(L2 + 0.3963377774F * A + 0.2158037573F * B, 3.0F);
    const float m2 = std::pow(L2 - 0.1055613458F * A - 0.0638541728F * B, 3.0F);
    const float s2 = std::pow(L2 - 0.0894841775F * A - 1.2914855480F * B, 3.0F);
    return {to_srgb(4.0767416621F * l2 - 3.3077115913F * m2 + 0.2309699292F * s2),
            to_srgb(-1.2684380046F * l2 + 2.6097574011F * m2 - 0.3413193965F * s2),
            to_srgb(-0.0041960863F * l2 - 0.7034186147F * m2 + 1.7076147010F * s2), c.a};
}

std::function<ContainerStyle(const Theme&)> fixed_container_style(ContainerStyle fixed) {
    // The closure owns the style and returns a copy on each call, whatever theme it is given.
    return [fixed = std::move(fixed)](const Theme&) { return fixed; };
}

std::string version_text(std::uint32_t major, std::uint32_t minor, std::uint32_t patch) {
    return fmt::format("{}.{}.{}", major, minor, patch);
}

} // namespace merovane::app::style
