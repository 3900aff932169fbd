#include "gui/widget/chart/chart_painter.h"

#include "dsp/numeric.h"
#include "gui/widget/chart/axes_layer.h"
#include "gui/widget/chart/readout_layer.h"
#include "gui/widget/chart/trace_layer.h"
#include "gui/widget/chart/trace_path_upkeep.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace merovane::chart {

namespace {

constexpr float dash_on = 9.0F;
constexpr float dash_off = 4.0F;
constexpr float legend_text_size = 14.0F;

QColor qcolour(const Colour& c) {
    QColor q;
    q.setRgbF(std::clamp(c[0], 0.0F, 1.0F), std::clamp(c[1], 0.0F, 1.0F),
              std::clamp(c[2], 0.0F, 1.0F), std::clamp(c[3], 0.0F, 1.0F));
    return q;
}

QFont chart_font(float size) {
    QFont f(QStringLiteral("sans-serif"));
    f.setStyleHint(QFont::SansSerif);
    f.setPixelSize(std::max(1, dsp::saturating_cast<int>(std::round(size))));
    return f;
}

QPen line_pen(const Colour& colour, float width) {
    QPen pen(qcolour(colour), width);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    return pen;
}

// The top left of a text's line box (1.2 times the size tall) for its anchor.
QRectF text_box(const CanvasText& t, const QFontMetricsF& m) {
    const double width = m.horizontalAdvance(QString::fromStdString(t.text));
    const double height = 1.2 * t.size;
    double x = 0.0;
    double y = 0.0;
    if (t.align_x == AlignX::Center)
        x = -width / 2.0;
    else if (t.align_x == AlignX::Right)
        x = -width;
    if (t.align_y == AlignY::Center)
        y = -height / 2.0;
    else if (t.align_y == AlignY::Bottom)
        y = -height;
    return {x, y, width, height};
}

void paint_text(QPainter& p, const CanvasText& t) {
    const QFont font = chart_font(t.size);
    const QFontMetricsF m(font);
    const QRectF box = text_box(t, m);
    p.save();
    p.translate(t.at.x, t.at.y);
    if (t.rotation != 0.0F)
        p.rotate(t.rotation);
    p.setFont(font);
    p.setPen(qcolour(t.colour));
    const double baseline = box.y() + (box.height() - m.height()) / 2.0 + m.ascent();
    p.drawText(QPointF(box.x(), baseline), QString::fromStdString(t.text));
    p.restore();
}

QPointF qpoint(PlotPoint p) {
    return {p.x, p.y};
}

// A polyline in chunks of at most 64 points; `dashed` keeps the dash pattern
// running across the chunk joins.
void stroke_polyline(QPainter& p, const Polyline& full, QPen pen, bool dashed) {
    const Polyline line = simplify_polyline(full);
    double run = 0.0;
    const double period = (dash_on + dash_off) / pen.widthF();
    QPolygonF polygon;
    for (const std::span<const PlotPoint> chunk : stroke_chunks(line)) {
        polygon.clear();
        polygon.reserve(static_cast<qsizetype>(chunk.size()));
        for (const PlotPoint& point : chunk)
            polygon.push_back(qpoint(point));
        if (dashed)
            pen.setDashOffset(std::fmod(run / pen.widthF(), period));
        p.setPen(pen);
        p.drawPolyline(polygon);
        if (dashed)
            for (qsizetype i = 1; i < polygon.size(); ++i)
                run += std::hypot(polygon[i].x() - polygon[i - 1].x(),
                                  polygon[i].y() - polygon[i - 1].y());
    }
}

bool image_current(const ChartPaintCache::Key& key, const ChartPaintCache::Key& wanted) {
    return key == wanted;
}

QImage blank_image(QSizeF logical, double scale) {
    // Far larger than any screen, or not a number: a 1 x 1 image.
    const auto side = [scale](double v) {
        const int px = dsp::saturating_cast<int>(std::ceil(v * scale));
        return px > 0 && px <= 16384 ? px : 1;
    };
    const QSize pixels(side(logical.width()), side(logical.height()));
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);
    return image;
}

} // namespace

void paint_canvas(QPainter& p, const Canvas& canvas) {
    for (const CanvasItem& item : canvas.items) {
        if (const auto* line = std::get_if<CanvasLine>(&item)) {
            p.setPen(line_pen(line->colour, 1.0F));
            p.drawLine(qpoint(line->from), qpoint(line->to));
        } else if (const auto* rect = std::get_if<CanvasRect>(&item)) {
            p.setPen(rect->outline ? line_pen(*rect->outline, 1.0F) : QPen(Qt::NoPen));
            p.setBrush(rect->fill ? QBrush(qcolour(*rect->fill)) : QBrush(Qt::NoBrush));
            const QRectF r(rect->x, rect->y, rect->width, rect->height);
            if (rect->radius > 0.0F)
                p.drawRoundedRect(r, rect->radius, rect->radius);
            else
                p.drawRect(r);
            p.setBrush(Qt::NoBrush);
        } else if (const auto* text = std::get_if<CanvasText>(&item)) {
            paint_text(p, *text);
        }
    }
}

