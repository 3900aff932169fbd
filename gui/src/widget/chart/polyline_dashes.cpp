#include "gui/widget/chart/polyline_dashes.h"

#include <QLineF>
#include <QPainterPath>
#include <QPen>
#include <QtMath>
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace merovane::chart {

namespace {

// The engine's rectangle tests, in the same arithmetic, so a stretch is
// left out exactly when the engine leaves it out.
struct Box {
    QPointF top_left;
    QPointF bottom_right;
};

bool bounds_meet(QPointF a, QPointF b, const Box& box) {
    const QPointF& tl = box.top_left;
    const QPointF& br = box.bottom_right;
    return (a.x() > tl.x() || b.x() > tl.x()) && (a.x() < br.x() || b.x() < br.x()) &&
           (a.y() > tl.y() || b.y() > tl.y()) && (a.y() < br.y() || b.y() < br.y());
}

bool segment_meets(QPointF a, QPointF b, const Box& box) {
    if (!bounds_meet(a, b, box))
        return false;
    if (a.x() == b.x() || a.y() == b.y())
        return true;
    if (a.y() > b.y())
        std::swap(a, b); // a above b
    const QPointF& tl = box.top_left;
    const QPointF& br = box.bottom_right;
    const QPointF w(b.x() - a.x(), b.y() - a.y());
    QPointF u;
    QPointF v;
    if (a.x() < b.x()) {
        u = QPointF(tl.x() - a.x(), br.y() - a.y());
        v = QPointF(br.x() - a.x(), tl.y() - a.y());
    } else {
        u = QPointF(tl.x() - a.x(), tl.y() - a.y());
        v = QPointF(br.x() - a.x(), br.y() - a.y());
    }
    const qreal side_u = u.x() * w.y() - u.y() * w.x();
    const qreal side_v = v.x() * w.y() - v.y() * w.x();
    return (side_u < 0 && side_v > 0) || (side_u > 0 && side_v < 0);
}

// Where the walk along the line stands in the pattern.
struct PatternState {
    std::array<qreal, 32> lengths{};
    int count = 0;
    int index = 0;
    qreal used = 0; // of the current entry, carried over from the stretch before

    void advance() {
        if (++index >= count)
            index = 0;
    }
};

} // namespace

std::optional<PolylineDashes> cut_into_dashes(std::span<const QPointF> line, const QPen& pen,
                                              const QRectF& device, std::size_t max_pattern_steps) {
    PolylineDashes out;
    if (!std::all_of(line.begin(), line.end(),
                     [](const QPointF& p) { return std::isfinite(p.x()) && std::isfinite(p.y()); }))
        return std::nullopt;
    const QList<qreal> pattern = pen.dashPattern();
    if (line.size() < 2 || pattern.size() < 2)
        return out;
    // The stroker's width: a zero-width pen strokes one unit wide.
    const qreal width = pen.widthF() == 0 ? 1.0 : pen.widthF();
    PatternState dash;
    dash.count = static_cast<int>(std::min<qsizetype>(pattern.size(), 32));
    qreal period = 0;
    qreal longest = 0;
    for (int i = 0; i < dash.count; ++i) {
        dash.lengths[static_cast<std::size_t>(i)] = qMax(pattern.at(i), qreal(0)) * width;
        period += dash.lengths[static_cast<std::size_t>(i)];
        longest = std::max(longest, dash.lengths[static_cast<std::size_t>(i)]);
    }
    if (qFuzzyIsNull(period))
        return out;
    const qreal per_period = qreal(1) / period;
    dash.count &= -2; // whole on/off pairs
    const auto length = [&](int i) { return dash.lengths[static_cast<std::size_t>(i)]; };

    // Whole periods are counted in an int, as the engine counts them.
    const auto countable = [&](qreal length) {
        return std::fabs(length * per_period) < qreal(std::numeric_limits<int>::max());
    };
    qreal offset = pen.dashOffset() * width;
    if (!countable(offset))
        return std::nullopt;
    offset -= qFloor(offset * per_period) * period;
    while (offset >= length(dash.index)) {
        offset -= length(dash.index);
        dash.advance();
    }
    dash.used = offset;

    // Wide pens reach past a stretch's ends; the engine pads for them.
    const qreal padding = qMax(width, pen.miterLimit()) * longest;
    const bool clipping = !device.isEmpty();
    const Box box{{device.left() - padding, device.top() - padding},
                  {device.right() + padding, device.bottom() + padding}};

    qreal pos = 0;    // distance walked along the line
    qreal estart = 0; // where the current stretch starts
    QPointF prev = line[0];
    QPointF move_to = prev;
    bool dash_open = false;
    for (std::size_t k = 1; k < line.size(); ++k) {
        const QPointF e = line[k];
        const QLineF stretch(prev, e);
        qreal elen = stretch.length();
        const qreal estop = estart + elen;
        bool done = pos >= estop;

        if (clipping && !segment_meets(prev, e, box)) {
            // Walk the pattern over it without drawing.
            if (!countable(elen))
                return std::nullopt;
            elen -= qFloor(elen * per_period) * period;
            while (!done) {
                if (max_pattern_steps-- == 0)
                    return std::nullopt;
                const qreal dpos = pos + length(dash.index) - dash.used - estart;
                if (dpos > elen) {
                    dash.used = length(dash.index) - (dpos - elen);
                    pos = estop;
                    done = true;
                } else {
                    pos = dpos + estart;
                    done = pos >= estop;
                    dash.advance();
                    dash.used = 0;
                }
            }
            dash_open = false;
            move_to = e;
        }

        while (!done) {
            if (max_pattern_steps-- == 0)
                return std::nullopt;
            QPointF p2;
            const bool continues = dash.used > 0;
            const bool on = (dash.index & 1) == 0;
            const qreal dpos = pos + length(dash.index) - dash.used - estart;
            if (dpos > elen) { // the entry runs on past this stretch
                dash.used = length(dash.index) - (dpos - elen);
                pos = estop;
                done = true;
                p2 = stretch.p2();
            } else {
                p2 = stretch.pointAt(dpos / elen);
                pos = dpos + estart;
                done = pos >= estop;
                dash.advance();
                dash.used = 0;
            }
            if (on) {
                if (!clipping || bounds_meet(move_to, p2, box)) {
                    if (!continues || !dash_open) {
                        out.points.push_back(move_to);
                        out.ends.push_back(out.points.size());
                        dash_open = true;
                    }
                    out.points.push_back(p2);
                    out.ends.back() = out.points.size();
                } else {
                    dash_open = false;
                }
            }
            move_to = p2;
        }
        estart = estop;
        prev = e;
    }
    return out;
}

void add_dash_to_path(QPainterPath& path, std::span<const QPointF> dash) {
    // A path of two-point subpaths alone reaches the engine as separate
    // lines, which it draws another way than its stroker; a two-point dash
    // ends on its last point twice, a zero-length step the stroker skips.
    // (addPolygon, unlike lineTo, keeps a point equal to the one before.)
    QPolygonF polygon(dash.begin(), dash.end());
    if (polygon.size() == 2)
        polygon.push_back(polygon.back());
    path.addPolygon(polygon);
}

} // namespace merovane::chart
