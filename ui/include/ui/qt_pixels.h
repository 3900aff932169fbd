// Qt's geometry is in screen pixels; a widget on the runtime reads it in
// view pixels and draws in view pixels through these, so that the zoom is
// applied by `Scale` alone.
#pragma once

#include "ui/metrics.h"

#include <QPainter>
#include <QPointF>
#include <QRectF>

namespace ui {

[[nodiscard]] inline Point view_point(Scale scale, QPointF screen) {
    return scale.view(ScreenPoint{screen.x(), screen.y()});
}
[[nodiscard]] inline Rect view_rect(Scale scale, QRectF screen) {
    const Point at = view_point(scale, screen.topLeft());
    const Size size = scale.view(ScreenSize{screen.width(), screen.height()});
    return {at.x, at.y, size.width, size.height};
}
[[nodiscard]] inline QRectF screen_rect(Scale scale, Rect view) {
    return {scale.fpx(view.x), scale.fpx(view.y), scale.fpx(view.width), scale.fpx(view.height)};
}
// Makes `painter` draw in view pixels.
inline void zoom_painter(QPainter& painter, Scale scale) {
    painter.scale(scale.factor(), scale.factor());
}

} // namespace ui
