// Painting the response chart with Qt: the axes and trace layers as images
// kept per size and cache revision, the read-out as its command list, and
// the composition of the three over the widget.
#pragma once

#include "gui/widget/chart/axes_layer.h"
#include "gui/widget/chart/chart_canvas.h"
#include "gui/widget/chart/chart_layout.h"
#include "gui/widget/chart/chart_store.h"
#include "ui/metrics.h"
#include "ui/shell.h"

#include <QImage>
#include <QRect>
#include <cstdint>

class QPainter;

namespace merovane::chart {

// The finished drawings of one chart widget. A layer is drawn again when its
// store cache was cleared (revision), it belongs to another store (group),
// or the size or zoom differs; the axes only when their drawing differs
// too, since most changes that clear them (an edit, new traces) leave them
// as they were.
struct ChartPaintCache {
    struct Key {
        std::uint64_t group = 0;
        std::uint64_t revision = ~std::uint64_t{0};
        QSize size;
        ui::Scale scale;
        friend bool operator==(const Key&, const Key&) = default;
    };
    QImage axes;
    Key axes_key;
    Canvas axes_canvas; // what `axes` shows
    QImage traces;
    Key traces_key;
    Canvas readout;
    Key readout_key;
    // How often each layer was drawn, for tests and benchmarks.
    std::uint64_t axes_draws = 0;
    std::uint64_t trace_draws = 0;
    std::uint64_t readout_draws = 0;
};

// Replays `canvas` in the painter's current coordinates.
void paint_canvas(QPainter& painter, const Canvas& canvas);

// Strokes one curve: the magnitude solid, its peak marker, and with
// `show_phase` the phase dashed 9 on 4 off, long lines in short chunks.
void draw_trace_path(QPainter& painter, const TracePath& path, Colour colour, bool show_phase,
                     float width);

// Draws the trace layer (curves and legend) for a plot of the state's size.
void paint_trace_layer(QPainter& painter, const ChartState& state);

// The width in device pixels of the columns the trace layer is drawn in.
inline constexpr int trace_column_pixels = 64;

// The same drawing into `image` (premultiplied ARGB at zoom 1), pixel for
// pixel, with the curves stroked column by column: Qt's rasteriser keeps
// the cells of a scan line in a list it walks for every new cell, so one
// long shallow stroke costs the square of its length, and a column bounds
// it. The dashed phase is cut into its dashes first (`polyline_dashes.h`), each
// column stroking those that reach it. At other zooms Qt's stroker treats
// the pieces a column cuts off differently, so `paint_chart` uses one
// painter there.
void paint_trace_layer_in_columns(QImage& image, const ChartState& state);

// The area the read-out covers, in logical chart pixels (empty for none).
[[nodiscard]] QRectF canvas_bounds(const Canvas& canvas);

// What the next `paint_chart` with these arguments draws otherwise than the
// last one drew (`cache`): the whole chart for other axes, size or zoom;
// the plot for other curves (their cache moved on); the read-out's old and
// new areas for a read-out that reads otherwise. The widget repaints that
// alone.
// The pixel centres of a chart drawn at `scale`, for its axes layer.
[[nodiscard]] PixelCentre pixel_centres(ui::Scale scale);

[[nodiscard]] ui::Damage chart_damage(const ChartStore& store, const ChartPaintCache& cache,
                                      const ChartLayout& layout, Colour text, ui::Scale scale);

// Brings the store's trace paths up to date for its plot size, as the trace
// refresh leaves them: for an update that changed the state without it.
void keep_trace_paths(ChartStore& store);

// The three layers composed from the store as it stands (paths kept up to
// date), in logical pixels with the chart's top left at the painter's
// origin, which lies on the pixel grid; `scale` the zoom the painter
// applies.
void paint_chart(QPainter& painter, const ChartStore& store, ChartPaintCache& cache,
                 const ChartLayout& layout, Colour text, ui::Scale scale);

} // namespace merovane::chart
