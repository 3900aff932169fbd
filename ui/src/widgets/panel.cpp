#include "widgets/panel.h"

#include "key_translation.h"
#include "widgets/qt_color.h"
#include "widgets/tab_ring.h"

#include <QChildEvent>
#include <QEnterEvent>
#include <QKeyEvent>
#include <QLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QWheelEvent>
#include <algorithm>
#include <utility>

namespace ui::widgets {

Panel::Panel(QWidget* parent) : QWidget(parent) {}

void Panel::set_style(const ContainerStyle& style, double scale) {
    if (style == style_ && scale == scale_)
        return;
    style_ = style;
    scale_ = scale;
    if (const int m = widgets::shadow_margin(style_, scale_); m != shadow_margin_) {
        shadow_margin_ = m;
        setContentsMargins(m, m, m, m);
    }
    follow_text_colour();
    update();
}

QSize Panel::sizeHint() const {
    QSize s = QWidget::sizeHint();
    // Held within a view it asks for all of it: laid at the top of a taller
    // row, it is given what it asks for.
    if (within_view_ && maximumHeight() != QWIDGETSIZE_MAX)
        s.setHeight(std::max(s.height(), maximumHeight()));
    if (!hasHeightForWidth())
        return s;
    // Once a layout has placed it, the width it was given counts; before,
    // the widest it may be.
    const bool placed = testAttribute(Qt::WA_Resized) && width() > 0;
    s.setWidth(std::min(s.width(), maximumWidth()));
    s.setHeight(heightForWidth(placed ? width() : s.width()));
    return s;
}

void Panel::set_status_style(ContainerStyleFn fn, const Theme* theme) {
    by_status_.set(*this, std::move(fn), theme);
    follow_text_colour();
}

WidgetStatus Panel::status() const {
    return status_of(isEnabled(), false, underMouse(), false);
}

ContainerStyle Panel::current_style() const {
    return by_status_ ? by_status_.fn()(by_status_.theme(), status()) : style_;
}

void Panel::follow_text_colour() {
    const std::optional<Color> want = current_style().text;
    if (want == text_)
        return;
    text_ = want;
    if (!want) {
        setPalette(QPalette());
        return;
    }
    // Not the buttons' label colour: a button Qt draws keeps its own face,
    // and a light label there would not read.
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, to_qcolor(*want));
    pal.setColor(QPalette::Text, to_qcolor(*want));
    setPalette(pal);
}

void Panel::set_within_view(bool on) {
    if (on == within_view_)
        return;
    within_view_ = on;
    if (on) {
        follow_view();
        return;
    }
    watch({});
    setMaximumHeight(QWIDGETSIZE_MAX);
}

void Panel::watch(std::vector<QPointer<QWidget>> widgets) {
    if (widgets == watched_)
        return;
    for (const auto& w : watched_)
        if (w)
            w->removeEventFilter(this);
    watched_ = std::move(widgets);
    for (const auto& w : watched_)
        if (w)
            w->installEventFilter(this);
}

void Panel::follow_view() {
    // The boxes between this panel and the nearest scroll area's content,
    // then the area's viewport.
    std::vector<QPointer<QWidget>> chain;
    QScrollArea* area = nullptr;
    for (QWidget* p = parentWidget(); p && !area; p = p->parentWidget()) {
        area = qobject_cast<QScrollArea*>(p);
        if (!area)
            chain.emplace_back(p);
    }
    QWidget* content = area ? area->widget() : nullptr;
    if (!content || !content->isAncestorOf(this)) {
        watch({});
        if (maximumHeight() != QWIDGETSIZE_MAX)
            setMaximumHeight(QWIDGETSIZE_MAX);
        return;
    }
    while (!chain.empty() && chain.back() != content)
        chain.pop_back(); // the viewport
    // The margins of every box between this panel and the area's content
    // lie below it too.
    int below = 0;
    for (const auto& a : chain) {
        below += a->contentsMargins().bottom();
        if (a->layout())
            below += a->layout()->contentsMargins().bottom();
    }
    chain.emplace_back(area->viewport());
    QWidget* port = area->viewport();
    watch(std::move(chain));
    const int above = mapTo(content, QPoint(0, 0)).y();
    const int most = std::max(port->height() - above - below, minimumSizeHint().height());
    if (maximumHeight() != most)
        setMaximumHeight(most);
}

