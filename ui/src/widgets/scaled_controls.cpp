/*
 * Paints check boxes, sliders, progress bars and the bars of scroll areas by hand, so that their
 * sizes follow a Scale. A control with a style function asks it for colours and measures from its
 * current status; without one it falls back to the palette, or for scroll bars to Qt's own
 * drawing. Status changes arrive through event() or the slider signals and lead to a repaint, and
 * the style is worked out afresh at that point. Slider and ScrollBar convert between value and
 * pixels in one place for painting and another for the mouse, and the two must stay inverses.
 * ScrollArea ties its two bars to one style, hosts the content directly or in a FitWidthHolder,
 * and reports heights that depend on its width.
 */
#include "widgets/scaled_controls.h"

#include "widgets/fit_width_holder.h"
#include "widgets/qt_color.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace ui::widgets {

CheckBox::CheckBox(QWidget* parent) : QAbstractButton(parent) {
    // QAbstractButton is not checkable by default; without this a click would never change the
    // isChecked() that paintEvent() draws.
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
    // The gap of 8 must match the x at which paintEvent() starts the label, or the text is cut
    // off. With a zoom of 1 and a text 40 wide, the hint is 16 + 8 + 40 = 64; without text there
    // is no gap either.
    const int label = text().isEmpty() ? 0 : scale_.px(8) + fm.horizontalAdvance(text());
    return {box + label, std::max(box, fm.height())};
}

WidgetStatus CheckBox::status() const {
    return status_of(isEnabled(), isDown(), underMouse(), hasFocus());
}

bool CheckBox::event(QEvent* e) {
    // update() only queues a paint, so it may come before the base class handles the event:
    // paintEvent() runs later and sees the new status.
    if (by_status_.repaints_on(e->type()))
        update();
    return QAbstractButton::event(e);
}

void CheckBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double box = box_side();
    // A pen 1 wide is centred on its path, so the rectangle is moved in by half a pixel: for a box
    // of 16 it runs from 0.5 to 15.5 and the outline covers exactly 0 to 16.
    const QRectF r(0.5, (height() - box) / 2.0 + 0.5, box - 1, box - 1);
    const QPalette& pal = palette();
    if (by_status_) {
        const CheckboxStyle st = by_status_.fn()(by_status_.theme(), status(), isChecked());
        paint_box(p, QRectF(0, (height() - box) / 2.0, box, box), st.box, scale_.factor());
        if (isChecked()) {
            QPainterPath tick;
            // The tick's three points are fractions of r, so it grows with the box. For a box of
            // 16, r is 15 wide and the points lie at (3.3, 7.8), (6.3, 10.8) and (11.7, 4.5) from
            // its corner.
            tick.moveTo(r.left() + r.width() * 0.22, r.top() + r.height() * 0.52);
            tick.lineTo(r.left() + r.width() * 0.42, r.top() + r.height() * 0.72);
            tick.lineTo(r.left() + r.width() * 0.78, r.top() + r.height() * 0.3);
            p.setPen(QPen(to_qcolor(st.check), std::max(1.0, scale_.fpx(2)), Qt::SolidLine,
                          Qt::RoundCap, Qt::RoundJoin));
            // drawPath() fills an open path as if it were closed, so the brush is cleared to leave
            // just the stroke.
            p.setBrush(Qt::NoBrush);
            p.drawPath(tick);
        }
        if (!text().isEmpty()) {
            p.setPen(st.text ? to_qcolor(*st.text) : pal.color(QPalette::WindowText));
            const int x = box_side() + scale_.px(8);
            p.drawText(QRect(x, 0, width() - x, height()), Qt::AlignVCenter | Qt::AlignLeft,
                       text());
        }
        return;
    }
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
    // Only the palette look gets here. A styled box has returned above and learns of the focus
    // through status() instead.
    if (hasFocus()) {
        p.setPen(QPen(accent, 1, Qt::DotLine));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(r.adjusted(-1, -1, 1, 1), radius, radius);
    }
}

