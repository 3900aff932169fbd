#include "widgets/tab_ring.h"

#include "ui/focus_ring.h"

#include <QPainter>

namespace ui::widgets {

TabRing::TabRing(QWidget* row) : QWidget(row) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
}

void TabRing::set_scale(double scale) {
    if (scale == scale_)
        return;
    scale_ = scale;
    update();
}

void TabRing::paintEvent(QPaintEvent*) {
    const QWidget& row = *parentWidget();
    // Only once the keyboard moved the focus: a click shows by itself what
    // it picked.
    if (!row.hasFocus() || !window()->testAttribute(Qt::WA_KeyboardFocusChange))
        return;
    QPainter p(this);
    paint_focus_ring(p, QRectF(rect()), scale_);
}

} // namespace ui::widgets
