// Announces mouse presses and releases to the widgets that asked to hear
// about those made outside them (a drop-down closes on a press elsewhere).
// The press itself goes to the top-most widget under the pointer; a
// listener only learns that it happened. A listener hears while it has
// something to end (its layer open, a press held, the focus) and uses the
// position only to tell presses on its own layer apart: a press elsewhere
// never acts on it.
#pragma once

#include <QPoint>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

namespace ui {

struct PressNotice {
    QPoint global_pos;
    Qt::MouseButton button = Qt::NoButton;
    bool pressed = true; // false: released
};

// Must be used on the GUI thread.
class PressBroadcast {
public:
    // Keeps the listener registered while alive.
    class Listening {
    public:
        Listening() = default;
        explicit Listening(std::shared_ptr<void> token) : token_(std::move(token)) {}

    private:
        std::shared_ptr<void> token_;
    };

    // `fn` hears every press and release whose target is neither `widget`
    // nor inside it.
    [[nodiscard]] Listening listen(QWidget* widget, std::function<void(const PressNotice&)> fn);

    // Called by the runtime for each press or release, before delivery.
    void broadcast(QWidget* target, const PressNotice& notice);

private:
    struct Entry {
        QPointer<QWidget> widget;
        std::function<void(const PressNotice&)> fn;
    };
    std::vector<std::weak_ptr<Entry>> entries_;
};

} // namespace ui