Slider::Slider(Qt::Orientation o, QWidget* parent) : QSlider(o, parent) {
    // Pressed is a look of its own: QSlider's handlers, which repaint on
    // the press and the release, are replaced here.
    connect(this, &QAbstractSlider::sliderPressed, this, [this] { update(); });
    connect(this, &QAbstractSlider::sliderReleased, this, [this] { update(); });
}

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
    // Twice the handle's side leaves the handle some way to travel: at a side of 16 the least
    // length is 32, with 16 for its centre to move.
    return orientation() == Qt::Horizontal ? QSize(handle_side() * 2, across)
                                           : QSize(across, handle_side() * 2);
}

namespace {
// The value's place in the range, from 0 to 1: for 10..30 and a value of 15 it is 5 / 20 = 0.25.
// An empty range gives 0 instead of dividing by zero.
double fraction_of(const QAbstractSlider& s) {
    const int span = s.maximum() - s.minimum();
    return span <= 0 ? 0.0 : static_cast<double>(s.value() - s.minimum()) / span;
}
} // namespace

WidgetStatus Slider::status() const {
    return status_of(isEnabled(), isSliderDown(), underMouse(), hasFocus());
}

bool Slider::event(QEvent* e) {
    if (by_status_.repaints_on(e->type()))
        update();
    return QSlider::event(e);
}

void Slider::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool horizontal = orientation() == Qt::Horizontal;
    const double handle = handle_side();
    // The way the handle's centre can travel, half a handle short of either end: a width of 120
    // and a handle of 16 give 104, from 8 to 112. It is negative in a widget shorter than the
    // handle, hence the std::max(0.0, length) where it is used.
    const double length = (horizontal ? width() : height()) - handle;
    const double across = horizontal ? height() : width();
    double f = fraction_of(*this);
    // Pixels count downwards while a vertical slider has its maximum at the top. set_from() turns
    // the fraction round in the same way; change both or neither.
    if (!horizontal)
        f = 1.0 - f;
    const QPalette& pal = palette();
    QColor accent = isEnabled() ? pal.color(QPalette::Highlight) : pal.color(QPalette::Mid);
    QColor rail = pal.color(QPalette::Mid);
    QColor knob = pal.color(QPalette::Base);
    QPen knob_pen(accent, std::max(1.0, scale_.fpx(2)));
    double groove = std::max(2.0, scale_.fpx(4));
    std::optional<double> bar;
    double bar_radius = 0;
    if (by_status_) {
        const SliderStyle st = by_status_.fn()(by_status_.theme(), status());
        accent = to_qcolor(st.rail_filled);
        rail = to_qcolor(st.rail_empty);
        knob = to_qcolor(st.handle);
        // Qt draws a pen of width 0 as a hairline, not as nothing, so a border of no width needs
        // Qt::NoPen.
        knob_pen = st.handle_border && st.handle_border_width > 0
                       ? QPen(to_qcolor(*st.handle_border), scale_.fpx(st.handle_border_width))
                       : QPen(Qt::NoPen);
        groove = std::max(1.0, scale_.fpx(st.rail_width));
        if (st.handle_bar_width) {
            bar = std::max(1.0, scale_.fpx(*st.handle_bar_width));
            // The corner radius stops at half the bar's width: a bar 6 wide with a radius of 10
            // gets 3.
            bar_radius = std::min(scale_.fpx(st.handle_bar_radius), *bar / 2);
        }
    }
    const double mid = across / 2.0;
    // The handle's centre. With a handle of 16, a length of 104 and f = 0.25 it is 8 + 26 = 34.
    const double pos = handle / 2.0 + f * std::max(0.0, length);
    auto rect_along = [&](double from, double to) {
        return horizontal ? QRectF(from, mid - groove / 2, to - from, groove)
                          : QRectF(mid - groove / 2, from, groove, to - from);
    };
    p.setPen(Qt::NoPen);
    p.setBrush(rail);
    p.drawRoundedRect(rect_along(handle / 2, handle / 2 + std::max(0.0, length)), groove / 2,
                      groove / 2);
    p.setBrush(accent);
    // The filled part runs from the minimum's end to the handle's centre: from the left when
    // horizontal, from the bottom up when vertical, where pos is its upper edge.
    if (horizontal)
        p.drawRoundedRect(rect_along(handle / 2, pos), groove / 2, groove / 2);
    else
        p.drawRoundedRect(rect_along(pos, handle / 2 + std::max(0.0, length)), groove / 2,
                          groove / 2);
    const QPointF centre = horizontal ? QPointF(pos, mid) : QPointF(mid, pos);
    p.setBrush(knob);
    p.setPen(knob_pen);
    if (bar) {
        const double tall = handle - 2;
        const QSizeF size = horizontal ? QSizeF(*bar, tall) : QSizeF(tall, *bar);
        p.drawRoundedRect(QRectF(centre - QPointF(size.width() / 2, size.height() / 2), size),
                          bar_radius, bar_radius);
        return;
    }
    // The radius leaves room for the outline: a handle of 16 has radius 7, and half of the default
    // outline of 2 brings it to 8, the handle's full half.
    p.drawEllipse(centre, handle / 2 - 1, handle / 2 - 1);
}

