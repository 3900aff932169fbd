// Counts the paint and layout-request events every widget of the application
// receives while the counter lives: what the tests and benchmarks of redraw
// cost read. The paints of the user's check of the screen against a full
// repaint (screen_check.h) are not the program's, and are left out.
#pragma once

#include "ui/testing/screen_check.h"

#include <QApplication>
#include <QEvent>
#include <QObject>
#include <QWidget>
#include <map>

namespace ui::testing {

class EventCounter : public QObject {
public:
    EventCounter() { QApplication::instance()->installEventFilter(this); }
    ~EventCounter() override { QApplication::instance()->removeEventFilter(this); }
    EventCounter(const EventCounter&) = delete;
    EventCounter& operator=(const EventCounter&) = delete;

    std::map<const QObject*, int> paints;
    int layouts = 0;

    void reset() {
        paints.clear();
        layouts = 0;
    }
    [[nodiscard]] int paints_of(const QObject* o) const {
        auto it = paints.find(o);
        return it == paints.end() ? 0 : it->second;
    }
    [[nodiscard]] int total_paints() const {
        int total = 0;
        for (const auto& [widget, count] : paints)
            total += count;
        return total;
    }

protected:
    static bool in_full_render(QObject* o) {
        const auto* w = qobject_cast<QWidget*>(o);
        return w && w->window()->property(full_render_property).isValid();
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !in_full_render(watched))
            ++paints[watched];
        if (event->type() == QEvent::LayoutRequest)
            ++layouts;
        return QObject::eventFilter(watched, event);
    }
};

} // namespace ui::testing
