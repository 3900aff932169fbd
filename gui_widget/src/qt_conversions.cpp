/*
 * Clamps colours into Qt's range and traces rounded rectangles clockwise from the top edge,
 * joining the straight sides with quarter arcs.
 */
#include "qt_conversions.h"

#include <algorithm>

namespace gui_widget {

QColor qcolor(const ui::Color& c) {
    QColor q;
    q.setRgbF(std::clamp(c.r, 0.0F, 1.0F), std::clamp(c.g, 0.0F, 1.0F), std::clamp(c.b, 0.0F, 1.0F),
              std::clamp(c.a, 0.0F, 1.0F));
    return q;
}

QPainterPath rounded_rect_path(const QRectF& r, const Radii& radii) {
    // Half the shorter side keeps neighbouring arcs from overlapping: in a 100 by 20 rectangle a
    // radius of 30 becomes 10.
    const double limit = std::min(r.width(), r.height()) / 2;
    auto c = [&](float v) { return std::clamp(static_cast<double>(v), 0.0, limit); };
    const double tl = c(radii.top_left), tr = c(radii.top_right), br = c(radii.bottom_right),
                 bl = c(radii.bottom_left);
    QPainterPath p;
    p.moveTo(r.left() + tl, r.top());
    p.lineTo(r.right() - tr, r.top());
    // Qt measures arc angles anticlockwise from three o'clock, so a sweep of -90 turns clockwise.
    // A zero radius leaves the square corner where the two lines meet.
    if (tr > 0)
        p.arcTo(r.right() - 2 * tr, r.top(), 2 * tr, 2 * tr, 90, -90);
    p.lineTo(r.right(), r.bottom() - br);
    if (br > 0)
        p.arcTo(r.right() - 2 * br, r.bottom() - 2 * br, 2 * br, 2 * br, 0, -90);
    p.lineTo(r.left() + bl, r.bottom());
    if (bl > 0)
        p.arcTo(r.left(), r.bottom() - 2 * bl, 2 * bl, 2 * bl, 270, -90);
    p.lineTo(r.left(), r.top() + tl);
    if (tl > 0)
        p.arcTo(r.left(), r.top(), 2 * tl, 2 * tl, 180, -90);
    p.closeSubpath();
    return p;
}

} // namespace gui_widget