// The inverse of the placing in paintEvent(). With a width of 120, a handle of 16 and a range of
// 0..10, a press at x = 60 gives (60 - 8) / 104 = 0.5 and so the value 5. Points beyond the
// handle's travel are clamped to the ends, and the length is at least 1 so that the division holds
// in a tiny widget.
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
    // Down comes before the position is set, because setSliderPosition() emits sliderMoved only
    // while the slider is down; the jump to the pressed point is then reported like a drag.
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
    // The last position is set while the slider is still down, so whoever listens to
    // sliderReleased finds the final one.
    set_from(e->position());
    setSliderDown(false);
    e->accept();
}

void Slider::wheelEvent(QWheelEvent* e) {
    const QPoint angle = e->angleDelta();
    int delta = angle.y() != 0 ? angle.y() : angle.x();
    // Undoes the system's reversed scrolling, so that turning the wheel the same way moves the
    // value the same way under either setting.
    if (e->inverted())
        delta = -delta;
    if (!isEnabled() || delta == 0) {
        e->ignore();
        return;
    }
    // A turn the other way starts a notch afresh.
    if ((wheel_rest_ > 0) != (delta > 0))
        wheel_rest_ = 0;
    // angleDelta() counts eighths of a degree, and a common wheel's notch is 15 degrees, so 120.
    // Three turns of 40 add up to one step; a turn of 300 gives two steps and leaves 60. The
    // division rounds towards zero, so the rest keeps the sign of the turn: -150 gives -1 and
    // leaves -30.
    constexpr int notch = 120;
    wheel_rest_ += delta;
    const int notches = wheel_rest_ / notch;
    wheel_rest_ -= notches * notch;
    const int before = value();
    if (notches != 0)
        setValue(before + notches * singleStep());
    // At the end of its travel the slider leaves the wheel to the page.
    const bool at_end = delta > 0 ? before >= maximum() : before <= minimum();
    // A part of a notch that moves nothing yet is still taken while there is room to move;
    // otherwise the page would scroll under a slider that is gathering its step.
    if (value() != before || (notches == 0 && !at_end))
        e->accept();
    else
        e->ignore();
}

ProgressBar::ProgressBar(QWidget* parent) : QWidget(parent) {}