void draw_trace_path(QPainter& p, const TracePath& path, Colour colour, bool show_phase,
                     float width) {
    QPen pen = line_pen(colour, width);
    stroke_polyline(p, path.magnitude_path, pen, false);
    if (path.peak_marker_x) {
        QPolygonF triangle;
        for (const PlotPoint& point : peak_marker_triangle(*path.peak_marker_x))
            triangle.push_back(qpoint(point));
        p.setPen(Qt::NoPen);
        p.setBrush(qcolour(colour));
        p.drawPolygon(triangle);
        p.setBrush(Qt::NoBrush);
    }
    if (show_phase) {
        pen.setDashPattern({dash_on / width, dash_off / width});
        for (const Polyline& line : path.phase_paths)
            stroke_polyline(p, line, pen, true);
    }
}

void paint_trace_layer(QPainter& p, const ChartState& state) {
    for (const TraceStroke& stroke : trace_layer_strokes(state))
        draw_trace_path(p, *stroke.path, stroke.colour, state.show_phase, stroke.width);
    const QFont font = chart_font(legend_text_size);
    const QFontMetricsF m(font);
    const LegendLayout legend = legend_layout(legend_entries(state), [&](const std::string& text) {
        return TextSize{static_cast<float>(m.horizontalAdvance(QString::fromStdString(text))),
                        static_cast<float>(1.2 * legend_text_size)};
    });
    if (legend.rows.empty())
        return;
    Colour box = chart_background();
    box[3] = 0.85F;
    p.setPen(Qt::NoPen);
    p.setBrush(qcolour(box));
    p.drawRoundedRect(QRectF(legend.x, legend.y, legend.width, legend.height), 3.0, 3.0);
    p.setBrush(Qt::NoBrush);
    for (const LegendLayout::Row& row : legend.rows)
        paint_text(p, CanvasText{row.entry.text, row.at, legend_text_size, AlignX::Left,
                                 AlignY::Top, row.entry.colour, 0.0F});
}

QRectF canvas_bounds(const Canvas& canvas) {
    QRectF bounds;
    for (const CanvasItem& item : canvas.items) {
        QRectF r;
        if (const auto* line = std::get_if<CanvasLine>(&item))
            r = QRectF(qpoint(line->from), qpoint(line->to)).normalized();
        else if (const auto* rect = std::get_if<CanvasRect>(&item))
            r = QRectF(rect->x, rect->y, rect->width, rect->height);
        else if (const auto* text = std::get_if<CanvasText>(&item))
            r = text_box(*text, QFontMetricsF(chart_font(text->size))).translated(qpoint(text->at));
        bounds = bounds.united(r.adjusted(-2, -2, 2, 2));
    }
    return bounds;
}

void paint_chart(QPainter& p, ChartStore& store, ChartPaintCache& cache, const ChartLayout& layout,
                 PlotPoint plot_origin, Colour text, double scale) {
    {
        auto state = store.state.borrow_mut();
        if (state->paths_stale)
            rebuild_trace_paths(*state);
        else
            refresh_trace_paths(*state);
    }
    auto state = store.state.borrow();
    const QSizeF chart_size(layout.width, layout.height);
    const QSizeF plot_size(state->width, state->height);
    const auto key = [&](const BorrowCell<LayerCache>& cell, QSizeF size) {
        auto c = cell.borrow();
        const QSize whole(dsp::saturating_cast<int>(std::round(size.width())),
                          dsp::saturating_cast<int>(std::round(size.height())));
        return ChartPaintCache::Key{c->group(), c->revision(), whole, scale};
    };

    const ChartPaintCache::Key axes_key = key(store.axes_cache, chart_size);
    if (!image_current(cache.axes_key, axes_key)) {
        cache.axes = blank_image(chart_size, scale);
        QPainter ip(&cache.axes);
        ip.setRenderHint(QPainter::Antialiasing);
        paint_canvas(ip, axes_layer(*state, layout, plot_origin, text));
        cache.axes_key = axes_key;
        ++cache.axes_draws;
    }
    const ChartPaintCache::Key readout_key = key(store.readout_cache, chart_size);
    if (!image_current(cache.readout_key, readout_key)) {
        cache.readout = readout_layer(*state, layout, text);
        cache.readout_key = readout_key;
        ++cache.readout_draws;
    }
    const ChartPaintCache::Key trace_key = key(store.trace_cache, plot_size);
    if (!image_current(cache.traces_key, trace_key)) {
        cache.traces = blank_image(plot_size, scale);
        QPainter ip(&cache.traces);
        ip.setRenderHint(QPainter::Antialiasing);
        paint_trace_layer(ip, *state);
        cache.traces_key = trace_key;
        ++cache.trace_draws;
    }

    p.drawImage(QPointF(0, 0), cache.axes);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setClipRect(QRectF(0, 0, layout.width, layout.height), Qt::IntersectClip);
    paint_canvas(p, cache.readout);
    p.restore();

    p.save();
    p.translate(layout.plot_area.x, layout.plot_area.y);
    p.setClipRect(QRectF(1, 0, state->width - 2, state->height - 1), Qt::IntersectClip);
    p.drawImage(QPointF(0, 0), cache.traces);
    p.restore();
}

} // namespace merovane::chart
