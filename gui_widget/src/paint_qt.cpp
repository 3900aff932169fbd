/*
 * Draws a paint list with a QPainter, op by op in list order, so later ops cover earlier ones.
 * Every box is moved by the origin first; fills and pushed clips are also snapped to whole units,
 * texts are not. The painter is handed back in the state it came in.
 */
#include "gui_widget/paint_qt.h"

#include "qt_conversions.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace gui_widget {

namespace {

// Rounds the edges rather than the size, so boxes that share an edge still meet. From 10.4 with
// width 10.2 the edges are 10 and 21, giving 11 where the width alone would round to 10.
QRectF snapped(const Box& r, Point o) {
    const double x0 = std::round(r.x - o.x);
    const double y0 = std::round(r.y - o.y);
    const double x1 = std::round(r.right() - o.x);
    const double y1 = std::round(r.bottom() - o.y);
    return {x0, y0, std::max(0.0, x1 - x0), std::max(0.0, y1 - y0)};
}

void fill(QPainter& p, const FillOp& op, Point o) {
    const QRectF r = snapped(op.rect, o);
    if (r.isEmpty())
        return;
    const QPainterPath path = rounded_rect_path(r, op.radii);
    if (const auto* c = std::get_if<ui::Color>(&op.background)) {
        p.fillPath(path, qcolor(*c));
    } else if (const auto* g = std::get_if<HorizontalGradient>(&op.background)) {
        QLinearGradient lg(r.topLeft(), r.topRight());
        for (const GradientStop& s : g->stops)
            lg.setColorAt(std::clamp(static_cast<double>(s.offset), 0.0, 1.0), qcolor(s.color));
        p.fillPath(path, lg);
    }
    if (op.border_width > 0 && op.border_color.a > 0) {
        const double w = op.border_width;
        // A stroke lies half on each side of its path; moved in by w / 2, the border stays inside
        // the filled box.
        const QRectF inner = r.adjusted(w / 2, w / 2, -w / 2, -w / 2);
        QPen pen(qcolor(op.border_color), w);
        p.strokePath(rounded_rect_path(inner, op.radii), pen);
    }
}

// An empty family is the font the painter came with (the application's),
// never the last one a text of another family left behind.
void text(QPainter& p, const QFont& base, const TextOp& op, Point o) {
    QFont f = base;
    if (!op.font.family.empty())
        f.setFamily(QString::fromStdString(op.font.family));
    // QFont needs a pixel size above 0, so a size of 0.3, which rounds to 0, is raised to 1.
    f.setPixelSize(std::max(1, static_cast<int>(std::lround(op.font.pixel_size))));
    f.setBold(op.font.bold);
    p.setFont(f);
    p.setPen(qcolor(op.color));
    Qt::Alignment a;
    a |= op.align_x == ui::Align::Start
             ? Qt::AlignLeft
             : (op.align_x == ui::Align::Center ? Qt::AlignHCenter : Qt::AlignRight);
    a |= op.align_y == ui::Align::Start
             ? Qt::AlignTop
             : (op.align_y == ui::Align::Center ? Qt::AlignVCenter : Qt::AlignBottom);
    const QRectF box(op.box.x - o.x, op.box.y - o.y, op.box.w, op.box.h);
    if (op.clip) {
        p.save();
        p.setClipRect(QRectF(op.clip->x - o.x, op.clip->y - o.y, op.clip->w, op.clip->h),
                      Qt::IntersectClip);
    }
    // The box places the text but does not cut it; only clips do.
    p.drawText(box, static_cast<int>(a) | Qt::TextDontClip | Qt::TextSingleLine,
               QString::fromStdString(op.text));
    if (op.clip)
        p.restore();
}

} // namespace

void paint(QPainter& painter, const PaintList& list, Point origin) {
    painter.save();
    const QFont base = painter.font();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    int clips = 0;
    for (const PaintOp& op : list) {
        if (const auto* f = std::get_if<FillOp>(&op)) {
            fill(painter, *f, origin);
        } else if (const auto* t = std::get_if<TextOp>(&op)) {
            text(painter, base, *t, origin);
        } else if (const auto* c = std::get_if<ClipPush>(&op)) {
            painter.save();
            ++clips;
            painter.setClipRect(snapped(c->rect, origin), Qt::IntersectClip);
        } else if (std::holds_alternative<ClipPop>(op) && clips > 0) {
            // A pop with no push is ignored, since its restore would undo the save made at the
            // start.
            painter.restore();
            --clips;
        }
    }
    // Pushes left without a pop are undone here, so the last restore meets the save at the start.
    while (clips-- > 0)
        painter.restore();
    painter.restore();
}

} // namespace gui_widget