void ProgressBar::set(double fraction, std::optional<Color> bar, std::optional<Color> track,
                      Scale scale) {
    // Tested before the clamp, since std::clamp hands NaN back unchanged, and NaN never equals the
    // stored fraction in the comparison below.
    if (std::isnan(fraction))
        fraction = 0;
    fraction = std::clamp(fraction, 0.0, 1.0);
    if (fraction == fraction_ && bar == bar_ && track == track_ && scale == scale_)
        return;
    // Worked out before scale_ is overwritten. The size hint depends on the scale alone, so a new
    // fraction or colour repaints without a new layout.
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

WidgetStatus ProgressBar::status() const {
    // A progress bar cannot be pressed and does not show focus, so both are passed as false.
    return status_of(isEnabled(), false, underMouse(), false);
}

bool ProgressBar::event(QEvent* e) {
    if (by_status_.repaints_on(e->type()))
        update();
    return QWidget::event(e);
}

void ProgressBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(rect());
    if (by_status_) {
        const ProgressBarStyle st = by_status_.fn()(by_status_.theme(), status());
        paint_box(p, r, st.track, scale_.factor());
        if (fraction_ > 0) {
            // The filled part borrows the track's style so that its shape goes with the track's,
            // but has its own background and neither gradient nor border.
            ContainerStyle bar = st.track;
            bar.background = st.bar;
            bar.gradient.reset();
            bar.border_color.reset();
            // The fill stays inside the track's border, and the fraction is taken of what is left:
            // 120 wide with a border of 1 leaves 118, so half full is 59.
            const double bw = st.track.border_color ? scale_.fpx(st.track.border_width) : 0.0;
            const QRectF inner = r.adjusted(bw, bw, -bw, -bw);
            paint_box(p,
                      QRectF(inner.left(), inner.top(), inner.width() * fraction_, inner.height()),
                      bar, scale_.factor());
        }
        return;
    }
    // Capped at half the height: a bar 6 high gets a radius of 3, not 5.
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

// The bar keeps a reference to its area, which must outlive it; the area sees to that by owning
// the bar. It has no parent until the area installs it.
ScrollBar::ScrollBar(Qt::Orientation o, ScrollArea& area) : QScrollBar(o), area_(area) {}

bool ScrollBar::styled() const {
    return area_.current_style().has_value();
}

QSize ScrollBar::sizeHint() const {
    const std::optional<ScrollableStyle> st = area_.current_style();
    if (!st)
        return QScrollBar::sizeHint();
    // At least one pixel, since a thin style at a small zoom could round to none.
    const int side = std::max(1, area_.scale().px(st->width));
    return orientation() == Qt::Vertical ? QSize(side, side * 2) : QSize(side * 2, side);
}

ScrollBar::Scroller ScrollBar::scroller() const {
    const bool vertical = orientation() == Qt::Vertical;
    const double along = vertical ? height() : width();
    const double across = vertical ? width() : height();
    const double span = maximum() - minimum();
    // With at least 1 for the page, span + page is not zero for a bar that has nothing to scroll.
    const double page = std::max(1, pageStep());
    // The scroller's length is the visible part of the content, yet never
    // so short that it cannot be found and grabbed (a long text's would be
    // a dot): 30 logical pixels at least, as the bar allows.
    const double least = std::min(std::max(across, area_.scale().fpx(30)), along);
    // A bar 200 long with the range 0..300 and a page of 100 gives 200 * 100 / 400 = 50. With the
    // range 0..9900 it would be 2 and is raised to the least length. That least is itself capped
    // at the bar's length, as std::clamp needs its lower bound not above the upper one.
    const double len = std::clamp(along * page / (span + page), least, along);
    // Uses sliderPosition(), not value(), so the scroller follows a drag even with tracking off.
    // For a length of 50 in 200, position 150 of 0..300 starts at 150 * 150 / 300 = 75.
    const double at = span > 0 ? (along - len) * (sliderPosition() - minimum()) / span : 0.0;
    return {at, len, along};
}

// The inverse of the start worked out in scroller(): with a room of 150 and the range 0..300, a
// start of 75 gives the value 150. When the scroller fills the bar there is no room and the
// minimum is the answer.
int ScrollBar::value_at(double start) const {
    const Scroller s = scroller();
    const double room = s.along - s.length;
    if (room <= 0)
        return minimum();
    const double f = std::clamp(start / room, 0.0, 1.0);
    return minimum() + static_cast<int>(std::lround(f * (maximum() - minimum())));
}

void ScrollBar::paintEvent(QPaintEvent* e) {
    const std::optional<ScrollableStyle> st = area_.current_style();
    if (!st) {
        QScrollBar::paintEvent(e);
        return;
    }
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), to_qcolor(st->rail));
    const bool vertical = orientation() == Qt::Vertical;
    const double across = vertical ? width() : height();
    const Scroller s = scroller();
    // Capped at half the bar's thickness, so a large inset cannot turn the scroller's thickness
    // negative.
    const double inset = std::min(area_.scale().fpx(st->scroller_inset), across / 2);
    const QRectF r = vertical
                         ? QRectF(inset, s.start + inset, across - 2 * inset, s.length - 2 * inset)
                         : QRectF(s.start + inset, inset, s.length - 2 * inset, across - 2 * inset);
    p.setPen(Qt::NoPen);
    // While the scroller is dragged it keeps the plain scroller colour here; the drag shows
    // through the area's Pressed status instead.
    const bool over = underMouse() && !isSliderDown();
    p.setBrush(to_qcolor(over && st->scroller_over_bar ? *st->scroller_over_bar : st->scroller));
    const double radius = std::max(0.0, across / 2 - inset);
    p.drawRoundedRect(r, radius, radius);
}

