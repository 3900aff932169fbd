/*
 * Compares what a window has put on the screen with a fresh full paint of it, pixel by pixel, and
 * names the widgets where the two differ. screen_difference takes both pictures and uses
 * painter_at to charge each differing pixel to a widget; name_of words that widget, and describe
 * makes one message of it all. No result means that the pictures match or that there was nothing
 * to compare.
 */
#include "ui/testing/screen_check.h"

#include "ui/reconciler.h"

#include <QCoreApplication>
#include <QEvent>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QVariant>
#include <QWidget>
#include <cxxabi.h>
#include <map>
#include <memory>
#include <sstream>
#include <typeinfo>

namespace ui::testing {

namespace {

// Both pictures need the same 32-bit format, as their scan lines are read as QRgb values and
// compared bit for bit.
QImage comparable(const QPixmap& p) {
    return p.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// The top-most shown widget at `at` (window pixels), children before their
// parent, later siblings above earlier ones. Unlike QWidget::childAt this
// counts widgets that take no pointer: they paint too.
const QWidget* painter_at(const QWidget& w, QPoint at) {
    // Qt keeps children in stacking order with the top one last, hence the walk from the end.
    // Children that are windows of their own are not part of this picture.
    const QObjectList& kids = w.children();
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
        const auto* child = qobject_cast<const QWidget*>(*it);
        if (!child || child->isWindow() || !child->isVisible())
            continue;
        // The first child hit decides, even if it paints nothing at this point. The point is moved
        // into the child's coordinates before going deeper.
        if (child->geometry().contains(at))
            return painter_at(*child, at - child->pos());
    }
    return &w;
}

std::string type_name(const QWidget& w) {
    const char* mangled = typeid(w).name();
    int status = 0;
    // __cxa_demangle returns memory from malloc, so free has to be the deleter. If it fails, the
    // mangled name is used.
    const std::unique_ptr<char, void (*)(void*)> plain(
        abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    return status == 0 && plain ? std::string(plain.get()) : std::string(mangled);
}

std::string name_of(const QWidget& w, const QWidget& window, const Reconciler* names) {
    std::string name;
    if (names)
        for (const ElementRef& e : names->elements())
            if (e.widget == &w && !e.key.empty()) {
                name = "\"" + e.key + "\" ";
                break;
            }
    // The nearest keyed ancestor helps find an unkeyed widget.
    std::string within;
    if (names && name.empty())
        for (const QWidget* up = w.parentWidget(); up && up != &window && within.empty();
             up = up->parentWidget())
            for (const ElementRef& e : names->elements())
                if (e.widget == up && !e.key.empty()) {
                    within = " in \"" + e.key + "\"";
                    // Leaves the inner loop only; the climb itself stops because within is no
                    // longer empty.
                    break;
                }
    const QRect r(w.mapTo(&window, QPoint(0, 0)), w.size());
    std::ostringstream out;
    out << name << type_name(w) << within << " at " << r.x() << "," << r.y() << " " << r.width()
        << "x" << r.height();
    return out.str();
}

} // namespace

std::optional<ScreenDifference> screen_difference(QWidget& window, const Reconciler* names) {
    // Repaints asked for and not yet made are the program's to make first.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
    QScreen* screen = window.screen();
    if (!screen || !window.isVisible() || !window.windowHandle())
        return std::nullopt;
    // Reads the picture already on the screen, while window.grab() below has the widgets paint
    // anew into a pixmap.
    const QImage held = comparable(screen->grabWindow(window.winId()));
    if (held.isNull())
        return std::nullopt; // never flushed
    // The property is set for the grab alone. Setting an invalid QVariant afterwards removes it,
    // so ordinary paints do not see it.
    window.setProperty(full_render_property, true);
    const QImage fresh = comparable(window.grab());
    window.setProperty(full_render_property, QVariant());
    ScreenDifference d;
    if (held.size() != fresh.size()) {
        // Pictures of different sizes are not compared by pixel. A screen of 800x600 against a
        // repaint of 640x700 gives bounds of 800x700 and 560000 pixels.
        d.bounds = QRect(QPoint(0, 0), held.size().expandedTo(fresh.size()));
        d.pixels = static_cast<long>(d.bounds.width()) * d.bounds.height();
        d.widgets.push_back("the whole window (screen " + std::to_string(held.width()) + "x" +
                            std::to_string(held.height()) + ", repaint " +
                            std::to_string(fresh.width()) + "x" + std::to_string(fresh.height()) +
                            ")");
        return d;
    }
    const double dpr = fresh.devicePixelRatio() > 0 ? fresh.devicePixelRatio() : 1.0;
    std::map<const QWidget*, long> by_widget;
    std::vector<const QWidget*> order;
    for (int y = 0; y < held.height(); ++y) {
        const auto* a = reinterpret_cast<const QRgb*>(held.constScanLine(y));
        const auto* b = reinterpret_cast<const QRgb*>(fresh.constScanLine(y));
        for (int x = 0; x < held.width(); ++x) {
            if (a[x] == b[x])
                continue;
            ++d.pixels;
            d.bounds |= QRect(x, y, 1, 1);
            // Image pixels become the logical pixels widgets are placed in: at a ratio of 2,
            // column 301 is 150. The bounds stay in image pixels.
            const QPoint at(static_cast<int>(x / dpr), static_cast<int>(y / dpr));
            const QWidget* w = painter_at(window, at);
            // A widget new to the map counts 0 and is added to order at its first pixel. The
            // report thus lists widgets as met from the top down, not by their address in the map.
            if (by_widget[w]++ == 0)
                order.push_back(w);
        }
    }
    if (d.pixels == 0)
        return std::nullopt;
    for (const QWidget* w : order)
        d.widgets.push_back(name_of(*w, window, names) + " (" + std::to_string(by_widget[w]) +
                            " px)");
    return d;
}

std::string describe(const ScreenDifference& d) {
    std::ostringstream out;
    out << d.pixels << " pixels differ between the screen and a full repaint, within "
        << d.bounds.x() << "," << d.bounds.y() << " " << d.bounds.width() << "x"
        << d.bounds.height() << "; painted by:";
    for (const std::string& w : d.widgets)
        out << "\n  " << w;
    return out.str();
}

} // namespace ui::testing
