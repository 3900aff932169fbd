/*
 * Works out where Tab goes from a widget list the caller supplies, and later moves focus off a
 * widget that may not keep it. Both list functions apply one test to the widgets' state at the
 * time of the call and cache nothing.
 */
#include "focus_order.h"

#include <QMetaObject>
#include <QPointer>
#include <algorithm>
#include <utility>

namespace ui::detail {

bool tab_stop(const QWidget& w) {
    // isVisibleTo looks at the ancestors below the window, so a control counts even while the
    // window itself is still hidden.
    return (w.focusPolicy() & Qt::TabFocus) == Qt::TabFocus && w.isEnabled() &&
           w.isVisibleTo(w.window());
}

namespace {
// A stop of `root`'s part of its window.
bool stop_inside(const QWidget& w, const QWidget& root) {
    return (root.isWindow() || root.isAncestorOf(&w)) && w.window() == root.window() && tab_stop(w);
}
} // namespace

std::vector<QWidget*> tab_stops(const std::vector<QWidget*>& order, const QWidget& root) {
    std::vector<QWidget*> out;
    for (QWidget* w : order)
        if (stop_inside(*w, root))
            out.push_back(w);
    return out;
}

QWidget* next_tab_stop(const std::vector<QWidget*>& order, const QWidget& root, const QWidget* from,
                       bool forward) {
    const std::size_t n = order.size();
    const auto at = std::find(order.begin(), order.end(), from);
    // Start just outside the list when `from` is not in it.
    std::size_t i =
        at == order.end() ? (forward ? n - 1 : 0) : static_cast<std::size_t>(at - order.begin());
    // At most one full circle: with three widgets and `from` at 2, forward tries 0, 1, then 2,
    // which is `from` and is skipped. An empty order never enters the loop, so the wrapped n - 1
    // is not used.
    for (std::size_t tried = 0; tried < n; ++tried) {
        i = forward ? (i + 1) % n : (i + n - 1) % n;
        QWidget* w = order[i];
        if (w != from && stop_inside(*w, root))
            return w;
    }
    return nullptr;
}

void pass_focus_on_later(QWidget& w, std::function<bool()> lost, std::function<bool()> next) {
    QPointer<QWidget> self(&w);
    QMetaObject::invokeMethod(
        &w,
        [self, lost = std::move(lost), next = std::move(next)] {
            // The order matters: `next()` moves the focus, so it runs only after the other three
            // tests have passed.
            if (self && self->hasFocus() && lost() && !next())
                self->clearFocus();
        },
        Qt::QueuedConnection);
}

} // namespace ui::detail