// Styled, the bar has no arrows and its scroller lies where it is drawn,
// not where Qt's style would put its slider: presses are worked out here.
// A press on the scroller grabs it where it was pressed; one beside it
// brings the scroller's middle there and grabs it.
void ScrollBar::mousePressEvent(QMouseEvent* e) {
    if (!area_.current_style() || e->button() != Qt::LeftButton) {
        QScrollBar::mousePressEvent(e);
        return;
    }
    const double at = orientation() == Qt::Vertical ? e->position().y() : e->position().x();
    Scroller s = scroller();
    // For a scroller at 75..125 in a bar of 200 and the range 0..300, a press at 160 asks for a
    // start of 135, value 270. It is measured again afterwards because clamping can stop it short:
    // a press at 195 asks for 170 but gets 150, so it is held at 45, not in the middle.
    if (at < s.start || at > s.start + s.length) {
        setSliderPosition(value_at(at - s.length / 2));
        s = scroller();
    }
    // A set grab_ also marks the drag as handled here: the move and release handlers test it and
    // not the style, so a drag begun here is finished here even if the style goes meanwhile.
    grab_ = at - s.start;
    setSliderDown(true);
    e->accept();
}

void ScrollBar::mouseMoveEvent(QMouseEvent* e) {
    if (!grab_) {
        QScrollBar::mouseMoveEvent(e);
        return;
    }
    const double at = orientation() == Qt::Vertical ? e->position().y() : e->position().x();
    setSliderPosition(value_at(at - *grab_));
    e->accept();
}

void ScrollBar::mouseReleaseEvent(QMouseEvent* e) {
    if (!grab_) {
        QScrollBar::mouseReleaseEvent(e);
        return;
    }
    // Cleared before setSliderDown(false), whose sliderReleased signal makes the area work out its
    // status and style again.
    grab_.reset();
    setSliderDown(false);
    e->accept();
}

bool ScrollBar::event(QEvent* e) {
    // The scroller may look otherwise while the pointer is over this bar.
    if (e->type() == QEvent::Enter || e->type() == QEvent::Leave)
        update();
    return QScrollBar::event(e);
}

ScrollArea::ScrollArea(QWidget* parent)
    : QScrollArea(parent), vertical_(new ScrollBar(Qt::Vertical, *this)),
      horizontal_(new ScrollBar(Qt::Horizontal, *this)) {
    // Installing the bars hands them to the area and puts them into Qt's boxes. It must come
    // before the filters below, as the bars have no parentWidget() until then.
    setVerticalScrollBar(vertical_);
    setHorizontalScrollBar(horizontal_);
    // Qt holds each bar in a box of its own, which it moves and resizes.
    vertical_->parentWidget()->installEventFilter(this);
    horizontal_->parentWidget()->installEventFilter(this);
    // Unstyled, the area draws nothing: the view's backgrounds show through.
    viewport()->setAutoFillBackground(false);
    // A drag happens in the bars, not in the area, so the change to and from Pressed is learnt
    // from their signals.
    auto follow = [this] { follow_status(); };
    connect(vertical_, &QScrollBar::sliderPressed, this, follow);
    connect(vertical_, &QScrollBar::sliderReleased, this, follow);
    connect(horizontal_, &QScrollBar::sliderPressed, this, follow);
    connect(horizontal_, &QScrollBar::sliderReleased, this, follow);
}

