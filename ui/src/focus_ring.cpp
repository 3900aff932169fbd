#include "ui/focus_ring.h"

#include <QPainter>
#include <QPen>
#include <QWidget>
#include <algorithm>

namespace ui {

namespace {
// A light blue that reads on the dark panels and on the coloured buttons.
const QColor ring_colour(120, 180, 255);
} // namespace

void paint_focus_ring(QPainter& painter, const QRectF& rect, double scale) {
    const double width = std::max(1.0, 2.0 * scale);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(ring_colour, width));
    painter.setBrush(Qt::NoBrush);
    const double inset = width / 2;
    painter.drawRoundedRect(rect.adjusted(inset, inset, -inset, -inset), 3 * scale, 3 * scale);
    painter.restore();
}

void paint_focus_ring_if_focused(QPainter& painter, const QWidget& widget, double scale) {
    // Only once the keyboard moved the focus: a click shows by itself what
    // it pressed.
    if (widget.hasFocus() && widget.window()->testAttribute(Qt::WA_KeyboardFocusChange))
        paint_focus_ring(painter, QRectF(widget.rect()), scale);
}

} // namespace ui
