/*
 * Tells each live listener of a press outside its widget. The list holds entries weakly, so a
 * registration lasts only while something else, such as the returned Listening, owns its entry.
 */
#include "ui/press_broadcast.h"

#include <algorithm>

namespace ui {

PressBroadcast::Listening PressBroadcast::listen(QWidget* widget,
                                                 std::function<void(const PressNotice&)> fn) {
    auto entry = std::make_shared<Entry>(Entry{widget, std::move(fn)});
    entries_.push_back(entry);
    return Listening(entry);
}

void PressBroadcast::broadcast(QWidget* target, const PressNotice& notice) {
    std::erase_if(entries_, [](const std::weak_ptr<Entry>& e) { return e.expired(); });
    // Listeners may register or drop others while hearing the notice.
    const auto snapshot = entries_;
    for (const auto& weak : snapshot) {
        auto e = weak.lock();
        // A listener dropped earlier in this round no longer locks and is skipped.
        if (!e || !e->widget)
            continue;
        // A null target counts as outside for every listener.
        const bool inside = target && (target == e->widget || e->widget->isAncestorOf(target));
        if (!inside)
            e->fn(notice);
    }
}

} // namespace ui
