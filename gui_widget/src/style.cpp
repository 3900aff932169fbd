/*
 * Does the colour arithmetic of the widgets and derives their default looks from it. A Theme turns
 * a few base colours into a palette of shades, each paired with a text colour that can be read on
 * it, and the default style functions choose from that palette by status. Perceptual steps go from
 * sRGB through linear light and Oklab to OkLch and back, with rounding to 8 bits at the end. The
 * dark and light themes are built on first use and shared.
 */
#include "gui_widget/style.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace gui_widget {
namespace {

// The sRGB transfer curve, mirrored for negative input: pow of a negative base would give NaN, so
// the curve is taken of the magnitude and the sign put back.
double linearise(double v) {
    const double m = std::fabs(v);
    if (m <= 0.04045)
        return v / 12.92;
    return std::copysign(std::pow((m + 0.055) / 1.055, 2.4), v);
}

// Reverses linearise. Values above 1 pass through unclamped; round_component cuts them later.
double encode(double v) {
    const double m = std::fabs(v);
    if (m <= 0.0031308)
        return 12.92 * v;
    return std::copysign(1.055 * std::pow(m, 1.0 / 2.4) - 0.055, v);
}

// Oklab coordinates: l is lightness, while a and b are the rectangular form of the chroma and hue
// in OkLch.
struct Lab {
    double l, a, b;
};

// The published Oklab definition: linear sRGB to LMS, cube roots, to Lab.
Lab linear_to_oklab(double r, double g, double b) {
    const double l = std::cbrt(0.4122214708 * r + 0.5363325363 * g + 0.0514459929 * b);
    const double m = std::cbrt(0.2119034982 * r + 0.6806995451 * g + 0.1073969566 * b);
    const double s = std::cbrt(0.0883024619 * r + 0.2817188376 * g + 0.6299787005 * b);
    return {0.2104542553 * l + 0.7936177850 * m - 0.0040720468 * s,
            1.9779984951 * l - 2.4285922050 * m + 0.4505937099 * s,
            0.0259040371 * l + 0.7827717662 * m - 0.8086757660 * s};
}

// Cubing undoes the cube roots of linear_to_oklab. Colours that sRGB can't show come out below 0
// or above 1.
std::array<double, 3> oklab_to_linear(const Lab& lab) {
    const double l_ = lab.l + 0.3963377774 * lab.a + 0.2158037573 * lab.b;
    const double m_ = lab.l - 0.1055613458 * lab.a - 0.0638541728 * lab.b;
    const double s_ = lab.l - 0.0894841775 * lab.a - 1.2914855480 * lab.b;
    const double l = l_ * l_ * l_;
    const double m = m_ * m_ * m_;
    const double s = s_ * s_ * s_;
    return {4.0767416621 * l - 3.3077115913 * m + 0.2309699292 * s,
            -1.2684380046 * l + 2.6097574011 * m - 0.3413193965 * s,
            -0.0041960863 * l - 0.7034186147 * m + 1.7076147010 * s};
}

float round_component(float v) {
    // clamp would let NaN through, since every comparison with it is false.
    if (std::isnan(v))
        return 0.0F;
    // Adding a half before truncating rounds to the nearest step: 0.5 gives 128.0 and so 128/255.
    // The clamp also cuts components outside the sRGB range.
    const float scaled = std::clamp(v * 255.0F + 0.5F, 0.0F, 255.0F);
    return std::trunc(scaled) / 255.0F;
}

// Hue difference along the shorter arc: d rounded to the nearest integer
// with halves toward zero, so +180 stays +180 and -180 stays -180.
float hue_difference(float from, float to) {
    const float raw = to - from;
    // From 350 to 10 the raw difference is -340 and d is about -0.94, which rounds to -1 turn, so
    // the result is +20 and not a long way back.
    const float d = raw / 360.0F;
    const float turns = std::copysign(std::ceil(std::fabs(d) - 0.5F), d);
    return raw - 360.0F * turns;
}

// Lightness and chroma are weighted by alpha before blending, so a transparent end lends little of
// its colour. Hue is an angle and isn't weighted; the caller passes its difference dh so that a
// whole gradient uses one direction.
OkLch interp_with(const OkLch& a, const OkLch& b, float t, float dh) {
    const float la = a.l * a.alpha;
    const float ca = a.c * a.alpha;
    const float lb = b.l * b.alpha;
    const float cb = b.c * b.alpha;
    const float alpha = a.alpha + t * (b.alpha - a.alpha);
    const float l = la + t * (lb - la);
    const float c = ca + t * (cb - ca);
    // With alpha 0 the weighted values are divided by 1 instead, which avoids 0/0.
    const float divisor = alpha == 0.0F ? 1.0F : alpha;
    return {l / divisor, c / divisor, a.h + t * dh, alpha};
}

// Luminance as WCAG defines it, on linear components. Alpha plays no part.
double relative_luminance(const Color& c) {
    return 0.2126 * linearise(c.r) + 0.7152 * linearise(c.g) + 0.0722 * linearise(c.b);
}

// The WCAG contrast ratio, from 1 for equal colours to 21 for black on white (1.05 / 0.05). The
// order of the arguments doesn't matter.
double contrast(const Color& a, const Color& b) {
    const double la = relative_luminance(a);
    const double lb = relative_luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

PaletteSlot slot(const Color& color, const Color& text) {
    return {color, readable_text(color, text)};
}

} // namespace

OkLch to_oklch(const Color& color) {
    const Lab lab = linear_to_oklab(linearise(color.r), linearise(color.g), linearise(color.b));
    const double c = std::hypot(lab.a, lab.b);
    // atan2 gives -180 to 180 degrees, which the next step moves into 0 to 360.
    double h = std::atan2(lab.b, lab.a) * 180.0 / std::numbers::pi;
    if (h < 0)
        h += 360.0;
    // A tiny negative angle plus 360 can round to exactly 360, which has to become 0.
    if (h >= 360.0)
        h -= 360.0;
    return {static_cast<float>(lab.l), static_cast<float>(c), static_cast<float>(h), color.a};
}

// The result may lie outside 0 to 1, so callers that need a displayable colour round it with
// round_to_8bit.
Color from_oklch(const OkLch& color) {
    const double rad = static_cast<double>(color.h) * std::numbers::pi / 180.0;
    const double c = color.c;
    const auto lin = oklab_to_linear({color.l, c * std::cos(rad), c * std::sin(rad)});
    return {static_cast<float>(encode(lin[0])), static_cast<float>(encode(lin[1])),
            static_cast<float>(encode(lin[2])), color.alpha};
}

Color round_to_8bit(const Color& color) {
    return {round_component(color.r), round_component(color.g), round_component(color.b),
            round_component(color.a)};
}

OkLch interp(const OkLch& a, const OkLch& b, float t) {
    return interp_with(a, b, t, hue_difference(a.h, b.h));
}

Gradient mix_oklch(float t0, const OkLch& a, const OkLch& b) {
    const float dh = hue_difference(a.h, b.h);
    Gradient stops;
    for (std::size_t k = 0; k < stops.size(); ++k) {
        // Stop 7 lands exactly on t = 1, and its offset on 1. With t0 = 0.5 the stops run from
        // offset 0.5 to 1.
        const float t = static_cast<float>(k) / 7.0F;
        stops[k].offset = t0 + (1.0F - t0) * t;
        stops[k].color = round_to_8bit(from_oklch(interp_with(a, b, t, dh)));
    }
    return stops;
}

// Moves a colour away from its own end of the lightness scale: dark ones get lighter and light
// ones darker, so one amount works for both kinds of theme.
Color deviate(const Color& color, float amount) {
    OkLch lch = to_oklch(color);
    if (lch.l < 0.6F)
        lch.l = std::min(1.0F, lch.l + amount);
    else
        lch.l = std::max(0.0F, lch.l - amount);
    // A larger step also greys the colour a little: an amount of 0.20 keeps 90% of the chroma.
    lch.c *= std::max(0.0F, 1.0F - amount / 2.0F);
    Color out = round_to_8bit(from_oklch(lch));
    // Rounding touched alpha too, so the exact input value is put back.
    out.a = color.a;
    return out;
}

// Blends the encoded sRGB components directly, without the OkLch path that interp takes. Factor 0
// gives a, factor 1 gives b.
Color mix(const Color& a, const Color& b, float factor) {
    auto lerp = [factor](float x, float y) { return x + (y - x) * factor; };
    return {lerp(a.r, b.r), lerp(a.g, b.g), lerp(a.b, b.b), lerp(a.a, b.a)};
}

Color readable_text(const Color& background, const Color& preferred) {
    // 4.5 is the WCAG AA minimum for normal text. Below it the preferred colour gives way to white
    // or black, whichever contrasts more; a tie goes to white.
    if (contrast(background, preferred) >= 4.5)
        return preferred;
    const Color white{1, 1, 1, 1};
    const Color black{0, 0, 0, 1};
    return contrast(background, white) >= contrast(background, black) ? white : black;
}

Theme::Theme(const BaseColors& base) : base_(base) {
    ExtendedPalette& p = palette_;
    p.is_dark = to_oklch(base.background).l < 0.6F;
    for (std::size_t i = 0; i < shade_amounts.size(); ++i) {
        // The first shade is the background exactly as given, spared the conversion to OkLch and
        // the 8-bit rounding.
        const Color shade = i == 0 ? base.background : deviate(base.background, shade_amounts[i]);
        p.background[i] = slot(shade, base.text);
    }
    p.primary = slot(base.primary, base.text);
    // Lies 40% of the way from the primary colour to the background.
    p.primary_weak = slot(round_to_8bit(mix(base.primary, base.background, 0.4F)), base.text);
    p.primary_strong = slot(deviate(base.primary, 0.10F), base.text);
    p.success = slot(base.success, base.text);
    p.danger = slot(base.danger, base.text);
}

const Theme& Theme::dark() {
    static const Theme theme(BaseColors{
        Color::rgb8(32, 34, 37),
        Color::rgb8(230, 231, 235),
        Color::rgb8(88, 101, 242),
        Color::rgb8(18, 128, 92),
        Color::rgb8(195, 66, 63),
    });
    return theme;
}

const Theme& Theme::light() {
    static const Theme theme(BaseColors{
        Color::rgb8(255, 255, 255),
        Color::rgb8(20, 20, 24),
        Color::rgb8(88, 101, 242),
        Color::rgb8(18, 128, 92),
        Color::rgb8(195, 66, 63),
    });
    return theme;
}

TextInputStyle text_input_default_style(const Theme& theme, TextInputStatus status) {
    const ExtendedPalette& p = theme.extended();
    const PaletteSlot& base = p.shade(Shade::S0);
    const PaletteSlot& weak = p.shade(Shade::S10);
    const PaletteSlot& strongest = p.shade(Shade::S20);
    // The values are matched to the style's members by position, so this list must follow the
    // order of their declaration.
    TextInputStyle style{
        base.color, Border{strongest.color, 1.0F, Radii::all(2.0F)},
        weak.text,  strongest.color,
        base.text,  p.primary_weak.color,
    };
    switch (status.kind) {
    case TextInputStatus::Kind::Active:
        break;
    case TextInputStatus::Kind::Hovered:
        style.border.color = base.text;
        break;
    case TextInputStatus::Kind::Focused:
        style.border.color = p.primary_strong.color;
        break;
    case TextInputStatus::Kind::Disabled:
        style.background = weak.color;
        style.value = strongest.color;
        break;
    }
    return style;
}

SpinBoxStyle spin_box_default_style(const Theme& theme, SpinBoxStatus status,
                                    std::optional<SpinBoxPart> /*hovered*/) {
    const ExtendedPalette& p = theme.extended();
    const PaletteSlot& strong = p.shade(Shade::S15);
    // The border colour starts empty because every branch of the switch sets it.
    SpinBoxStyle style{strong.color, Border{{}, 1.0F, Radii::all(2.0F)}, p.shade(Shade::S0).text,
                       p.primary_weak.color};
    switch (status) {
    case SpinBoxStatus::Active:
        style.border.color = deviate(strong.color, 0.20F);
        break;
    case SpinBoxStatus::Hovered:
        style.border.color = p.shade(Shade::S0).text;
        break;
    // Every status other than Active and Hovered shares the accent border.
    default:
        style.border.color = p.primary_strong.color;
        break;
    }
    return style;
}

PickListStyle pick_list_default_style(const Theme& theme, PickListStatus status) {
    const ExtendedPalette& p = theme.extended();
    const PaletteSlot& weak = p.shade(Shade::S10);
    PickListStyle style{weak.color, weak.text, p.shade(Shade::S20).color, weak.text,
                        Border{p.shade(Shade::S15).color, 1.0F, Radii::all(2.0F)}};
    if (status.kind != PickListStatus::Kind::Active)
        style.border.color = p.primary_strong.color;
    return style;
}

} // namespace gui_widget
