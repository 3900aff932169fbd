// How many pixels two pictures of the same size differ in, for the chart's
// tests that hold a faster way of drawing to the pixels of the plain one.
#pragma once

#include <QImage>

namespace merovane::chart::testing {

inline int differing_pixels(const QImage& a, const QImage& b) {
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            n += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
    return n;
}

} // namespace merovane::chart::testing
