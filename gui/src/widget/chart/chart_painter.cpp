#include "gui/widget/chart/chart_painter.h"

#include "dsp/numeric.h"
#include "gui/widget/chart/axes_layer.h"
#include "gui/widget/chart/polyline_dashes.h"
#include "gui/widget/chart/readout_layer.h"
#include "gui/widget/chart/serial_fill.h"
#include "gui/widget/chart/trace_layer.h"
#include "gui/widget/chart/trace_path_upkeep.h"
#include "ui/qt_pixels.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QTransform>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <optional>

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

// The columns a stroke is painted in, in logical pixels: pieces of a curve
// whose points all lie farther than `margin` outside are left out.
struct Columns {
    double left = 0.0;
    double right = 0.0;
    double margin = 0.0;

    [[nodiscard]] bool meet(double lo, double hi) const {
        return hi >= left - margin && lo <= right + margin;
    }
};

// Joins and caps reach at most the miter limit (2 widths) beside a point;
// the peak marker 5 px.
double stroke_reach(float width) {
    return 4.0 * width + 8.0;
}

// The points of `chunk` a stroke needs within `columns`: from the last point
// before them to the first one after them, or all of them where x runs
// backwards somewhere.
std::pair<std::size_t, std::size_t> points_reaching(std::span<const PlotPoint> chunk,
                                                    const Columns& columns) {
    for (std::size_t i = 1; i < chunk.size(); ++i)
        if (chunk[i].x < chunk[i - 1].x)
            return {0, chunk.size()};
    std::size_t first = 0;
    while (first + 1 < chunk.size() && chunk[first + 1].x < columns.left - columns.margin)
        ++first;
    std::size_t end = chunk.size();
    while (end > first + 2 && chunk[end - 2].x > columns.right + columns.margin)
        --end;
    return {first, end};
}

double segment_length(const QPointF& a, const QPointF& b) {
    return std::hypot(b.x() - a.x(), b.y() - a.y());
}

// The dash pattern's offset, in pen widths, `run` pixels along a line.
double dash_offset_at(double run, const QPen& pen) {
    const double period = (dash_on + dash_off) / pen.widthF();
    return std::fmod(run / pen.widthF(), period);
}

// Walks a polyline in chunks of at most 64 points, calling `draw` with each
// chunk's points, the range of them to draw and, for `dashed`, the dash
// pattern's offset at the first point drawn, so the pattern runs on across
// the chunk joins. With `columns`, only the part of each chunk that can
// reach them is drawn.
template <class Draw>
void walk_chunks(const Polyline& line, const QPen& pen, bool dashed,
                 const std::optional<Columns>& columns, Draw&& draw) {
    double run = 0.0;
    QPolygonF polygon;
    for (const std::span<const PlotPoint> chunk : stroke_chunks(line)) {
        std::size_t first = 0;
        std::size_t end = chunk.size();
        if (columns) {
            if (!columns->meet(std::min(chunk.front().x, chunk.back().x),
                               std::max(chunk.front().x, chunk.back().x)) &&
                std::none_of(chunk.begin(), chunk.end(), [&](const PlotPoint& point) {
                    return columns->meet(point.x, point.x);
                })) {
                first = end = 0;
            } else {
                std::tie(first, end) = points_reaching(chunk, *columns);
            }
        }
        polygon.clear();
        polygon.reserve(static_cast<qsizetype>(chunk.size()));
        for (const PlotPoint& point : chunk)
            polygon.push_back(qpoint(point));
        // The dash pattern at the first point drawn.
        double start = run;
        for (std::size_t i = 1; i <= first && dashed; ++i)
            start += segment_length(polygon[static_cast<qsizetype>(i - 1)],
                                    polygon[static_cast<qsizetype>(i)]);
        if (end > first + 1)
            draw(std::span<const QPointF>(polygon.constData() + first, end - first),
                 dashed ? dash_offset_at(start, pen) : 0.0);
        if (dashed)
            for (qsizetype i = 1; i < polygon.size(); ++i)
                run += segment_length(polygon[i - 1], polygon[i]);
    }
}