bool Panel::event(QEvent* e) {
    if (current_tab_) {
        // A tab added may change which one is current; one taken away is
        // gone by the layout's next request, and takes its own focus again.
        if (e->type() == QEvent::ChildAdded || e->type() == QEvent::ChildPolished) {
            adopt_tab(static_cast<QChildEvent*>(e)->child());
            place_ring();
        } else if (e->type() == QEvent::ChildRemoved) {
            release_tab(static_cast<QChildEvent*>(e)->child());
        } else if (e->type() == QEvent::LayoutRequest) {
            place_ring();
        }
    }
    const bool status_event = by_status_.repaints_on(e->type());
    // Placed elsewhere, or with content that needs another height. Read
    // before Qt takes the event: a deferred delete ends the panel.
    const bool replaced =
        within_view_ && (e->type() == QEvent::ParentChange || e->type() == QEvent::LayoutRequest ||
                         e->type() == QEvent::Show);
    const bool r = QWidget::event(e);
    if (replaced)
        follow_view();
    // After Qt has taken the event, so the status read is the new one.
    if (status_event) {
        follow_text_colour();
        update();
    }
    return r;
}

void Panel::paintEvent(QPaintEvent*) {
    const ContainerStyle s = current_style();
    const bool shadow = style_.shadow && shadow_margin_ > 0;
    if (!shadow && !s.background && !s.gradient && !(s.border_color && s.border_width > 0))
        return;
    QPainter p(this);
    const QRectF box(rect().marginsRemoved(contentsMargins()));
    if (shadow) {
        const Radii r = radii_of(s.radii, s.radius);
        paint_shadow(p, box,
                     {r.top_left * scale_, r.top_right * scale_, r.bottom_right * scale_,
                      r.bottom_left * scale_},
                     *style_.shadow, scale_);
    }
    paint_box(p, box, s, scale_);
}

void Panel::set_current_tab(std::optional<int> index, double scale) {
    if (index && !ring_) {
        ring_ = new TabRing(this);
        ring_->hide();
    }
    if (ring_)
        ring_->set_scale(scale);
    if (index == current_tab_)
        return;
    const bool was_tabs = current_tab_.has_value();
    current_tab_ = index;
    if (index && !was_tabs) {
        for (QObject* child : children())
            adopt_tab(child);
    } else if (!index) {
        // A plain row again: its buttons are stops of their own.
        while (!adopted_.empty())
            release_tab(adopted_.back().first);
    }
    // Tab only: a click picks a tab without taking the keyboard from where
    // the user was typing.
    setFocusPolicy(index ? Qt::TabFocus : Qt::NoFocus);
    place_ring();
    bring_current_tab_in();
}

void Panel::bring_current_tab_in() {
    QWidget* target = current_tab();
    if (!target || target->isHidden())
        return;
    // Innermost area first, then each one around it.
    for (QWidget* p = parentWidget(); p; p = p->parentWidget())
        if (auto* area = qobject_cast<QScrollArea*>(p)) {
            area->ensureWidgetVisible(target, 0, 0);
            target = area;
        }
}

void Panel::adopt_tab(QObject* child) {
    if (child == ring_ || !child->isWidgetType())
        return;
    auto* tab = static_cast<QWidget*>(child);
    // Once for each tab (it is polished again later), with the focus it
    // takes of its own, given back when it is no tab any more.
    if (std::none_of(adopted_.begin(), adopted_.end(),
                     [tab](const auto& a) { return a.first == tab; })) {
        adopted_.emplace_back(tab, tab->focusPolicy());
        // Every tab is watched, so whichever is current the ring follows it.
        tab->installEventFilter(this);
    }
    // The row is the one stop: a tab that is a button takes no focus of
    // its own.
    tab->setFocusPolicy(Qt::NoFocus);
}

