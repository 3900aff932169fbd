/*
 * Receives pointer events within a masked region and sends copies of them to the widget of another
 * layer that lies under the pointer. The region and geometry are set from outside, while the event
 * handler keeps the pressed and the hovered widget between events. All three widgets are held by
 * QPointer, so one deleted in the meantime reads as null.
 */
#include "input_patch.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QWheelEvent>

namespace ui::detail {

InputPatch::InputPatch(QWidget& layer) : QWidget(layer.parentWidget()), layer_(&layer) {
    setAttribute(Qt::WA_NoSystemBackground);
    setAutoFillBackground(false);
    setFocusPolicy(Qt::NoFocus);
    // Without tracking, moves would arrive only while a button is down, and hovering would not
    // reach the layer.
    setMouseTracking(true);
}

void InputPatch::set_region(const QRegion& region) {
    // The geometry must match the layer's before events arrive, since positions are passed on
    // without an offset between the two.
    if (layer_ && geometry() != layer_->geometry())
        setGeometry(layer_->geometry());
    if (mask() != region)
        setMask(region);
}

namespace {

// The layer's widget under `pos` (the layer's own pixels).
QWidget* target_at(QWidget& layer, QPoint pos) {
    QWidget* w = layer.childAt(pos);
    return w ? w : &layer;
}

} // namespace

bool InputPatch::event(QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove: {
        if (!layer_)
            return QWidget::event(event);
        auto* e = static_cast<QMouseEvent*>(event);
        // The patch covers the layer exactly: its pixels are the layer's.
        const QPoint at = e->position().toPoint();
        // A grabbed widget that was deleted reads as null, and the target is then looked up
        // afresh.
        QWidget* target = grabbed_ ? grabbed_.data() : target_at(*layer_, at);
        // The grab ends with the last button: after left down, right down, left up, the right
        // button still holds it.
        if (event->type() == QEvent::MouseButtonPress ||
            event->type() == QEvent::MouseButtonDblClick)
            grabbed_ = target;
        else if (event->type() == QEvent::MouseButtonRelease && e->buttons() == Qt::NoButton)
            grabbed_ = nullptr;
        // mapFrom gets the rounded point and the lost fraction is added back: x = 10.6 rounds to
        // 11, a child at x = 8 gives 3, and adding -0.4 gives 2.6.
        const QPointF local =
            QPointF(target->mapFrom(layer_.data(), at)) + (e->position() - QPointF(at));
        QMouseEvent forwarded(e->type(), local, e->scenePosition(), e->globalPosition(),
                              e->button(), e->buttons(), e->modifiers(), e->pointingDevice());
        if (event->type() == QEvent::MouseMove)
            hovered_ = target;
        QCoreApplication::sendEvent(target, &forwarded);
        // Passing the answer back lets Qt offer an event the target ignored to the patch's parent.
        event->setAccepted(forwarded.isAccepted());
        return true;
    }
    case QEvent::Wheel: {
        if (!layer_)
            return QWidget::event(event);
        auto* e = static_cast<QWheelEvent*>(event);
        const QPoint at = e->position().toPoint();
        // The wheel goes by position alone, even while a press is held elsewhere.
        QWidget* target = target_at(*layer_, at);
        QWheelEvent forwarded(QPointF(target->mapFrom(layer_.data(), at)), e->globalPosition(),
                              e->pixelDelta(), e->angleDelta(), e->buttons(), e->modifiers(),
                              e->phase(), e->inverted(), e->source(), e->pointingDevice());
        QCoreApplication::sendEvent(target, &forwarded);
        event->setAccepted(forwarded.isAccepted());
        return true;
    }
    case QEvent::Leave:
        // What the pointer last moved over, inside the layer, hears it leave.
        if (hovered_) {
            QEvent left(QEvent::Leave);
            QCoreApplication::sendEvent(hovered_.data(), &left);
            hovered_ = nullptr;
        }
        return QWidget::event(event);
    default:
        return QWidget::event(event);
    }
}

} // namespace ui::detail
