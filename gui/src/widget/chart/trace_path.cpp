#include "gui/widget/chart/trace_path.h"

#include <algorithm>

namespace merovane::chart {

std::vector<std::span<const PlotPoint>> stroke_chunks(const Polyline& line,
                                                      std::size_t max_points) {
    std::vector<std::span<const PlotPoint>> chunks;
    max_points = std::max<std::size_t>(max_points, 2);
    const std::span<const PlotPoint> points(line.points);
    if (points.size() < 2)
        return chunks;
    for (std::size_t start = 0; start + 1 < points.size(); start += max_points - 1)
        chunks.push_back(points.subspan(start, std::min(max_points, points.size() - start)));
    return chunks;
}

} // namespace merovane::chart