// A polyline in chunks; `dashed` keeps the dash pattern running across the
// chunk joins.
void stroke_polyline(QPainter& p, const Polyline& line, QPen pen, bool dashed,
                     const std::optional<Columns>& columns) {
    walk_chunks(line, pen, dashed, columns, [&](std::span<const QPointF> points, double offset) {
        if (dashed)
            pen.setDashOffset(offset);
        p.setPen(pen);
        p.drawPolyline(points.data(), static_cast<int>(points.size()));
    });
}

// Qt clips a path that reaches far beyond its device before rasterising
// it, so a column draws such a stroke unlike one painter over the layer.
bool within_height(const Polyline& line, double height) {
    return std::all_of(line.points.begin(), line.points.end(), [height](const PlotPoint& point) {
        return point.y >= 0.0F && point.y <= height;
    });
}

bool within_height(const PolylineDashes& dashes, double height) {
    return std::all_of(dashes.points.begin(), dashes.points.end(), [height](const QPointF& point) {
        return point.y() >= 0.0 && point.y() <= height;
    });
}

void draw_peak_marker(QPainter& p, float x, Colour colour) {
    QPolygonF triangle;
    for (const PlotPoint& point : peak_marker_triangle(x))
        triangle.push_back(qpoint(point));
    p.setPen(Qt::NoPen);
    p.setBrush(qcolour(colour));
    p.drawPolygon(triangle);
    p.setBrush(Qt::NoBrush);
}

// One step of drawing the trace layer in order: either through every column
// painter (each with its column's extent), or through the painter over the
// whole layer.
struct LayerStep {
    std::function<void(QPainter&, const Columns&)> column;
    std::function<void(QPainter&)> whole;
};

// The dashes of one chunk of the phase and how far each reaches sideways.
struct ChunkDashes {
    PolylineDashes dashes;
    std::vector<std::pair<double, double>> spans; // lowest and highest x of each dash
};

// The dashed phase: each chunk cut into its dashes as the engine would cut
// it, then each column strokes the dashes that can reach it with the solid
// pen, one path per chunk as the dashed stroke is one fill. A chunk that
// leaves the layer's height, or is not cut (far too long, or not finite),
// is drawn dashed over the whole layer.
void plan_dashed_phase(std::vector<LayerStep>& steps, const Polyline& line, QPen dashed,
                       const QPen& solid, const QRectF& device, double height) {
    const double margin = stroke_reach(static_cast<float>(solid.widthF()));
    walk_chunks(
        line, dashed, true, std::nullopt, [&](std::span<const QPointF> points, double offset) {
            dashed.setDashOffset(offset);
            auto chunk = std::make_shared<ChunkDashes>();
            std::optional<PolylineDashes> dashes = cut_into_dashes(points, dashed, device);
            if (dashes)
                chunk->dashes = std::move(*dashes);
            if (!dashes || !within_height(chunk->dashes, height)) {
                steps.push_back(
                    {{}, [dashed, line = QPolygonF(points.begin(), points.end())](QPainter& p) {
                         p.setPen(dashed);
                         p.drawPolyline(line);
                     }});
                return;
            }
            for (std::size_t d = 0; d < chunk->dashes.count(); ++d) {
                const std::span<const QPointF> dash = chunk->dashes.dash(d);
                const auto [lo, hi] = std::minmax_element(
                    dash.begin(), dash.end(),
                    [](const QPointF& a, const QPointF& b) { return a.x() < b.x(); });
                chunk->spans.emplace_back(lo->x(), hi->x());
            }
            steps.push_back(
                {[chunk, solid, margin](QPainter& p, Columns columns) {
                     columns.margin = margin;
                     QPainterPath path;
                     for (std::size_t d = 0; d < chunk->spans.size(); ++d)
                         if (columns.meet(chunk->spans[d].first, chunk->spans[d].second))
                             add_dash_to_path(path, chunk->dashes.dash(d));
                     if (path.isEmpty())
                         return;
                     p.setPen(solid);
                     p.drawPath(path);
                 },
                 {}});
        });
}

