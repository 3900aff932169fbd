#include "tooltip_hover.h"

#include "ui/core_widget.h"
#include "ui/overlay_host.h"

#include <QChildEvent>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QWidget>
#include <chrono>

namespace ui {

TooltipHover::TooltipHover(QWidget* anchor, Clock& clock, OverlayHost* host)
    : anchor_(anchor), clock_(clock), host_(host) {
    watch(anchor);
}

TooltipHover::~TooltipHover() = default;

void TooltipHover::configure(Duration delay, bool follows_cursor) {
    delay_ = delay;
    follows_cursor_ = follows_cursor;
}

void TooltipHover::set_layer(OverlayLayer* layer) {
    layer_ = layer;
    show(shown_);
}

void TooltipHover::watch(QWidget* widget) {
    // Installing twice keeps one filter. Moves are heard without a button
    // held, so the tip can follow the pointer and show once a layer of the
    // content closes.
    widget->installEventFilter(this);
    widget->setMouseTracking(true);
    for (QWidget* w : widget->findChildren<QWidget*>()) {
        w->installEventFilter(this);
        w->setMouseTracking(true);
    }
}

bool TooltipHover::eventFilter(QObject* watched, QEvent* e) {
    auto* w = qobject_cast<QWidget*>(watched);
    if (!w || !anchor_)
        return false;
    switch (e->type()) {
    case QEvent::ChildAdded:
        if (auto* child = qobject_cast<QWidget*>(static_cast<QChildEvent*>(e)->child()))
            watch(child);
        break;
    case QEvent::Enter:
        if (w == anchor_)
            pointer_over(w->mapTo(w->window(), static_cast<QEnterEvent*>(e)->position().toPoint()));
        break;
    case QEvent::Leave:
        if (w == anchor_)
            pointer_left();
        break;
    case QEvent::MouseMove:
        pointer_over(w->mapTo(w->window(), static_cast<QMouseEvent*>(e)->position().toPoint()));
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        pressed();
        break;
    default:
        break;
    }
    return false; // the content gets every event
}

void TooltipHover::pointer_over(QPoint window_pos) {
    switch (phase_) {
    case Phase::Idle:
        phase_ = Phase::Hovered;
        since_ = clock_.now();
        cursor_ = window_pos;
        {
            // Strictly after the delay.
            QPointer<TooltipHover> self(this);
            timer_ = clock_.call_at(since_ + delay_ + std::chrono::milliseconds(1), [self] {
                if (self)
                    self->delay_over();
            });
        }
        break;
    case Phase::Hovered:
        if (!shown_ || follows_cursor_)
            cursor_ = window_pos;
        if (shown_ && follows_cursor_ && host_)
            host_->relayout();
        else if (!shown_ && clock_.now() - since_ > delay_)
            delay_over(); // a layer of the content that kept it away has closed
        break;
    case Phase::Suppressed:
        break;
    }
}

void TooltipHover::pointer_left() {
    phase_ = Phase::Idle;
    timer_.reset();
    show(false);
}

void TooltipHover::pressed() {
    phase_ = Phase::Suppressed;
    timer_.reset();
    show(false);
}

void TooltipHover::delay_over() {
    if (phase_ == Phase::Hovered && !content_has_layer())
        show(true);
}

void TooltipHover::show(bool on) {
    shown_ = on;
    if (!layer_)
        return;
    // Hidden explicitly: a layer opened before its window shows is not yet
    // visible, yet would show with the window.
    if (layer_->isHidden() == on)
        layer_->setVisible(on);
    if (on && host_)
        host_->relayout();
}

bool TooltipHover::content_has_layer() const {
    // Core widgets carry no meta-object of their own: findChildren cannot
    // tell them apart.
    for (const QWidget* w : anchor_->findChildren<QWidget*>())
        if (const auto* core = dynamic_cast<const CoreWidgetBase*>(w); core && core->layer_open())
            return true;
    return false;
}

} // namespace ui
