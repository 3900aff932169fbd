// Lengths, paddings, colours and the zoom scale that every size passes through.
#pragma once

#include "base/saturating.h"
#include "ui/pixels.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace ui {

// Rounds to the nearest integer, saturating at the int range; NaN gives 0.
using base::saturating_round;

// A width or height: as small as the content (shrink), all the space left
// (fill), a share of it (fill portion), or a fixed number of logical pixels.
struct Length {
    enum class Kind : std::uint8_t { Shrink, Fill, FillPortion, Fixed };
    Kind kind = Kind::Shrink;
    double value = 0;

    static Length shrink() { return {}; }
    static Length fill() { return {Kind::Fill, 1}; }
    static Length portion(int share) { return {Kind::FillPortion, static_cast<double>(share)}; }
    static Length fixed(double px) { return {Kind::Fixed, px}; }

    friend bool operator==(const Length&, const Length&) = default;
};

// Padding in logical pixels, in the order top, right, bottom, left.
struct Padding {
    double top = 0, right = 0, bottom = 0, left = 0;

    static Padding all(double v) { return {v, v, v, v}; }
    static Padding xy(double vertical, double horizontal) {
        return {vertical, horizontal, vertical, horizontal};
    }
    friend bool operator==(const Padding&, const Padding&) = default;
};

enum class Align : std::uint8_t { Start, Center, End };

// sRGB with straight alpha, each component 0 to 1.
struct Color {
    float r = 0, g = 0, b = 0, a = 1;

    static Color rgb8(int r, int g, int b, float a = 1.0F) {
        return {static_cast<float>(r) / 255.0F, static_cast<float>(g) / 255.0F,
                static_cast<float>(b) / 255.0F, a};
    }
    friend bool operator==(const Color&, const Color&) = default;
};

// The application's zoom: every length, padding, spacing and font size of a
// view is multiplied by it. Always within 0.1 to 3.0; NaN gives 1.0. It is
// the one conversion between view pixels and screen pixels (pixels.h):
// nothing else multiplies or divides a length by the zoom.
class Scale {
public:
    static constexpr double min = 0.1;
    static constexpr double max = 3.0;

    Scale() = default;
    explicit Scale(double factor) {
        if (std::isnan(factor))
            factor_ = 1.0;
        else
            factor_ = factor < min ? min : (factor > max ? max : factor);
    }
    [[nodiscard]] double factor() const { return factor_; }
    // A logical length in whole device-independent pixels.
    [[nodiscard]] int px(double logical) const { return saturating_round(logical * factor_); }
    [[nodiscard]] double fpx(double logical) const { return logical * factor_; }
    // A screen length in view pixels.
    [[nodiscard]] double view(double screen) const { return screen / factor_; }
    [[nodiscard]] Size view(ScreenSize s) const { return {view(s.width), view(s.height)}; }
    [[nodiscard]] Point view(ScreenPoint p) const { return {view(p.x), view(p.y)}; }
    [[nodiscard]] ScreenSize screen(Size s) const { return {fpx(s.width), fpx(s.height)}; }
    [[nodiscard]] ScreenPoint screen(Point p) const { return {fpx(p.x), fpx(p.y)}; }
    // A view-pixel coordinate, counted from a place on the pixel grid (a
    // widget's top left), moved to the centre of the device-independent
    // pixel it falls in: a 1 px line there is crisp at any zoom, and the
    // same wherever the widget stands in its window.
    [[nodiscard]] double pixel_centre(double view) const {
        return (std::floor(view * factor_) + 0.5) / factor_;
    }

    friend bool operator==(const Scale&, const Scale&) = default;

private:
    double factor_ = 1.0;
};

} // namespace ui
