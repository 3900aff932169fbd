// A Qt-free list of drawing commands for the chart's axes and read-out
// layers, in the layer's own pixels, so their geometry is tested exactly and
// painted by one small replay.
#pragma once

#include "gui/widget/chart/axis_transform.h"
#include "gui/widget/chart/trace.h"

#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace merovane::chart {

// The chart background: 40/255 grey, opaque, over the whole chart with
// corners of this radius.
[[nodiscard]] Colour chart_background();
inline constexpr float chart_corner_radius = 5.0F;

// A 1 px solid line with flat caps.
struct CanvasLine {
    PlotPoint from;
    PlotPoint to;
    Colour colour;

    friend bool operator==(const CanvasLine&, const CanvasLine&) = default;
};

struct CanvasRect {
    float x = 0.0F;
    float y = 0.0F;
    float width = 0.0F;
    float height = 0.0F;
    float radius = 0.0F;
    std::optional<Colour> fill;
    std::optional<Colour> outline; // 1 px

    friend bool operator==(const CanvasRect&, const CanvasRect&) = default;
};

enum class AlignX : std::uint8_t { Left, Center, Right };
enum class AlignY : std::uint8_t { Top, Center, Bottom };

// Text at `at` aligned as given, in the default sans-serif font with a line
// height of 1.2 times its size; `rotation` (degrees, clockwise) turns it
// about `at`.
struct CanvasText {
    std::string text;
    PlotPoint at;
    float size = 14.0F;
    AlignX align_x = AlignX::Left;
    AlignY align_y = AlignY::Top;
    Colour colour;
    float rotation = 0.0F;

    friend bool operator==(const CanvasText&, const CanvasText&) = default;
};

using CanvasItem = std::variant<CanvasLine, CanvasRect, CanvasText>;

struct Canvas {
    std::vector<CanvasItem> items;

    friend bool operator==(const Canvas&, const Canvas&) = default;

    template <class T>
    [[nodiscard]] std::vector<T> all() const {
        std::vector<T> out;
        for (const CanvasItem& item : items)
            if (const T* t = std::get_if<T>(&item))
                out.push_back(*t);
        return out;
    }
};

// `colour` with its alpha multiplied by `factor`.
[[nodiscard]] Colour with_alpha_scaled(Colour colour, float factor);

} // namespace merovane::chart
