// A dashed polyline cut into its solid dashes, point for point as Qt's
// raster engine cuts it before stroking a wide dashed pen, so the dashes
// can be stroked with the solid pen dash by dash (near where they lie)
// with the pixels of the dashed pen over the whole line.
#pragma once

#include <QPointF>
#include <QRectF>
#include <cstddef>
#include <optional>
#include <span>
#include <vector>

class QPainterPath;
class QPen;

namespace merovane::chart {

struct PolylineDashes {
    // Every dash's points in turn; dash i ends before ends[i].
    std::vector<QPointF> points;
    std::vector<std::size_t> ends;

    [[nodiscard]] std::size_t count() const { return ends.size(); }
    [[nodiscard]] std::span<const QPointF> dash(std::size_t i) const {
        const std::size_t begin = i == 0 ? 0 : ends[i - 1];
        return std::span<const QPointF>(points).subspan(begin, ends[i] - begin);
    }
};

// The dashes of the polyline `line` drawn with the dashed, non-cosmetic
// `pen` (its pattern, offset, width and miter limit) on a device whose
// pixels cover `device` in the painter's coordinates: the engine leaves
// out the stretches that lie clear of the device, and so does this.
// Nothing for a pen without a pattern or a line of fewer than 2 points.
// None for a line with a point that is not finite, or one that holds more
// than `max_pattern_steps` dashes and gaps near the device (or passes by it
// at more than 2^31 periods): those are left to the dashed pen itself.
[[nodiscard]] std::optional<PolylineDashes> cut_into_dashes(std::span<const QPointF> line,
                                                            const QPen& pen, const QRectF& device,
                                                            std::size_t max_pattern_steps = 100000);

// Appends `dash` to `path` as an open subpath, so that stroking the path
// with the solid pen strokes the dash as the dashed pen does.
void add_dash_to_path(QPainterPath& path, std::span<const QPointF> dash);

} // namespace merovane::chart