// The steps of the trace layer's curves: magnitude, peak marker and phase of
// each in turn.
std::vector<LayerStep> plan_trace_layer(const ChartState& state, const QRectF& device,
                                        double height) {
    std::vector<LayerStep> steps;
    for (const TraceStroke& stroke : trace_layer_strokes(state)) {
        const TracePath* path = stroke.path;
        QPen pen = line_pen(stroke.colour, stroke.width);
        if (within_height(path->magnitude_stroke, height)) {
            steps.push_back(
                {[path, pen, margin = stroke_reach(stroke.width)](QPainter& p, Columns columns) {
                     columns.margin = margin;
                     stroke_polyline(p, path->magnitude_stroke, pen, false, columns);
                 },
                 {}});
        } else {
            steps.push_back({{}, [path, pen](QPainter& p) {
                                 stroke_polyline(p, path->magnitude_stroke, pen, false,
                                                 std::nullopt);
                             }});
        }
        if (path->peak_marker_x)
            steps.push_back({{}, [x = *path->peak_marker_x, colour = stroke.colour](QPainter& p) {
                                 draw_peak_marker(p, x, colour);
                             }});
        if (state.show_phase) {
            const QPen solid = pen;
            pen.setDashPattern({dash_on / stroke.width, dash_off / stroke.width});
            for (const Polyline& line : path->phase_strokes)
                plan_dashed_phase(steps, line, pen, solid, device, height);
        }
    }
    return steps;
}

// At most this many threads draw the columns of one layer.
constexpr std::size_t column_groups = 4;

