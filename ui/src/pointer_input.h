// Which realised elements take the pointer. A layer of a stack, or a
// button's content, that takes none lets presses, moves and the wheel
// through to what lies beneath: decoration never blocks by accident, and a
// cover that must block says so (`opaque`).
#pragma once

#include "ui/node.h"

class QWidget;

namespace ui::detail {

// Whether `node` or anything inside it takes pointer input: a control, a
// custom widget, a scroll area, a canvas or mouse area with a handler, a
// tooltip, a layout element drawn by hover, an opaque cover.
[[nodiscard]] bool takes_pointer(const Node& node);

// Lets the pointer pass through `widget` and everything inside it, or not.
void let_pointer_through(QWidget& widget, bool through);

} // namespace ui::detail
