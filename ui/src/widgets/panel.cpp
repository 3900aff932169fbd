#include "widgets/panel.h"

#include "key_translation.h"
#include "widgets/qt_color.h"

#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace ui::widgets {

Panel::Panel(QWidget* parent) : QWidget(parent) {}

void Panel::set_style(const ContainerStyle& style, double scale) {
    if (style == style_ && scale == scale_)
        return;
    style_ = style;
    scale_ = scale;
    update();
}

void Panel::paintEvent(QPaintEvent*) {
    if (!style_.background && !(style_.border_color && style_.border_width > 0))
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, style_.radius > 0);
    const double bw = style_.border_color ? style_.border_width * scale_ : 0.0;
    QRectF r = QRectF(rect()).adjusted(bw / 2, bw / 2, -bw / 2, -bw / 2);
    QPainterPath path;
    path.addRoundedRect(r, style_.radius * scale_, style_.radius * scale_);
    if (style_.background)
        p.fillPath(path, to_qcolor(*style_.background));
    if (bw > 0) {
        p.setPen(QPen(to_qcolor(*style_.border_color), bw));
        p.drawPath(path);
    }
}

void Panel::set_on_pointer(std::function<bool(const PointerEvent&)> fn) {
    on_pointer_ = std::move(fn);
    setMouseTracking(static_cast<bool>(on_pointer_));
}

namespace {
PointerEvent at(PointerEvent::Kind kind, QPointF pos, double scale) {
    PointerEvent p;
    p.kind = kind;
    p.x = pos.x() / scale;
    p.y = pos.y() / scale;
    return p;
}
} // namespace

void Panel::enterEvent(QEnterEvent* e) {
    if (on_pointer_)
        on_pointer_(at(PointerEvent::Kind::Entered, e->position(), scale_));
}

void Panel::leaveEvent(QEvent*) {
    if (on_pointer_)
        on_pointer_(at(PointerEvent::Kind::Left, {}, scale_));
}

void Panel::mousePressEvent(QMouseEvent* e) {
    PointerEvent p = at(PointerEvent::Kind::Pressed, e->position(), scale_);
    p.button = detail::button_from(e->button());
    e->setAccepted(on_pointer_ && on_pointer_(p));
}

void Panel::mouseReleaseEvent(QMouseEvent* e) {
    PointerEvent p = at(PointerEvent::Kind::Released, e->position(), scale_);
    p.button = detail::button_from(e->button());
    e->setAccepted(on_pointer_ && on_pointer_(p));
}

void Panel::mouseMoveEvent(QMouseEvent* e) {
    e->setAccepted(on_pointer_ &&
                   on_pointer_(at(PointerEvent::Kind::Moved, e->position(), scale_)));
}

void Panel::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    if (on_geometry_)
        on_geometry_();
}

void Panel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (on_geometry_)
        on_geometry_();
}

} // namespace ui::widgets
