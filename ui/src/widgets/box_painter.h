// Painting the styles' boxes (fill or gradient, border, per-corner radii),
// and holding a widget's style function by status.
#pragma once

#include "ui/style.h"

#include <QEvent>
#include <QPainterPath>
#include <QRectF>
#include <QWidget>

class QPainter;

namespace ui::widgets {

// The radii of a style: its own per corner, else `radius` on every corner.
[[nodiscard]] inline Radii radii_of(const std::optional<Radii>& radii, double radius) {
    return radii ? *radii : Radii::all(radius);
}

// A rectangle with each corner rounded by its radius (device pixels).
[[nodiscard]] QPainterPath rounded_path(const QRectF& r, const Radii& radii);

// Paints `style` over `area` (device pixels); `factor` is the zoom. The
// border lies inside the area. Nothing is painted for an empty style.
void paint_box(QPainter& p, const QRectF& area, const ContainerStyle& style, double factor);

// Paints `shadow` of a box over `box` with `radii` (device pixels, zoomed
// by `factor`) outside the box only, so a translucent box shows no shadow
// through it.
void paint_shadow(QPainter& p, const QRectF& box, const Radii& radii, const Shadow& shadow,
                  double factor);

// The margin a container keeps around its box for its shadow, in device
// pixels; none without a shadow.
[[nodiscard]] int shadow_margin(const ContainerStyle& style, double factor);

// A widget's style function and theme; the status is read from the widget.
template <class Fn>
class StatusStyle {
public:
    // Repaints when a function is set or removed.
    void set(QWidget& widget, Fn fn, const Theme* theme) {
        const bool had = static_cast<bool>(fn_);
        fn_ = std::move(fn);
        theme_ = theme;
        if (fn_)
            widget.setAttribute(Qt::WA_Hover, true);
        if (had || fn_)
            widget.update();
    }
    explicit operator bool() const { return static_cast<bool>(fn_); }
    [[nodiscard]] const Fn& fn() const { return fn_; }
    [[nodiscard]] const Theme& theme() const {
        static const Theme fallback;
        return theme_ ? *theme_ : fallback;
    }
    // Whether an event of this type may change the widget's status.
    [[nodiscard]] bool repaints_on(QEvent::Type t) const {
        return fn_ && (t == QEvent::HoverEnter || t == QEvent::HoverLeave || t == QEvent::FocusIn ||
                       t == QEvent::FocusOut || t == QEvent::EnabledChange);
    }

private:
    Fn fn_;
    const Theme* theme_ = nullptr;
};

} // namespace ui::widgets
