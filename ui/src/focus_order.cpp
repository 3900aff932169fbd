#include "focus_order.h"

#include <algorithm>

namespace ui::detail {

bool tab_stop(const QWidget& w) {
    return (w.focusPolicy() & Qt::TabFocus) == Qt::TabFocus && w.isEnabled() &&
           w.isVisibleTo(w.window());
}

std::vector<QWidget*> tab_stops(const std::vector<QWidget*>& order, const QWidget& root) {
    std::vector<QWidget*> out;
    for (QWidget* w : order)
        if ((root.isWindow() || root.isAncestorOf(w)) && w->window() == root.window() &&
            tab_stop(*w))
            out.push_back(w);
    return out;
}

QWidget* next_tab_stop(const std::vector<QWidget*>& stops, const QWidget* from, bool forward) {
    if (stops.empty())
        return nullptr;
    const auto at = std::find(stops.begin(), stops.end(), from);
    if (at == stops.end())
        return forward ? stops.front() : stops.back();
    if (forward)
        return std::next(at) == stops.end() ? stops.front() : *std::next(at);
    return at == stops.begin() ? stops.back() : *std::prev(at);
}

} // namespace ui::detail
