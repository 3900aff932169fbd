#include "widgets/scaled_controls.h"

#include "widgets/qt_color.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace ui::widgets {

CheckBox::CheckBox(QWidget* parent) : QAbstractButton(parent) {
    setCheckable(true);
}

void CheckBox::set_scale(Scale scale) {
    if (scale == scale_)
        return;
    scale_ = scale;
    updateGeometry();
    update();
}

QSize CheckBox::sizeHint() const {
    const QFontMetrics fm = fontMetrics();
    const int box = box_side();
    const int label = text().isEmpty() ? 0 : scale_.px(8) + fm.horizontalAdvance(text());
    return {box + label, std::max(box, fm.height())};
}

void CheckBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double box = box_side();
    const QRectF r(0.5, (height() - box) / 2.0 + 0.5, box - 1, box - 1);
    const QPalette& pal = palette();
    const QColor accent = pal.color(QPalette::Highlight);
    const double radius = scale_.fpx(2);
    p.setPen(QPen(isChecked() ? accent : pal.color(QPalette::Mid), std::max(1.0, scale_.fpx(1))));
    p.setBrush(isChecked() ? accent : pal.color(QPalette::Base));
    p.drawRoundedRect(r, radius, radius);
    if (isChecked()) {
        QPainterPath tick;
        tick.moveTo(r.left() + r.width() * 0.22, r.top() + r.height() * 0.52);
        tick.lineTo(r.left() + r.width() * 0.42, r.top() + r.height() * 0.72);
        tick.lineTo(r.left() + r.width() * 0.78, r.top() + r.height() * 0.3);
        p.setPen(QPen(pal.color(QPalette::HighlightedText), std::max(1.0, scale_.fpx(2)),
                      Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPath(tick);
    }
    if (!text().isEmpty()) {
        p.setPen(
            pal.color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
        const int x = box_side() + scale_.px(8);
        p.drawText(QRect(x, 0, width() - x, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
    }
    if (hasFocus()) {
        p.setPen(QPen(accent, 1, Qt::DotLine));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(r.adjusted(-1, -1, 1, 1), radius, radius);
    }
}

Slider::Slider(Qt::Orientation o, QWidget* parent) : QSlider(o, parent) {}

void Slider::set_scale(Scale scale) {
    if (scale == scale_)
        return;
    scale_ = scale;
    updateGeometry();
    update();
}

QSize Slider::sizeHint() const {
    const int across = handle_side() + scale_.px(6);
    const int along = scale_.px(120);
    return orientation() == Qt::Horizontal ? QSize(along, across) : QSize(across, along);
}

QSize Slider::minimumSizeHint() const {
    const int across = handle_side() + scale_.px(6);
    return orientation() == Qt::Horizontal ? QSize(handle_side() * 2, across)
                                           : QSize(across, handle_side() * 2);
}

namespace {
double fraction_of(const QAbstractSlider& s) {
    const int span = s.maximum() - s.minimum();
    return span <= 0 ? 0.0 : static_cast<double>(s.value() - s.minimum()) / span;
}
} // namespace

void Slider::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool horizontal = orientation() == Qt::Horizontal;
    const double handle = handle_side();
    const double length = (horizontal ? width() : height()) - handle;
    const double across = horizontal ? height() : width();
    const double groove = std::max(2.0, scale_.fpx(4));
    double f = fraction_of(*this);
    if (!horizontal)
        f = 1.0 - f;
    const QPalette& pal = palette();
    const QColor accent = isEnabled() ? pal.color(QPalette::Highlight) : pal.color(QPalette::Mid);
    const double mid = across / 2.0;
    const double pos = handle / 2.0 + f * std::max(0.0, length);
    auto rect_along = [&](double from, double to) {
        return horizontal ? QRectF(from, mid - groove / 2, to - from, groove)
                          : QRectF(mid - groove / 2, from, groove, to - from);
    };
    p.setPen(Qt::NoPen);
    p.setBrush(pal.color(QPalette::Mid));
    p.drawRoundedRect(rect_along(handle / 2, handle / 2 + std::max(0.0, length)), groove / 2,
                      groove / 2);
    p.setBrush(accent);
    if (horizontal)
        p.drawRoundedRect(rect_along(handle / 2, pos), groove / 2, groove / 2);
    else
        p.drawRoundedRect(rect_along(pos, handle / 2 + std::max(0.0, length)), groove / 2,
                          groove / 2);
    const QPointF centre = horizontal ? QPointF(pos, mid) : QPointF(mid, pos);
    p.setBrush(pal.color(QPalette::Base));
    p.setPen(QPen(accent, std::max(1.0, scale_.fpx(2))));
    p.drawEllipse(centre, handle / 2 - 1, handle / 2 - 1);
}

void Slider::set_from(QPointF pos) {
    const bool horizontal = orientation() == Qt::Horizontal;
    const double handle = handle_side();
    const double length = std::max(1.0, (horizontal ? width() : height()) - handle);
    double f = ((horizontal ? pos.x() : pos.y()) - handle / 2) / length;
    f = std::clamp(f, 0.0, 1.0);
    if (!horizontal)
        f = 1.0 - f;
    const int v = minimum() + static_cast<int>(std::lround(f * (maximum() - minimum())));
    setSliderPosition(v);
}

void Slider::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton || !isEnabled()) {
        e->ignore();
        return;
    }
    setSliderDown(true);
    set_from(e->position());
    e->accept();
}

void Slider::mouseMoveEvent(QMouseEvent* e) {
    if (!isSliderDown()) {
        e->ignore();
        return;
    }
    set_from(e->position());
    e->accept();
}

void Slider::mouseReleaseEvent(QMouseEvent* e) {
    if (!isSliderDown() || e->button() != Qt::LeftButton) {
        e->ignore();
        return;
    }
    set_from(e->position());
    setSliderDown(false);
    e->accept();
}

ProgressBar::ProgressBar(QWidget* parent) : QWidget(parent) {}

void ProgressBar::set(double fraction, std::optional<Color> bar, std::optional<Color> track,
                      Scale scale) {
    if (std::isnan(fraction))
        fraction = 0;
    fraction = std::clamp(fraction, 0.0, 1.0);
    if (fraction == fraction_ && bar == bar_ && track == track_ && scale == scale_)
        return;
    const bool resized = scale != scale_;
    fraction_ = fraction;
    bar_ = bar;
    track_ = track;
    scale_ = scale;
    if (resized)
        updateGeometry();
    update();
}

QSize ProgressBar::sizeHint() const {
    return {scale_.px(120), scale_.px(10)};
}

void ProgressBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(rect());
    const double radius = std::min(r.height() / 2, scale_.fpx(5));
    p.setPen(Qt::NoPen);
    p.setBrush(track_ ? to_qcolor(*track_) : palette().color(QPalette::Mid));
    p.drawRoundedRect(r, radius, radius);
    if (fraction_ > 0) {
        p.setBrush(bar_ ? to_qcolor(*bar_) : palette().color(QPalette::Highlight));
        p.drawRoundedRect(QRectF(r.left(), r.top(), r.width() * fraction_, r.height()), radius,
                          radius);
    }
}

} // namespace ui::widgets