void paint_legend(QPainter& p, const ChartState& state) {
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

bool image_current(const ChartPaintCache::Key& key, const ChartPaintCache::Key& wanted) {
    return key == wanted;
}

// The key a layer of `size` (logical pixels) at `scale` is drawn for now;
// `more` counts changes kept elsewhere (both only grow, so their sum moves
// on with either).
ChartPaintCache::Key layer_key(const BorrowCell<LayerCache>& cell, QSizeF size, ui::Scale scale,
                               std::uint64_t more = 0) {
    auto c = cell.borrow();
    const QSize whole(dsp::saturating_cast<int>(std::round(size.width())),
                      dsp::saturating_cast<int>(std::round(size.height())));
    return ChartPaintCache::Key{c->group(), c->revision() + more, whole, scale};
}

// Makes `image` a transparent layer of the logical size at `scale`, one
// image pixel to a screen pixel. An image of the right size is cleared in
// place: a fresh one per paint costs the allocation and its page faults
// again.
void clear_layer(QImage& image, QSizeF logical, ui::Scale scale) {
    // Far larger than any screen, or not a number: a 1 x 1 image.
    const auto side = [scale](double v) {
        const int px = dsp::saturating_cast<int>(std::ceil(scale.fpx(v)));
        return px > 0 && px <= 16384 ? px : 1;
    };
    const QSize pixels(side(logical.width()), side(logical.height()));
    if (image.size() != pixels || image.format() != QImage::Format_ARGB32_Premultiplied)
        image = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    // Transparent premultiplied pixels are all-zero bytes.
    if (!image.isNull())
        std::memset(image.bits(), 0, static_cast<std::size_t>(image.sizeInBytes()));
}

// A painter on a layer's image that draws in the chart's logical pixels.
// The zoom is the painter's own transform: Qt 6.4 ignores an image's pixel
// ratio below 1, which drew the layers unzoomed at every zoom under 1.
void begin_layer(QPainter& painter, QImage& image, ui::Scale scale) {
    painter.begin(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    ui::zoom_painter(painter, scale);
}

// Draws a layer's image with its top-left corner at `at` (logical pixels of
// `p`), one image pixel to a screen pixel.
void draw_layer(QPainter& p, QPointF at, const QImage& image) {
    const QPointF corner = p.transform().map(at);
    p.save();
    p.setTransform(QTransform::fromTranslate(corner.x(), corner.y()));
    p.drawImage(QPointF(0, 0), image);
    p.restore();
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
    stroke_polyline(p, path.magnitude_stroke, pen, false, std::nullopt);
    if (path.peak_marker_x)
        draw_peak_marker(p, *path.peak_marker_x, colour);
    if (show_phase) {
        pen.setDashPattern({dash_on / width, dash_off / width});
        for (const Polyline& line : path.phase_strokes)
            stroke_polyline(p, line, pen, true, std::nullopt);
    }
}

void paint_trace_layer(QPainter& p, const ChartState& state) {
    for (const TraceStroke& stroke : trace_layer_strokes(state))
        draw_trace_path(p, *stroke.path, stroke.colour, state.show_phase, stroke.width);
    paint_legend(p, state);
}

void paint_trace_layer_in_columns(QImage& image, const ChartState& state) {
    if (image.isNull() || image.format() != QImage::Format_ARGB32_Premultiplied)
        return;
    // Drawn only at zoom 1 (see paint_chart): an image pixel is a logical
    // one.
    uchar* const bits = image.bits();
    // Views of the layer's pixels, so strokes land where one painter over
    // the whole image would put them.
    std::vector<QImage> views;
    std::vector<Columns> extents;
    for (int x0 = 0; x0 < image.width(); x0 += trace_column_pixels) {
        const int w = std::min(trace_column_pixels, image.width() - x0);
        views.emplace_back(bits + static_cast<std::ptrdiff_t>(x0) * 4, w, image.height(),
                           image.bytesPerLine(), image.format());
        extents.push_back(Columns{static_cast<double>(x0), static_cast<double>(x0 + w), 0.0});
    }
    QPainter whole(&image);
    whole.setRenderHint(QPainter::Antialiasing);
    const std::vector<LayerStep> steps = plan_trace_layer(
        state,
        whole.deviceTransform().inverted().mapRect(QRectF(0, 0, image.width(), image.height())),
        static_cast<double>(image.height()));

    // A run of column steps: the columns fall into a few groups drawn side
    // by side, each column taking the run's steps in order. Columns share
    // no pixels, so only the order within one column counts.
    const auto draw_columns = [&](std::size_t first, std::size_t end) {
        const std::size_t groups = std::min(column_groups, views.size());
        std::vector<std::function<void()>> paints;
        for (std::size_t g = 0; g < groups; ++g) {
            const std::size_t from = g * views.size() / groups;
            const std::size_t to = (g + 1) * views.size() / groups;
            paints.emplace_back([&, from, to] {
                for (std::size_t i = from; i < to; ++i) {
                    QPainter p(&views[i]);
                    p.setRenderHint(QPainter::Antialiasing);
                    p.setTransform(QTransform::fromTranslate(
                        -static_cast<double>(i) * trace_column_pixels, 0.0));
                    for (std::size_t k = first; k < end; ++k)
                        steps[k].column(p, extents[i]);
                }
            });
        }
        paint_side_by_side(paints);
    };
    for (std::size_t k = 0; k < steps.size();) {
        if (!steps[k].column) {
            steps[k].whole(whole);
            ++k;
            continue;
        }
        std::size_t end = k;
        while (end < steps.size() && steps[end].column)
            ++end;
        draw_columns(k, end);
        k = end;
    }
    paint_legend(whole, state);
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

PixelCentre pixel_centres(ui::Scale scale) {
    return [scale](double v) { return scale.pixel_centre(v); };
}

ui::Damage chart_damage(const ChartStore& store, const ChartPaintCache& cache,
                        const ChartLayout& layout, Colour text, ui::Scale scale) {
    auto state = store.state.borrow();
    const ChartPaintCache::Key axes_key =
        layer_key(store.axes_cache, QSizeF(layout.width, layout.height), scale);
    if (!image_current(cache.axes_key, axes_key) &&
        (cache.axes.isNull() || cache.axes_key.size != axes_key.size ||
         cache.axes_key.scale != axes_key.scale ||
         axes_layer(*state, layout, pixel_centres(scale), text) != cache.axes_canvas))
        return ui::Damage::all();
    ui::Damage damage;
    const auto add = [&damage](const QRectF& r) {
        if (!r.isEmpty())
            damage.areas.push_back({r.x(), r.y(), r.width(), r.height()});
    };
    if (!image_current(cache.traces_key,
                       layer_key(store.trace_cache, QSizeF(state->width, state->height), scale))) {
        const LayoutRect& a = layout.plot_area;
        add(QRectF(a.x, a.y, a.width, a.height));
    }
    auto pointer = store.pointer.borrow();
    if (!image_current(cache.readout_key,
                       layer_key(store.readout_cache, QSizeF(layout.width, layout.height), scale,
                                 pointer->readout_revision))) {
        const Canvas now = readout_layer(*state, pointer->hover, layout, text);
        if (now != cache.readout) {
            add(canvas_bounds(cache.readout));
            add(canvas_bounds(now));
        }
    }
    return damage;
}

void keep_trace_paths(ChartStore& store) {
    auto state = store.state.borrow_mut();
    if (state->paths_stale)
        rebuild_trace_paths(*state, paint_side_by_side);
    else
        refresh_trace_paths(*state);
}

void paint_chart(QPainter& p, const ChartStore& store, ChartPaintCache& cache,
                 const ChartLayout& layout, Colour text, ui::Scale scale) {
    auto state = store.state.borrow();
    const QSizeF chart_size(layout.width, layout.height);
    const QSizeF plot_size(state->width, state->height);
    const auto key = [scale](const BorrowCell<LayerCache>& cell, QSizeF size) {
        return layer_key(cell, size, scale);
    };

    const ChartPaintCache::Key axes_key = key(store.axes_cache, chart_size);
    const ChartPaintCache::Key trace_key = key(store.trace_cache, plot_size);
    bool draw_axes = false;
    Canvas axes;
    if (!image_current(cache.axes_key, axes_key)) {
        axes = axes_layer(*state, layout, pixel_centres(scale), text);
        // The same drawing at the same size and zoom is on the image already.
        draw_axes = cache.axes.isNull() || cache.axes_key.size != axes_key.size ||
                    cache.axes_key.scale != axes_key.scale || axes != cache.axes_canvas;
        if (!draw_axes)
            cache.axes_key = axes_key;
    }
    const bool draw_traces = !image_current(cache.traces_key, trace_key);
    if (draw_axes || draw_traces) {
        // The two layers are separate images, drawn side by side.
        std::vector<std::function<void()>> layers;
        if (draw_axes)
            layers.emplace_back([&] {
                clear_layer(cache.axes, chart_size, scale);
                QPainter ip;
                begin_layer(ip, cache.axes, scale);
                paint_canvas(ip, axes);
            });
        if (draw_traces)
            layers.emplace_back([&] {
                clear_layer(cache.traces, plot_size, scale);
                if (scale == ui::Scale{}) {
                    paint_trace_layer_in_columns(cache.traces, *state);
                } else {
                    QPainter ip;
                    begin_layer(ip, cache.traces, scale);
                    paint_trace_layer(ip, *state);
                }
            });
        paint_with_serial_fills([&] { paint_side_by_side(layers); });
        if (draw_axes) {
            cache.axes_key = axes_key;
            cache.axes_canvas = std::move(axes);
            ++cache.axes_draws;
        }
        if (draw_traces) {
            cache.traces_key = trace_key;
            ++cache.trace_draws;
        }
    }
    auto pointer = store.pointer.borrow();
    const ChartPaintCache::Key readout_key =
        layer_key(store.readout_cache, chart_size, scale, pointer->readout_revision);
    if (!image_current(cache.readout_key, readout_key)) {
        cache.readout = readout_layer(*state, pointer->hover, layout, text);
        cache.readout_key = readout_key;
        ++cache.readout_draws;
    }

    draw_layer(p, QPointF(0, 0), cache.axes);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setClipRect(QRectF(0, 0, layout.width, layout.height), Qt::IntersectClip);
    paint_canvas(p, cache.readout);
    p.restore();

    p.save();
    p.translate(layout.plot_area.x, layout.plot_area.y);
    p.setClipRect(QRectF(1, 0, state->width - 2, state->height - 1), Qt::IntersectClip);
    draw_layer(p, QPointF(0, 0), cache.traces);
    p.restore();
}

} // namespace merovane::chart