void ScrollArea::set_status_style(ScrollableStyleFn fn, const Theme* theme, Scale scale) {
    const bool rescaled = scale != scale_;
    scale_ = scale;
    by_status_.set(*this, std::move(fn), theme);
    // The bars' width depends on the scale as well, and follow_status() does nothing when the
    // style itself is unchanged, so a new zoom has to be passed on here.
    if (rescaled) {
        vertical_->updateGeometry();
        horizontal_->updateGeometry();
    }
    follow_status();
}

void ScrollArea::set_vertical_only(bool on) {
    if (on == vertical_only_)
        return;
    // Order matters: the content is taken out while vertical_only_ still tells where it sits, and
    // before the holder is deleted, which would delete its children with it. Taking it also clears
    // content_, so set_content() below does not return early for the same widget.
    QWidget* content = content_;
    take_content();
    if (vertical_only_)
        delete takeWidget(); // the holder
    vertical_only_ = on;
    setHorizontalScrollBarPolicy(on ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    if (content)
        set_content(content);
}

void ScrollArea::set_horizontal_only(bool on) {
    if (on == horizontal_only_)
        return;
    horizontal_only_ = on;
    setVerticalScrollBarPolicy(on ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    // The height hints read horizontal_only_, so the layout has to ask for them again.
    updateGeometry();
}

void ScrollArea::set_content(QWidget* content) {
    if (content == content_)
        return;
    take_content();
    content_ = content;
    if (!content)
        return;
    if (!vertical_only_) {
        setWidget(content);
        return;
    }
    // The cast relies on a rule: while vertical_only_ is set, widget() is a FitWidthHolder or
    // null. Putting another widget in with setWidget() would break it. The holder is kept from one
    // content to the next.
    auto* holder = static_cast<FitWidthHolder*>(widget());
    if (!holder) {
        holder = new FitWidthHolder(*this);
        // Qt makes a scroll area's content fill itself with the palette;
        // the view's own backgrounds (or the area's style) show through.
        setWidget(holder);
        // Has to follow setWidget(), which is what turns the filling on.
        holder->setAutoFillBackground(false);
    }
    holder->set_content(content);
}

void ScrollArea::take_content() {
    QWidget* content = content_;
    content_ = nullptr;
    if (!content)
        return;
    // In a holder just the content is let go and the holder stays. Otherwise takeWidget() gives it
    // up without deleting it, and only if the area still holds this very widget.
    if (vertical_only_)
        static_cast<FitWidthHolder*>(widget())->set_content(nullptr);
    else if (widget() == content)
        (void)takeWidget();
}

bool ScrollArea::hasHeightForWidth() const {
    return (vertical_only_ || horizontal_only_) && widget() != nullptr;
}

int ScrollArea::heightForWidth(int width) const {
    if (!hasHeightForWidth())
        return QScrollArea::heightForWidth(width);
    const QMargins frame = contentsMargins();
    const QMargins port = viewportMargins();
    const int inner =
        std::max(0, width - frame.left() - frame.right() - port.left() - port.right());
    const int around = frame.top() + frame.bottom() + port.top() + port.bottom();
    if (vertical_only_)
        return widget()->heightForWidth(inner) + around;
    // Qt shows the bar where the view is narrower than the content's least
    // width, and lays the content at the view's height.
    const QWidget* content = widget();
    const QSize least = content->minimumSizeHint().expandedTo(content->minimumSize());
    const int tall = std::max(content->sizeHint().height(), least.height());
    // With a frame of 1 a width of 400 leaves 398 inside. Content 80 high whose least width is 600
    // needs the bar, so a bar of 10 gives 80 + 10 + 2 = 92; with a least width of 300 it would be
    // 82.
    const int bar = least.width() > inner ? horizontal_->sizeHint().height() : 0;
    return tall + bar + around;
}

QSize ScrollArea::sizeHint() const {
    QSize s = QScrollArea::sizeHint();
    if (!hasHeightForWidth())
        return s;
    // Until the area has been given a size, width() is just Qt's default for a new widget, and the
    // height for it would be wrong; the hint's own width is used instead.
    const bool placed = testAttribute(Qt::WA_Resized) && width() > 0;
    s.setHeight(heightForWidth(placed ? width() : s.width()));
    return s;
}

QSize ScrollArea::minimumSizeHint() const {
    QSize s = QScrollArea::minimumSizeHint();
    // Only the sideways mode needs this minimum. An area that scrolls up and down may be lower
    // than its content.
    if (!horizontal_only_ || !widget())
        return s;
    const bool placed = testAttribute(Qt::WA_Resized) && width() > 0;
    s.setHeight(heightForWidth(placed ? width() : sizeHint().width()));
    return s;
}

void ScrollArea::set_on_view_moved(std::function<void()> f) {
    if (!on_view_moved_)
        connect(horizontal_, &QScrollBar::valueChanged, this, [this] {
            if (on_view_moved_)
                on_view_moved_();
        });
    on_view_moved_ = std::move(f);
}

void ScrollArea::resizeEvent(QResizeEvent* e) {
    // The base class goes first and refits the bars, so the callback finds their ranges already
    // right for the new size.
    QScrollArea::resizeEvent(e);
    if (on_view_moved_)
        on_view_moved_();
    // Its height follows its width.
    if (hasHeightForWidth() && e->size().width() != e->oldSize().width())
        updateGeometry();
}

WidgetStatus ScrollArea::status() const {
    return status_of(isEnabled(), vertical_->isSliderDown() || horizontal_->isSliderDown(),
                     underMouse(), false);
}

std::optional<ScrollableStyle> ScrollArea::current_style() const {
    if (!by_status_)
        return std::nullopt;
    return by_status_.fn()(by_status_.theme(), status());
}

void ScrollArea::follow_status() {
    const std::optional<ScrollableStyle> want = current_style();
    // shown_ is what the viewport and bars were last set up for. An equal style ends here, and it
    // is stored before the changes below, so a call nested in them finds nothing left to do.
    if (want == shown_)
        return;
    // A style that appears or goes counts as a change of width too, since the bars switch between
    // the style's width and Qt's.
    const bool width_changed = !want || !shown_ || want->width != shown_->width;
    shown_ = want;
    QWidget* port = viewport();
    if (want && want->background) {
        QPalette pal = port->palette();
        pal.setColor(QPalette::Window, to_qcolor(*want->background));
        port->setPalette(pal);
        port->setAutoFillBackground(true);
    } else {
        // A default QPalette drops the colour set for an earlier background, and the viewport
        // inherits its palette again.
        port->setPalette(QPalette());
        port->setAutoFillBackground(false);
    }
    if (width_changed) {
        vertical_->updateGeometry();
        horizontal_->updateGeometry();
        // Lays the bars out again at their new width.
        setViewportMargins(viewportMargins());
    }
    vertical_->update();
    horizontal_->update();
}

bool ScrollArea::enclosing_scrolls_vertically() const {
    // Looks through all the ancestors, not just the nearest scroll area; one whose vertical range
    // is empty has nothing to scroll and is passed over.
    for (const QWidget* w = parentWidget(); w != nullptr; w = w->parentWidget()) {
        const auto* area = qobject_cast<const QAbstractScrollArea*>(w);
        if (area != nullptr &&
            area->verticalScrollBar()->maximum() > area->verticalScrollBar()->minimum())
            return true;
    }
    return false;
}

void ScrollArea::wheelEvent(QWheelEvent* e) {
    const QPoint angle = e->angleDelta();
    if (horizontal_only_ && vertical_wheel_ == VerticalWheel::ToEnclosing &&
        std::abs(angle.y()) > std::abs(angle.x()) && enclosing_scrolls_vertically()) {
        e->ignore();
        return;
    }
    // True as well for an area in neither mode, as long as it has nothing to scroll up and down
    // but something sideways.
    const bool sideways_only = (horizontal_only_ || vertical_->maximum() <= vertical_->minimum()) &&
                               horizontal_->maximum() > horizontal_->minimum();
    // A turn that is as much sideways as vertical, or more, already suits the horizontal bar and
    // is left to Qt.
    if (!sideways_only || angle.y() == 0 || std::abs(angle.x()) >= std::abs(angle.y())) {
        QScrollArea::wheelEvent(e);
        return;
    }
    // As Qt scrolls a bar by a notch: its single step times the lines a
    // notch scrolls (wheel down moves on to the right).
    const int lines = QApplication::wheelScrollLines();
    const int step = horizontal_->singleStep() * lines;
    const int before = horizontal_->value();
    // With a single step of 20 and 3 lines the step is 60, so a notch down (-120) adds 60 and half
    // a notch adds 30. setValue() clamps, so at either end the value stays and the event is passed
    // on below.
    horizontal_->setValue(before - angle.y() * step / 120);
    e->setAccepted(horizontal_->value() != before);
}

bool ScrollArea::focusNextPrevChild(bool next) {
    const QWidget* holder = QApplication::focusWidget();
    // A hidden widget inside the area that still has the focus means the focus is moving because
    // it hid. Calling QWidget's version then skips QScrollArea's, which would scroll to the next
    // widget.
    if (holder && !holder->isVisible() && isAncestorOf(holder))
        return QWidget::focusNextPrevChild(next);
    return QScrollArea::focusNextPrevChild(next);
}

QRect ScrollArea::corner() const {
    if (!vertical_->isVisibleTo(this) || !horizontal_->isVisibleTo(this))
        return {};
    // The vertical bar gives the column and the horizontal one the row: in an area of 300 by 200
    // with bars 10 wide, the corner is at (290, 190), 10 by 10.
    return {vertical_->mapTo(this, QPoint(0, 0)).x(), horizontal_->mapTo(this, QPoint(0, 0)).y(),
            vertical_->width(), horizontal_->height()};
}

void ScrollArea::bars_moved() {
    const QRect now = corner();
    if (now == corner_)
        return;
    // Either rectangle is empty when a bar has just shown or hidden; updating an empty one does
    // nothing.
    update(corner_);
    update(now);
    corner_ = now;
}

bool ScrollArea::eventFilter(QObject* watched, QEvent* e) {
    switch (e->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
        bars_moved();
        break;
    default:
        break;
    }
    // QScrollArea also filters its content's events through here to refit the bars, so the base
    // call must stay. Those events reach bars_moved() too, which ends at once if the corner is
    // where it was.
    return QScrollArea::eventFilter(watched, e);
}

bool ScrollArea::event(QEvent* e) {
    if (e->type() == QEvent::Paint) {
        if (const std::optional<ScrollableStyle> st = current_style()) {
            const QRect at = corner();
            if (!at.isEmpty()) {
                QPainter p(this);
                p.fillRect(at, to_qcolor(st->rail));
            }
            // The frame, as Qt draws it after the corner.
            QFrame::paintEvent(static_cast<QPaintEvent*>(e));
            // Returning here keeps Qt's own corner from being painted over the rail colour.
            // Unstyled, the paint goes on to the base class below.
            return true;
        }
    }
    const bool status_event =
        by_status_.repaints_on(e->type()) ||
        (by_status_ && (e->type() == QEvent::Enter || e->type() == QEvent::Leave));
    const bool r = QScrollArea::event(e);
    // The content asks for another height: so does the area, when that
    // height is its own.
    if (e->type() == QEvent::LayoutRequest && hasHeightForWidth())
        updateGeometry();
    // Unlike update(), this reads the status at once, so it waits until the base class has dealt
    // with the event.
    if (status_event)
        follow_status();
    return r;
}

} // namespace ui::widgets