void Panel::release_tab(QObject* child) {
    const auto at = std::find_if(adopted_.begin(), adopted_.end(),
                                 [child](const auto& a) { return a.first == child; });
    if (at == adopted_.end())
        return;
    if (QWidget* tab = at->first) {
        tab->removeEventFilter(this);
        tab->setFocusPolicy(at->second);
    }
    adopted_.erase(at);
}

QWidget* Panel::current_tab() const {
    if (!current_tab_ || !layout())
        return nullptr;
    int seen = 0;
    for (int i = 0; i < layout()->count(); ++i)
        if (QWidget* w = layout()->itemAt(i)->widget(); w && seen++ == *current_tab_)
            return w;
    return nullptr;
}

void Panel::place_ring() {
    if (!ring_)
        return;
    QWidget* tab = current_tab();
    if (!tab || tab->isHidden()) {
        ring_->hide();
        return;
    }
    ring_->setGeometry(tab->geometry());
    ring_->raise();
    ring_->show();
    ring_->update();
}

bool Panel::eventFilter(QObject* watched, QEvent* e) {
    // The view or a box between it and this panel moved or resized.
    if (within_view_ && (e->type() == QEvent::Resize || e->type() == QEvent::Move))
        follow_view();
    // A tab of the row moved, resized, showed or hid: the ring follows.
    if (ring_ && watched != ring_) {
        const auto t = e->type();
        if (t == QEvent::Move || t == QEvent::Resize || t == QEvent::Show || t == QEvent::Hide)
            place_ring();
    }
    return QWidget::eventFilter(watched, e);
}

void Panel::focusInEvent(QFocusEvent* e) {
    QWidget::focusInEvent(e);
    if (ring_)
        ring_->update();
    bring_current_tab_in();
}

void Panel::focusOutEvent(QFocusEvent* e) {
    QWidget::focusOutEvent(e);
    if (ring_)
        ring_->update();
}

void Panel::keyPressEvent(QKeyEvent* e) {
    if (on_key_ && on_key_(*e))
        e->accept();
    else
        QWidget::keyPressEvent(e);
}

void Panel::set_on_pointer(std::function<bool(const PointerEvent&)> fn) {
    on_pointer_ = std::move(fn);
    setMouseTracking(opaque_ || static_cast<bool>(on_pointer_));
}

void Panel::set_opaque() {
    opaque_ = true;
    setMouseTracking(true);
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
    if (std::exchange(pointer_inside_, true))
        return;
    if (on_pointer_)
        on_pointer_(at(PointerEvent::Kind::Entered, e->position(), scale_));
}

void Panel::leaveEvent(QEvent*) {
    if (!std::exchange(pointer_inside_, false))
        return;
    if (on_pointer_)
        on_pointer_(at(PointerEvent::Kind::Left, {}, scale_));
}

void Panel::mousePressEvent(QMouseEvent* e) {
    PointerEvent p = at(PointerEvent::Kind::Pressed, e->position(), scale_);
    p.button = detail::button_from(e->button());
    const bool acted = on_pointer_ && on_pointer_(p);
    e->setAccepted(acted || opaque_);
}

void Panel::mouseReleaseEvent(QMouseEvent* e) {
    PointerEvent p = at(PointerEvent::Kind::Released, e->position(), scale_);
    p.button = detail::button_from(e->button());
    const bool acted = on_pointer_ && on_pointer_(p);
    e->setAccepted(acted || opaque_);
}

void Panel::mouseMoveEvent(QMouseEvent* e) {
    const bool acted =
        on_pointer_ && on_pointer_(at(PointerEvent::Kind::Moved, e->position(), scale_));
    e->setAccepted(acted || opaque_);
}

void Panel::wheelEvent(QWheelEvent* e) {
    e->setAccepted(opaque_);
}

void Panel::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    if (within_view_)
        follow_view();
    if (on_geometry_)
        on_geometry_();
}

void Panel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (event->size().width() != event->oldSize().width() && hasHeightForWidth())
        updateGeometry();
    if (on_geometry_)
        on_geometry_();
}

} // namespace ui::widgets
