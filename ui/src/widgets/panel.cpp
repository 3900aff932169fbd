#include "widgets/panel.h"

#include "widgets/qt_color.h"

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
