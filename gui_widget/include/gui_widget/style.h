// Colour arithmetic (sRGB and OkLCh, OkLCh interpolation and gradients), the
// theme with its extended palette, and the default styles of the text input,
// the managed spin box and the pick list. Pure values, no Qt.
#pragma once

#include "ui/metrics.h"

#include <array>
#include <cstdint>
#include <optional>

namespace gui_widget {

// sRGB-encoded components with straight alpha, nominally 0 to 1.
using ui::Color;

// Lightness (0 to 1), chroma, hue in degrees and alpha.
struct OkLch {
    float l = 0;
    float c = 0;
    float h = 0;
    float alpha = 1;
    friend bool operator==(const OkLch&, const OkLch&) = default;
};

// sRGB to OkLCh: sign-keeping sRGB linearisation, the published Oklab
// matrices, hue in [0, 360). Alpha is carried over.
[[nodiscard]] OkLch to_oklch(const Color& color);

// OkLCh back to sRGB without any rounding or clamping (out-of-gamut results
// stay outside 0..1); see `round_to_8bit`.
[[nodiscard]] Color from_oklch(const OkLch& color);

// Each component to the nearest of 256 levels, clamped to 0..1; NaN gives 0.
// Every computed colour goes through this before it is drawn.
[[nodiscard]] Color round_to_8bit(const Color& color);

// Interpolates in OkLCh with premultiplied lightness and chroma along the
// shorter hue arc (an exact +-180 degree difference keeps its sign). The hue
// of the result is not wrapped. t = 0 gives a, t = 1 gives b.
[[nodiscard]] OkLch interp(const OkLch& a, const OkLch& b, float t);

struct GradientStop {
    float offset = 0;
    Color color;
    friend bool operator==(const GradientStop&, const GradientStop&) = default;
};

// Eight stops from a (at offset t0) to b (at offset 1), each colour
// interpolated with `interp` at k / 7 and rounded to 8 bits.
using Gradient = std::array<GradientStop, 8>;
[[nodiscard]] Gradient mix_oklch(float t0, const OkLch& a, const OkLch& b);

// Lightens a colour whose OkLCh lightness is below 0.6 by `amount`, darkens
// any other by it; chroma shrinks a little with the change so that deep
// colours do not turn garish. The result is rounded to 8 bits.
[[nodiscard]] Color deviate(const Color& color, float amount);

// Component-wise sRGB mix: factor 0 gives a, 1 gives b.
[[nodiscard]] Color mix(const Color& a, const Color& b, float factor);

// A colour of the palette and a text colour that is readable on it.
struct PaletteSlot {
    Color color;
    Color text;
    friend bool operator==(const PaletteSlot&, const PaletteSlot&) = default;
};

// The background grades: shade k is the background deviated by k.
enum class Shade : std::uint8_t { S0, S03, S07, S10, S125, S15, S175, S20 };
inline constexpr std::array<float, 8> shade_amounts{0.0F,   0.03F, 0.07F,  0.10F,
                                                    0.125F, 0.15F, 0.175F, 0.20F};

// The graded colours every style reads, derived once from the base colours.
struct ExtendedPalette {
    std::array<PaletteSlot, 8> background;
    PaletteSlot primary;        // the theme's primary colour
    PaletteSlot primary_weak;   // primary mixed 40 % of the way toward the background
    PaletteSlot primary_strong; // primary deviated by 0.10
    PaletteSlot success;
    PaletteSlot danger;
    bool is_dark = true;

    [[nodiscard]] const PaletteSlot& shade(Shade s) const {
        return background[static_cast<std::size_t>(s)];
    }
    friend bool operator==(const ExtendedPalette&, const ExtendedPalette&) = default;
};

struct BaseColors {
    Color background;
    Color text;
    Color primary;
    Color success;
    Color danger;
    friend bool operator==(const BaseColors&, const BaseColors&) = default;
};

// A theme: its base colours and the extended palette made from them. Cheap
// to copy; immutable after construction.
class Theme {
public:
    explicit Theme(const BaseColors& base);
    // The application's dark theme.
    [[nodiscard]] static const Theme& dark();
    [[nodiscard]] static const Theme& light();

    [[nodiscard]] const BaseColors& base() const { return base_; }
    [[nodiscard]] const ExtendedPalette& extended() const { return palette_; }
    friend bool operator==(const Theme& a, const Theme& b) { return a.base_ == b.base_; }

private:
    BaseColors base_;
    ExtendedPalette palette_;
};

// The text colour readable on `background`: `preferred` when its contrast
// ratio is at least 4.5, else white or black, whichever contrasts more.
[[nodiscard]] Color readable_text(const Color& background, const Color& preferred);

// Corner radii in the order top-left, top-right, bottom-right, bottom-left.
struct Radii {
    float top_left = 0, top_right = 0, bottom_right = 0, bottom_left = 0;
    static Radii all(float r) { return {r, r, r, r}; }
    friend bool operator==(const Radii&, const Radii&) = default;
};

struct Border {
    Color color;
    float width = 0;
    Radii radius;
    friend bool operator==(const Border&, const Border&) = default;
};

// What a text input looks like in each state.
struct TextInputStatus {
    enum class Kind : std::uint8_t { Active, Hovered, Focused, Disabled };
    Kind kind = Kind::Active;
    bool is_hovered = false; // only meaningful for Focused

    static TextInputStatus active() { return {Kind::Active, false}; }
    static TextInputStatus hovered() { return {Kind::Hovered, false}; }
    static TextInputStatus focused(bool hovered) { return {Kind::Focused, hovered}; }
    static TextInputStatus disabled() { return {Kind::Disabled, false}; }
    friend bool operator==(const TextInputStatus&, const TextInputStatus&) = default;
};

struct TextInputStyle {
    Color background;
    Border border;
    Color icon;
    Color placeholder;
    Color value; // text and caret
    Color selection;
    friend bool operator==(const TextInputStyle&, const TextInputStyle&) = default;
};

// The managed spin box has no disabled state.
enum class SpinBoxStatus : std::uint8_t { Active = 0, Hovered = 1, Focused = 2 };
// The part of a spin box under the pointer.
enum class SpinBoxPart : std::uint8_t { Field = 0, UpArrow = 1, DownArrow = 2 };

struct SpinBoxStyle {
    Color background;
    Border border;
    Color value; // text and caret
    Color selection;
    friend bool operator==(const SpinBoxStyle&, const SpinBoxStyle&) = default;
};

struct PickListStatus {
    enum class Kind : std::uint8_t { Active, Hovered, Opened };
    Kind kind = Kind::Active;
    bool is_hovered = false; // only meaningful for Opened

    friend bool operator==(const PickListStatus&, const PickListStatus&) = default;
};

struct PickListStyle {
    Color background;
    Color text; // label, placeholder and handle as drawn
    Color placeholder;
    Color handle;
    Border border;
    friend bool operator==(const PickListStyle&, const PickListStyle&) = default;
};

[[nodiscard]] TextInputStyle text_input_default_style(const Theme& theme, TextInputStatus status);
// The hovered part changes no colour; it is taken so that a view's own style
// function can use it.
[[nodiscard]] SpinBoxStyle spin_box_default_style(const Theme& theme, SpinBoxStatus status,
                                                  std::optional<SpinBoxPart> hovered);
[[nodiscard]] PickListStyle pick_list_default_style(const Theme& theme, PickListStatus status);

} // namespace gui_widget
