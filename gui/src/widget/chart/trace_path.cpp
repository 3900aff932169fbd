#include "gui/widget/chart/trace_path.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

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

namespace {

// The squared distance from `p` to the segment a-b.
float segment_distance2(PlotPoint p, PlotPoint a, PlotPoint b) {
    const float dx = b.x - a.x;
    const float dy = b.y - a.y;
    const float length2 = dx * dx + dy * dy;
    float t = 0.0F;
    if (length2 > 0.0F)
        t = std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / length2, 0.0F, 1.0F);
    const float ex = a.x + t * dx - p.x;
    const float ey = a.y + t * dy - p.y;
    return ex * ex + ey * ey;
}

bool finite(PlotPoint p) {
    return std::isfinite(p.x) && std::isfinite(p.y);
}

} // namespace

Polyline simplify_polyline(const Polyline& line, float tolerance) {
    const std::vector<PlotPoint>& pts = line.points;
    if (pts.size() < 3)
        return line;
    const float limit2 = tolerance * tolerance;
    // Curves are finite but for rare faults: then the checks per point can
    // go, which makes the search several times faster with the same result.
    const bool all_finite = std::all_of(pts.begin(), pts.end(), finite);
    std::vector<bool> keep(pts.size(), false);
    keep.front() = true;
    keep.back() = true;
    // Ranges still to split, as (first, last) index pairs; no recursion.
    std::vector<std::pair<std::size_t, std::size_t>> ranges{{0, pts.size() - 1}};
    while (!ranges.empty()) {
        const auto [first, last] = ranges.back();
        ranges.pop_back();
        if (last - first < 2)
            continue;
        std::size_t farthest = first;
        float far2 = -1.0F;
        if (all_finite) {
            const PlotPoint a = pts[first];
            const PlotPoint b = pts[last];
            for (std::size_t i = first + 1; i < last; ++i) {
                const float d2 = segment_distance2(pts[i], a, b);
                if (d2 > far2) {
                    far2 = d2;
                    farthest = i;
                }
            }
        } else {
            for (std::size_t i = first + 1; i < last; ++i) {
                // A point that is not finite is never dropped (nor are its
                // ends judged by it).
                const float d2 = finite(pts[i]) && finite(pts[first]) && finite(pts[last])
                                     ? segment_distance2(pts[i], pts[first], pts[last])
                                     : std::numeric_limits<float>::infinity();
                if (d2 > far2) {
                    far2 = d2;
                    farthest = i;
                }
            }
        }
        if (far2 > limit2) {
            keep[farthest] = true;
            ranges.emplace_back(first, farthest);
            ranges.emplace_back(farthest, last);
        }
    }
    Polyline out;
    for (std::size_t i = 0; i < pts.size(); ++i)
        if (keep[i])
            out.points.push_back(pts[i]);
    return out;
}

} // namespace merovane::chart
