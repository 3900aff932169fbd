// Painting the styles' boxes (fill or gradient, border, per-corner radii),
// and holding a widget's style function by status.
#pragma once

#include "ui/style.h"

#include <QEvent>
#include <QPainterPath>
#include <QRectF>
#include <QWidget>
#include <concepts>
#include <type_traits>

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
    // Repaints when a function is set or removed, unless the new one gives
    // what the last gave in every status: every view builds its functions
    // anew.
    void set(QWidget& widget, Fn fn, const Theme* theme) {
        const bool had = static_cast<bool>(fn_);
        const bool same = had && fn && theme == theme_ && same_looks(fn_, fn, this->theme());
        fn_ = std::move(fn);
        theme_ = theme;
        if (fn_)
            widget.setAttribute(Qt::WA_Hover, true);
        if ((had || fn_) && !same)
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
    static bool same_looks(const Fn& a, const Fn& b, const Theme& theme) {
        constexpr WidgetStatus statuses[] = {WidgetStatus::Idle, WidgetStatus::Hovered,
                                             WidgetStatus::Pressed, WidgetStatus::Disabled,
                                             WidgetStatus::Focused};
        if constexpr (std::is_invocable_v<const Fn&, const Theme&, WidgetStatus>) {
            using Look = std::invoke_result_t<const Fn&, const Theme&, WidgetStatus>;
            if constexpr (std::equality_comparable<Look>) {
                for (const WidgetStatus status : statuses)
                    if (!(a(theme, status) == b(theme, status)))
                        return false;
                return true;
            }
        } else if constexpr (std::is_invocable_v<const Fn&, const Theme&, WidgetStatus, bool>) {
            // Checked or not, on or off.
            using Look = std::invoke_result_t<const Fn&, const Theme&, WidgetStatus, bool>;
            if constexpr (std::equality_comparable<Look>) {
                for (const WidgetStatus status : statuses)
                    for (const bool on : {false, true})
                        if (!(a(theme, status, on) == b(theme, status, on)))
                            return false;
                return true;
            }
        }
        return false;
    }

    Fn fn_;
    const Theme* theme_ = nullptr;
};

} // namespace ui::widgets
