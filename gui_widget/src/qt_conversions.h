// The widgets' colours and rounded rectangles as Qt paints them, shared by
// the painters of the paint lists and draw lists and by the tooltip.
#pragma once

#include "gui_widget/style.h"

#include <QColor>
#include <QPainterPath>
#include <QRectF>

namespace gui_widget {

// Channels outside 0..1 are clamped: Qt rejects them with a warning and an
// invalid colour.
QColor qcolor(const ui::Color& c);

// `r` with each corner rounded by its radius, limited to half the shorter side.
QPainterPath rounded_rect_path(const QRectF& r, const Radii& radii);

} // namespace gui_widget
