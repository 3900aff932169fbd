// What a widget core draws, as plain values: filled and bordered
// rectangles, texts and clip layers, painted in order by the adaptor. Tests
// read the exact geometry from it without a window.
#pragma once

#include "gui_widget/paragraph.h"
#include "gui_widget/style.h"
#include "gui_widget/widget_event.h"

#include <string>
#include <variant>
#include <vector>

namespace gui_widget {

namespace draw {

// A rectangle filled with `color` (or a gradient when set) and outlined.
struct Fill {
    Rect rect;
    Color color;
    Border border;
    std::optional<Gradient> gradient; // horizontal, left to right
    friend bool operator==(const Fill&, const Fill&) = default;
};
// One line of text with its top-left corner at `origin`, clipped to `clip`.
struct Text {
    std::string text;
    TextFormat format;
    Point origin;
    Color color;
    Rect clip;
    friend bool operator==(const Text&, const Text&) = default;
};
// Everything until the matching PopClip is clipped to `rect`.
struct PushClip {
    Rect rect;
    friend bool operator==(const PushClip&, const PushClip&) = default;
};
struct PopClip {
    friend bool operator==(const PopClip&, const PopClip&) = default;
};

} // namespace draw

using DrawOp = std::variant<draw::Fill, draw::Text, draw::PushClip, draw::PopClip>;

struct DrawList {
    std::vector<DrawOp> ops;
    void fill(Rect r, Color c, Border b = {}) { ops.emplace_back(draw::Fill{r, c, b, {}}); }
    void text(const Paragraph& p, Point origin, Color c, Rect clip) {
        ops.emplace_back(draw::Text{p.text(), p.format(), origin, c, clip});
    }
    void push_clip(Rect r) { ops.emplace_back(draw::PushClip{r}); }
    void pop_clip() { ops.emplace_back(draw::PopClip{}); }
};

} // namespace gui_widget
