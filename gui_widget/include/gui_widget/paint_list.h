// What a widget core draws, as a list of plain operations (filled and
// bordered rectangles, texts, clip layers), so drawing is tested without a
// window; paint_qt.h replays a list on a QPainter.
#pragma once

#include "gui_widget/style.h"
#include "gui_widget/widget_core.h"
#include "ui/metrics.h"
#include "ui/services.h"

#include <string>
#include <variant>
#include <vector>

namespace gui_widget {

// A gradient from the left edge (offset 0) to the right edge (offset 1) of
// the rectangle it fills.
struct HorizontalGradient {
    std::vector<GradientStop> stops;
    friend bool operator==(const HorizontalGradient&, const HorizontalGradient&) = default;
};

using Background = std::variant<std::monostate, ui::Color, HorizontalGradient>;

// A rectangle snapped to whole pixels, without shadow.
struct FillOp {
    Box rect;
    Background background;
    ui::Color border_color{0, 0, 0, 0};
    double border_width = 0;
    Radii radii;
    friend bool operator==(const FillOp&, const FillOp&) = default;
};

// One line of text placed in `box` by its alignment, clipped to `clip`.
struct TextOp {
    std::string text;
    ui::FontSpec font;
    Box box;
    ui::Align align_x = ui::Align::Start;
    ui::Align align_y = ui::Align::Center;
    ui::Color color;
    std::optional<Box> clip;
    friend bool operator==(const TextOp&, const TextOp&) = default;
};

// Everything up to the matching ClipPop is clipped to `rect`.
struct ClipPush {
    Box rect;
    friend bool operator==(const ClipPush&, const ClipPush&) = default;
};
struct ClipPop {
    friend bool operator==(const ClipPop&, const ClipPop&) = default;
};

using PaintOp = std::variant<FillOp, TextOp, ClipPush, ClipPop>;
using PaintList = std::vector<PaintOp>;

// The colour with its alpha multiplied by `f`.
[[nodiscard]] inline ui::Color scale_alpha(ui::Color c, float f) {
    c.a *= f;
    return c;
}

} // namespace gui_widget
