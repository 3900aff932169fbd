/*
 * Draws container boxes and their shadows with QPainter, both outlined by rounded_path. paint_box
 * scales the style's radii and border by factor itself, while paint_shadow takes the box and radii
 * already in device pixels and scales only the shadow's blur and offset. Each saves the painter
 * before changing it and restores it afterwards, so the caller's pen, brush, clip and hints come
 * back.
 */
#include "widgets/box_painter.h"

#include "widgets/qt_color.h"

#include <QLinearGradient>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace ui::widgets {

QPainterPath rounded_path(const QRectF& r, const Radii& radii) {
    // No corner takes more than half the shorter side.
    const double limit = std::min(r.width(), r.height()) / 2;
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp does
    // not allow, when a side is negative. On a 40 by 10 box a radius of 8 becomes 5.
    auto clamp = [limit](double v) { return std::clamp(v, 0.0, std::max(0.0, limit)); };
    const double tl = clamp(radii.top_left), tr = clamp(radii.top_right);
    const double br = clamp(radii.bottom_right), bl = clamp(radii.bottom_left);
    QPainterPath path;
    if (tl == tr && tr == br && br == bl) {
        path.addRoundedRect(r, tl, tl);
        return path;
    }
    // Runs clockwise from the top edge. Qt's arc angles count anticlockwise from three o'clock,
    // hence the -90 sweeps; with a zero radius the lines meet in a square corner.
    path.moveTo(r.left() + tl, r.top());
    path.lineTo(r.right() - tr, r.top());
    path.arcTo(QRectF(r.right() - 2 * tr, r.top(), 2 * tr, 2 * tr), 90, -90);
    path.lineTo(r.right(), r.bottom() - br);
    path.arcTo(QRectF(r.right() - 2 * br, r.bottom() - 2 * br, 2 * br, 2 * br), 0, -90);
    path.lineTo(r.left() + bl, r.bottom());
    path.arcTo(QRectF(r.left(), r.bottom() - 2 * bl, 2 * bl, 2 * bl), 270, -90);
    path.lineTo(r.left(), r.top() + tl);
    path.arcTo(QRectF(r.left(), r.top(), 2 * tl, 2 * tl), 180, -90);
    path.closeSubpath();
    return path;
}

namespace {
QBrush gradient_brush(const Gradient& g, const QRectF& r) {
    // The gradient line runs through the centre at the angle, long enough
    // to reach the corners.
    const QPointF c = r.center();
    const double dx = std::cos(g.angle_rad), dy = std::sin(g.angle_rad);
    // Half the box's extent along the direction: a 100 by 40 box gives 50 at angle 0 and 20 at a
    // quarter turn.
    const double half = (std::abs(dx) * r.width() + std::abs(dy) * r.height()) / 2;
    QLinearGradient lg(c - QPointF(dx, dy) * half, c + QPointF(dx, dy) * half);
    const std::size_t n = std::min<std::size_t>(8, g.stops.size());
    for (std::size_t i = 0; i < n; ++i)
        lg.setColorAt(std::clamp<double>(g.stops[i].offset, 0.0, 1.0), to_qcolor(g.stops[i].color));
    return QBrush(lg);
}
} // namespace

int shadow_margin(const ContainerStyle& style, double factor) {
    return style.shadow ? static_cast<int>(std::ceil(shadow_reach(*style.shadow) * factor)) : 0;
}

void paint_shadow(QPainter& p, const QRectF& box, const Radii& radii, const Shadow& shadow,
                  double factor) {
    const double blur = std::max(0.0, shadow.blur_radius) * factor;
    const QRectF moved = box.translated(shadow.offset_x * factor, shadow.offset_y * factor);
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(Qt::NoPen);
    QPainterPath outside;
    // This rectangle must hold the moved shape grown by the whole blur, or the clip would cut the
    // shadow off; one pixel is spare.
    outside.addRect(box.adjusted(-blur - std::abs(shadow.offset_x * factor) - 1,
                                 -blur - std::abs(shadow.offset_y * factor) - 1,
                                 blur + std::abs(shadow.offset_x * factor) + 1,
                                 blur + std::abs(shadow.offset_y * factor) + 1));
    p.setClipPath(outside.subtracted(rounded_path(box, radii)));
    const auto grown = [&](double by) {
        return rounded_path(moved.adjusted(-by, -by, by, by),
                            {radii.top_left + by, radii.top_right + by, radii.bottom_right + by,
                             radii.bottom_left + by});
    };
    const float full = shadow.color.a;
    if (blur < 0.5) {
        p.fillPath(grown(0), to_qcolor(shadow.color));
        p.restore();
        return;
    }
    // Rings from the outermost in, each darkening what lies under it so that
    // the shade grows smoothly from nothing at the blur's reach to half the
    // colour at the box's edge, as a blur centred on the edge does.
    const int rings = std::max(2, static_cast<int>(std::ceil(blur / 1.5)));
    double below = 0.0; // the shade the outer rings have laid
    for (int i = 0; i < rings; ++i) {
        const double t = (i + 1.0) / rings; // 0 at the reach, 1 at the edge
        const double want = full * 0.5 * t * t;
        // Painting alpha over a shade of below gives below + alpha * (1 - below), solved here for
        // want. With two rings and an opaque colour, want is 0.125 then 0.5, so the second ring's
        // alpha is 0.375 / 0.875, about 0.43.
        const double alpha = below >= 1.0 ? 0.0 : (want - below) / (1.0 - below);
        below = want;
        Color c = shadow.color;
        c.a = static_cast<float>(std::clamp(alpha, 0.0, 1.0));
        // The half step puts each edge in the middle of its ring: a blur of 12 makes 8 rings,
        // grown by 11.25 down to 0.75.
        p.fillPath(grown(blur * (1.0 - t + 0.5 / rings)), to_qcolor(c));
    }
    p.restore();
}

void paint_box(QPainter& p, const QRectF& area, const ContainerStyle& s, double factor) {
    const bool fill = s.background || (s.gradient && !s.gradient->stops.empty());
    const double bw = s.border_color && s.border_width > 0 ? s.border_width * factor : 0.0;
    if (!fill && bw <= 0)
        return;
    Radii radii = radii_of(s.radii, s.radius);
    radii = {radii.top_left * factor, radii.top_right * factor, radii.bottom_right * factor,
             radii.bottom_left * factor};
    const bool round = radii.top_left > 0 || radii.top_right > 0 || radii.bottom_right > 0 ||
                       radii.bottom_left > 0;
    p.save();
    p.setRenderHint(QPainter::Antialiasing, round);
    // The pen is centred on the path, so the path moves in by half the width: a border of 3 insets
    // by 1.5 and ends at the area's edge.
    const QRectF r = area.adjusted(bw / 2, bw / 2, -bw / 2, -bw / 2);
    const QPainterPath path = rounded_path(r, radii);
    // A gradient with stops wins over the background; one without stops falls back to it.
    if (s.gradient && !s.gradient->stops.empty())
        p.fillPath(path, gradient_brush(*s.gradient, r));
    else if (s.background)
        p.fillPath(path, to_qcolor(*s.background));
    if (bw > 0) {
        p.setPen(QPen(to_qcolor(*s.border_color), bw));
        p.setBrush(Qt::NoBrush);
        p.drawPath(path);
    }
    p.restore();
}

} // namespace ui::widgets
