#include "pointer_follower.h"

#include <QCoreApplication>
#include <QEnterEvent>
#include <QMetaObject>
#include <QMouseEvent>
#include <QWindow>

namespace ui::detail {

namespace {
// More than a layout change under a still pointer moves the hover (a scroll
// passing a row, a toast sliding in); fewer than a loop that never ends.
constexpr int most_crossings = 16;
} // namespace

void PointerFollower::pointer_event(QWidget& window, const QEvent& event) {
    // The user acted: what moves under the pointer now is followed again.
    crossings_ = 0;
    switch (event.type()) {
    case QEvent::Enter:
        window_ = &window;
        at_ = static_cast<const QEnterEvent&>(event).position().toPoint();
        return;
    case QEvent::Leave:
        if (window_ == &window)
            window_.clear();
        return;
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick: {
        const auto& me = static_cast<const QMouseEvent&>(event);
        window_ = &window;
        at_ = me.position().toPoint();
        held_ = me.buttons() != Qt::NoButton;
        // Off the window with no grab left (a release outside it, a move
        // there): what still holds the hover is told it lost it.
        if (!held_ && !window.rect().contains(at_))
            post();
        return;
    }
    default:
        return;
    }
}

void PointerFollower::layout_changed() {
    if (window_)
        post();
}

void PointerFollower::post() {
    if (posted_ || following_)
        return;
    posted_ = true;
    QMetaObject::invokeMethod(
        context_, [this] { follow(); }, Qt::QueuedConnection);
}

void PointerFollower::follow() {
    posted_ = false;
    // While a button is held Qt sends enter and leave only at the release.
    if (!window_ || held_ || !window_->isVisible() || crossings_ >= most_crossings)
        return;
    QWindow* handle = window_->windowHandle();
    if (!handle)
        return;
    if (!window_->rect().contains(at_)) {
        // Over nothing of the window: Qt dispatches the leave as when the
        // platform says the pointer left it.
        window_.clear();
        QEvent leave(QEvent::Leave);
        following_ = true;
        QCoreApplication::sendEvent(handle, &leave);
        following_ = false;
        return;
    }
    QMouseEvent still(QEvent::MouseMove, QPointF(at_), QPointF(at_),
                      QPointF(window_->mapToGlobal(at_)), Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier);
    send(handle, still);
}

void PointerFollower::send(QWindow* handle, QEvent& event) {
    following_ = true;
    crossed_ = false;
    QCoreApplication::sendEvent(handle, &event);
    following_ = false;
    if (crossed_)
        ++crossings_;
}

} // namespace ui::detail
