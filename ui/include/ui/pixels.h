// The two units of length. View pixels are what views, records, widget
// cores and their events measure in: the zoom is already applied to them.
// Screen pixels are Qt's device-independent pixels: what the window system
// reports, places windows in and Qt widgets measure in. Only `Scale`
// (metrics.h) converts between the two.
#pragma once

namespace ui {

// View pixels.
struct Point {
    double x = 0, y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};
struct Size {
    double width = 0, height = 0;
    friend bool operator==(const Size&, const Size&) = default;
};
// A rectangle; `contains` is the half-open test (x <= p.x < x + width).
struct Rect {
    double x = 0, y = 0, width = 0, height = 0;
    [[nodiscard]] bool contains(Point p) const {
        return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height;
    }
    friend bool operator==(const Rect&, const Rect&) = default;
};

// Screen pixels: window positions and sizes as the window system has them,
// whatever the zoom.
struct ScreenPoint {
    double x = 0, y = 0;
    friend bool operator==(const ScreenPoint&, const ScreenPoint&) = default;
};
struct ScreenSize {
    double width = 0, height = 0;
    friend bool operator==(const ScreenSize&, const ScreenSize&) = default;
};

} // namespace ui
