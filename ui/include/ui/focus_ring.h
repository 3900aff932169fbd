// The one focus indicator of every control the keyboard can reach: a ring
// just inside the control's edge, drawn while the control has the keyboard
// focus, so a user who presses Tab sees where Space and Enter will act.
#pragma once

#include <QRectF>

class QPainter;
class QWidget;

namespace ui {

// Draws the ring inside `rect` (the control's own rectangle, in the
// painter's coordinates); `scale` is the zoom, for its width.
void paint_focus_ring(QPainter& painter, const QRectF& rect, double scale);

// Draws it over `widget` when the widget has the focus and the keyboard
// moved it there (Qt's keyboard-focus-change flag of the window).
void paint_focus_ring_if_focused(QPainter& painter, const QWidget& widget, double scale);

} // namespace ui
