// Dashes cut out of a polyline: where they fall on a straight line, and that
// stroking them with the solid pen gives the pixels of the dashed pen over
// the whole line, for lines with bends inside dashes, zero-length steps,
// offsets into a dash or a gap, and stretches far outside the device.
#include "gui/widget/chart/polyline_dashes.h"
#include "pixel_difference.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <cmath>
#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace merovane::chart {
// Named apart from the chart painter test it shares a unity batch with.
namespace polyline_dashes_test {
namespace {

QPen dashed_pen(double width, double offset) {
    QPen pen(QColor(200, 120, 40, 230), width);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    pen.setDashPattern({9.0 / width, 4.0 / width});
    pen.setDashOffset(offset);
    return pen;
}

constexpr QSize device_size(420, 300);

QImage blank() {
    QImage image(device_size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

QImage drawn_dashed(const std::vector<QPointF>& line, const QPen& pen) {
    QImage image = blank();
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(pen);
    p.drawPolyline(line.data(), static_cast<int>(line.size()));
    return image;
}

QImage drawn_from_dashes(const std::vector<QPointF>& line, const QPen& pen) {
    const PolylineDashes dashes =
        cut_into_dashes(line, pen, QRectF(QPointF(0, 0), device_size)).value();
    QPainterPath path;
    for (std::size_t i = 0; i < dashes.count(); ++i)
        add_dash_to_path(path, dashes.dash(i));
    QPen solid(pen.color(), pen.widthF());
    solid.setCapStyle(pen.capStyle());
    solid.setJoinStyle(pen.joinStyle());
    QImage image = blank();
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(solid);
    p.drawPath(path);
    return image;
}

using testing::differing_pixels;

TEST(PolylineDashes, DashesOnAStraightLineFollowThePatternAndItsOffset) {
    const std::vector<QPointF> line{{10, 50}, {60, 50}};
    // 9 on, 4 off at width 1; an offset of 11 starts 2 into the gap.
    const PolylineDashes plain = cut_into_dashes(line, dashed_pen(1.0, 0.0), {}).value();
    ASSERT_EQ(plain.count(), 4U);
    EXPECT_EQ(plain.dash(0)[0], QPointF(10, 50));
    EXPECT_EQ(plain.dash(0)[1], QPointF(19, 50));
    EXPECT_EQ(plain.dash(1)[0], QPointF(23, 50));
    EXPECT_EQ(plain.dash(3)[1], QPointF(58, 50));
    const PolylineDashes offset = cut_into_dashes(line, dashed_pen(1.0, 11.0), {}).value();
    ASSERT_GE(offset.count(), 1U);
    EXPECT_EQ(offset.dash(0)[0], QPointF(12, 50));
    // A dash that runs over a bend keeps the bend.
    const std::vector<QPointF> bend{{0, 0}, {5, 0}, {5, 20}};
    const PolylineDashes bent = cut_into_dashes(bend, dashed_pen(1.0, 0.0), {}).value();
    ASSERT_GE(bent.count(), 1U);
    ASSERT_EQ(bent.dash(0).size(), 3U);
    EXPECT_EQ(bent.dash(0)[1], QPointF(5, 0));
    EXPECT_EQ(bent.dash(0)[2], QPointF(5, 4));
    // Stretches clear of the device are walked, not cut: a line running a
    // long way out gives the dashes near the device only, and the pattern
    // stays in step when it comes back.
    const std::vector<QPointF> far_out{{10, 50}, {10, 100000}, {20, 100000}, {20, 50}};
    const PolylineDashes near =
        cut_into_dashes(far_out, dashed_pen(1.0, 0.0), {0, 0, 420, 300}).value();
    EXPECT_LT(near.count(), 60U);
    EXPECT_GT(cut_into_dashes(far_out, dashed_pen(1.0, 0.0), {}).value().count(), 15000U);
    // A line too long to cut, or not finite, is left to the dashed pen.
    const std::vector<QPointF> endless{{0, 10}, {3e38, 10}};
    EXPECT_FALSE(cut_into_dashes(endless, dashed_pen(2.5, 0.0), {0, 0, 3e38, 300}).has_value());
    const std::vector<QPointF> past{{0, -3e38}, {5, 3e38}, {9, -3e38}};
    EXPECT_FALSE(cut_into_dashes(past, dashed_pen(2.5, 0.0), {0, 0, 1, 1}).has_value());
    const std::vector<QPointF> broken{{0, 10}, {std::nan(""), 10}, {40, 10}};
    EXPECT_FALSE(cut_into_dashes(broken, dashed_pen(2.5, 0.0), {}).has_value());
    // Nothing to cut.
    const std::vector<QPointF> point{{0, 0}};
    EXPECT_EQ(cut_into_dashes(point, dashed_pen(1.0, 0.0), {}).value().count(), 0U);
    EXPECT_EQ(cut_into_dashes(line, QPen(Qt::red, 2.5), {}).value().count(), 0U);
}

// A wandering line of `n` points from the left edge rightwards.
std::vector<QPointF> wandering(unsigned seed, int n, double step, double spread) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> dx(0.2 * step, step);
    std::uniform_real_distribution<double> dy(-spread, spread);
    std::vector<QPointF> line{{3.0, 150.0}};
    for (int i = 1; i < n; ++i) {
        const QPointF last = line.back();
        line.emplace_back(last.x() + dx(random), std::clamp(last.y() + dy(random), 5.0, 295.0));
    }
    return line;
}

TEST(PolylineDashes, StrokedDashesHaveThePixelsOfTheDashedPen) {
    struct Case {
        const char* name;
        std::vector<QPointF> line;
        double width;
        double offset; // pen widths
    };
    const Case cases[] = {
        // Every dash two points: the path must not reach the engine as lines.
        {"Straight", {{4.5, 40.25}, {410.0, 61.0}}, 2.5, 0.0},
        {"StraightFromMidGap", {{4.5, 40.25}, {410.0, 61.0}}, 2.5, 4.1},
        {"ShallowCurve", wandering(1, 64, 7.0, 1.5), 2.5, 0.0},
        {"SteepCurveBendsInsideDashes", wandering(2, 64, 6.0, 25.0), 2.5, 1.3},
        {"DenseSteps", wandering(3, 64, 1.5, 4.0), 3.5, 2.9},
        {"EmphasisedWidth", wandering(4, 40, 12.0, 30.0), 3.5, 0.0},
        {"ZeroLengthSteps",
         {{10, 10}, {30, 30}, {30, 30}, {60, 20}, {60, 20}, {200, 90}},
         2.5,
         0.5},
        // Out past the device and back: the engine skips the far stretches.
        {"LeavesTheDevice",
         {{10, 100}, {60, 120}, {90, -900}, {140, -950}, {170, 140}, {400, 150}},
         2.5,
         0.7},
        {"RunsFarOutAndBack",
         {{10, 50}, {13, 100000}, {40, 100000}, {43, 50}, {300, 80}},
         2.5,
         0.0},
        {"StartsFarOutside", {{-700, -600}, {-650, -620}, {40, 80}, {380, 200}}, 2.5, 0.0},
    };
    for (const Case& c : cases) {
        const QPen pen = dashed_pen(c.width, c.offset);
        const QImage reference = drawn_dashed(c.line, pen);
        const QImage dashes_image = drawn_from_dashes(c.line, pen);
        EXPECT_EQ(differing_pixels(dashes_image, reference), 0) << c.name;
        // The dashes were drawn at all.
        EXPECT_GT(differing_pixels(reference, blank()), 100) << c.name;
    }
}

} // namespace
} // namespace polyline_dashes_test
} // namespace merovane::chart
