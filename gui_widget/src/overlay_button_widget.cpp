/*
 * Shows the overlay button as a Qt widget and keeps its pop-up in a nested layer. Mouse releases,
 * presses noticed elsewhere and window deactivation go through deliver, which runs the
 * toolkit-free functions on state_; keys set state_.is_open directly. Either way sync_popup has to
 * follow, since it creates, refreshes or removes the layer to match is_open. Boxes and points are
 * kept in window coordinates in unscaled units, and painting moves them to the widget's own
 * origin.
 */
#include "gui_widget/overlay_button_widget.h"

#include "gui_widget/paint_qt.h"
#include "gui_widget/style.h"
#include "ui/focus_ring.h"
#include "ui/overlay_host.h"
#include "ui/qt_pixels.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

namespace gui_widget {

namespace {

ui::PointerEvent pointer_at(ui::PointerEvent::Kind kind, Point p, ui::PointerButton b) {
    ui::PointerEvent e;
    e.kind = kind;
    e.x = p.x;
    e.y = p.y;
    e.button = b;
    return e;
}

ui::PointerButton left_or_other_button(Qt::MouseButton b) {
    return b == Qt::LeftButton ? ui::PointerButton::Left : ui::PointerButton::Other;
}

} // namespace

OverlayButtonWidget::OverlayButtonWidget(std::shared_ptr<ui::WidgetContext> context)
    : context_(std::move(context)), scale_(context_->scale()) {
    setMouseTracking(true);
    // A Tab stop; a click opens the pop-up and leaves the focus where it
    // was (a field being edited is not ended by it).
    setFocusPolicy(Qt::TabFocus);
    // The callback holds a QPointer, which turns null when the widget is destroyed, so a late call
    // finds nothing to touch.
    QPointer<OverlayButtonWidget> self(this);
    listening_ = context_->presses().listen(this, [self](const ui::PressNotice& n) {
        // Only an open pop-up hears presses elsewhere: one made on another
        // widget (or a dialog over this one) closes it and is never taken
        // as a press on the button.
        if (!self || !self->popup_.layer())
            return;
        const Point at = self->window_point(n.global_pos);
        const bool in_popup = self->popup_.layer() && self->popup_box().contains(at);
        const auto kind =
            n.pressed ? ui::PointerEvent::Kind::Pressed : ui::PointerEvent::Kind::Released;
        // A release in the pop-up that one of its controls takes is the
        // content's; the pop-up's own background is not.
        bool content = false;
        if (QWidget* popup = self->popup_.host(); in_popup && !n.pressed && popup) {
            const QPoint local = popup->mapFromGlobal(n.global_pos);
            QWidget* hit = popup->childAt(local);
            content = hit != nullptr && hit != popup;
        }
        const Cursor where = in_popup ? Cursor(at) : Cursor();
        self->deliver(pointer_at(kind, where.value_or(Point{}), left_or_other_button(n.button)),
                      where, in_popup, content);
    });
}

OverlayButtonWidget::~OverlayButtonWidget() = default;

void OverlayButtonWidget::set_record(const std::any& any) {
    // Every view brings a new record (its style is a function, so records
    // cannot be compared); one that draws as the last, at the same size, is
    // neither measured nor painted again.
    const Size size_before = state_.size;
    // Taken before record_ is replaced, because drawn() reads both the record and the state.
    const PaintList drawn_before = drawn();
    record_ = std::any_cast<const OverlayButtonElementRecord&>(any);
    layout_core();
    if (state_.size != size_before)
        updateGeometry();
    sync_popup();
    if (drawn() != drawn_before) {
        state_.last_status.reset(); // a record that draws otherwise has none yet
        context_->redraw(*this);
    }
}

// Mirrors overlay_button_status, with Qt's own hover flag in place of a cursor, so it can be asked
// with no event at hand.
OverlayButtonStatus OverlayButtonWidget::status_now() const {
    return state_.is_open ? OverlayButtonStatus::Opened
           : underMouse() ? OverlayButtonStatus::Hovered
                          : OverlayButtonStatus::Active;
}

// Paints from a copy of the state, so that asking what would be drawn leaves last_status alone.
// set_record compares two such lists, and paintEvent draws one.
PaintList OverlayButtonWidget::drawn() const {
    OverlayButtonState s = state_;
    s.last_status = status_now();
    const Box b = button_box();
    return overlay_button_paint(s, record_.button, Theme::dark(), b, b);
}

void OverlayButtonWidget::set_scale(ui::Scale scale) {
    scale_ = scale;
    layout_core();
    updateGeometry();
    sync_popup();
}

void OverlayButtonWidget::layout_core() {
    // A zero minimum and a very large maximum let the button take its natural size: content 60
    // wide with paddings of 8 and 8 gives 76.
    overlay_button_layout(state_, record_.button, {{0, 0}, {100000, 100000}, false},
                          context_->text());
}

QSize OverlayButtonWidget::sizeHint() const {
    return {scale_.px(state_.size.w), scale_.px(state_.size.h)};
}

QWidget* OverlayButtonWidget::popup_widget() const {
    return popup_.host();
}

Point OverlayButtonWidget::window_point(QPoint global) const {
    const ui::Point w = ui::view_point(scale_, window()->mapFromGlobal(global));
    return {w.x, w.y};
}

Box OverlayButtonWidget::button_box() const {
    const ui::Rect r = ui::view_rect(scale_, QRectF(mapTo(window(), QPoint(0, 0)), size()));
    return {r.x, r.y, r.width, r.height};
}

Box OverlayButtonWidget::popup_box() const {
    const ui::OverlayLayer* layer = popup_.layer();
    if (!layer)
        return {};
    const ui::Rect r = ui::view_rect(scale_, QRectF(layer->visible_geometry()));
    return {r.x, r.y, r.width, r.height};
}

// The pop-up sees the event first, and the button only if it was not captured; otherwise a click
// on an item lying over the button would also toggle it. The pop-up's functions get an empty
// cursor when the pointer is outside it.
void OverlayButtonWidget::deliver(const CoreEvent& event, const Cursor& cursor, bool in_popup,
                                  bool content_captured) {
    Reaction out;
    const bool was_open = popup_.layer() != nullptr;
    if (was_open) {
        const Box popup = popup_box();
        overlay_button_popup_before(state_, event, in_popup ? cursor : Cursor{}, popup);
        out = overlay_button_popup_after(state_, record_.button, event, content_captured,
                                         in_popup ? cursor : Cursor{}, popup);
    }
    if (!out.captured)
        out.merge(overlay_button_update(state_, record_.button, event, cursor, button_box()));
    if (in_popup && was_open && !state_.is_open) {
        // The control under the pointer still has to take this release.
        QPointer<OverlayButtonWidget> self(this);
        // Runs once control is back in the event loop. sync_popup reads is_open at that time, so a
        // pop-up opened again meanwhile stays.
        QMetaObject::invokeMethod(
            this,
            [self] {
                if (self)
                    self->sync_popup();
            },
            Qt::QueuedConnection);
    } else {
        sync_popup();
    }
    context_->redraw(*this);
}

bool OverlayButtonWidget::focus_in_popup() const {
    QWidget* focus = window()->focusWidget();
    QWidget* host = popup_.host();
    return focus && host && host->isAncestorOf(focus);
}

std::vector<QWidget*> OverlayButtonWidget::popup_controls() const {
    std::vector<QWidget*> out;
    QWidget* host = popup_.host();
    if (!host)
        return out;
    // The focus chain is a ring through the whole window, so one lap from the host meets its
    // controls in Tab order; widgets outside the host are passed over.
    QWidget* start = host->nextInFocusChain();
    for (QWidget* w = start; w; w = w->nextInFocusChain()) {
        if (host->isAncestorOf(w) && w->isEnabled() && w->isVisibleTo(window()) &&
            (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus)
            out.push_back(w);
        if (w->nextInFocusChain() == start)
            break;
    }
    return out;
}

void OverlayButtonWidget::focus_popup_control(QWidget* control) {
    // Moved by a key: the ring shows where the next Enter acts.
    window()->setAttribute(Qt::WA_KeyboardFocusChange);
    control->setFocus(Qt::TabFocusReason);
}

void OverlayButtonWidget::close_popup() {
    // The focus has to move before the layer goes, since focus_in_popup needs the host to tell
    // where it is.
    if (focus_in_popup())
        setFocus(Qt::OtherFocusReason);
    state_.is_open = false;
    sync_popup();
    context_->redraw(*this);
}

// Opens the closed pop-up by key; while it is open, keys are popup_key's business. Shift is let
// through, Ctrl and Alt are not, and whatever is refused goes to the base class.
void OverlayButtonWidget::keyPressEvent(QKeyEvent* e) {
    const bool plain = !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    const int k = e->key();
    if (popup_.layer() || !plain ||
        (k != Qt::Key_Space && k != Qt::Key_Return && k != Qt::Key_Enter && k != Qt::Key_Down)) {
        QWidget::keyPressEvent(e);
        return;
    }
    state_.is_open = true;
    sync_popup();
    context_->redraw(*this);
    // The controls can be found only after sync_popup has built the layer. With none, the focus
    // stays on the button.
    if (const auto controls = popup_controls(); !controls.empty())
        focus_popup_control(controls.front());
    e->accept();
}

// Handles keys for the open layer through spec.on_key. True means the key is used up; false leaves
// it to the widget that has the focus.
bool OverlayButtonWidget::popup_key(QKeyEvent& e) {
    const int k = e.key();
    const bool inside = focus_in_popup();
    if (k == Qt::Key_Escape) {
        close_popup();
        return true;
    }
    if (e.modifiers() & (Qt::ControlModifier | Qt::AltModifier))
        return false;
    switch (k) {
    case Qt::Key_Down:
    case Qt::Key_Up:
    case Qt::Key_Home:
    case Qt::Key_End: {
        const auto controls = popup_controls();
        if (controls.empty())
            return true;
        const auto at = std::find(controls.begin(), controls.end(), window()->focusWidget());
        const std::size_t n = controls.size();
        // With the focus on none of the controls, Down and Home go to the first, Up and End to the
        // last.
        std::size_t to = k == Qt::Key_Down || k == Qt::Key_Home ? 0 : n - 1;
        if (at != controls.end() && (k == Qt::Key_Down || k == Qt::Key_Up)) {
            const auto i = static_cast<std::size_t>(at - controls.begin());
            // Wraps round: of 3 controls, Down from index 2 gives 3 % 3 = 0 and Up from 0 gives 2
            // % 3 = 2. n is added first because an unsigned 0 - 1 would become a huge value.
            to = k == Qt::Key_Down ? (i + 1) % n : (i + n - 1) % n;
        }
        focus_popup_control(controls[to]);
        return true;
    }
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        // Closed, then Tab goes on from the button.
        if (inside || hasFocus())
            close_popup();
        return false;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space: {
        if (!inside) {
            if (!hasFocus())
                return false;
            close_popup(); // as a second press on the button
            return true;
        }
        auto* button = qobject_cast<QAbstractButton*>(window()->focusWidget());
        if (!button)
            return false; // the control handles its own keys
        // The click may run code that destroys this widget or closes the pop-up, so both are
        // checked before closing.
        QPointer<OverlayButtonWidget> self(this);
        button->click();
        if (self && record_.button.close_on_content_click && popup_.layer())
            close_popup();
        return true;
    }
    default:
        return false;
    }
}

// Makes the layer match is_open and can be repeated freely: an open layer is kept and refreshed,
// and a missing host or missing content counts as closed.
void OverlayButtonWidget::sync_popup() {
    ui::OverlayHost* host = context_->overlays();
    if (!state_.is_open || !host || !record_.popup) {
        // The focus inside a closing pop-up comes back to the button.
        if (focus_in_popup())
            setFocus(Qt::OtherFocusReason);
        popup_.remove();
        return;
    }
    if (!popup_) {
        ui::LayerSpec spec;
        QPointer<OverlayButtonWidget> self(this);
        const OverlayButtonRecord& r = record_.button;
        spec.placement = r.popup_side == PopupSide::Above   ? ui::OverlayPlacement::Above
                         : r.popup_side == PopupSide::Below ? ui::OverlayPlacement::Below
                                                            : ui::OverlayPlacement::Right;
        spec.align = r.popup_align == PopupAlign::Start    ? ui::Align::Start
                     : r.popup_align == PopupAlign::Center ? ui::Align::Center
                                                           : ui::Align::End;
        spec.gap = scale_.fpx(r.popup_gap);
        // Works out the button's place at each call, so the answer follows a moved or resized
        // button.
        spec.anchor = [self]() -> QRect {
            if (!self)
                return {};
            return {self->mapTo(self->window(), QPoint(0, 0)), self->size()};
        };
        spec.on_key = [self](QKeyEvent& e) { return self && self->popup_key(e); };
        popup_ = context_->nest_in_layer(std::move(spec));
    }
    // Runs for a layer already open as well, so that new content from set_record reaches it.
    popup_.reconcile(record_.popup, scale_);
}

void OverlayButtonWidget::paintEvent(QPaintEvent*) {
    // This widget is redrawn whenever its status changes, so it draws the
    // current status; painting changes nothing.
    QPainter p(this);
    ui::zoom_painter(p, scale_);
    const Box b = button_box();
    // The list is in window coordinates while the painter starts at this widget's corner; the
    // box's position as origin bridges the two.
    paint(p, drawn(), b.position());
    if (hasFocus() && window()->testAttribute(Qt::WA_KeyboardFocusChange))
        ui::paint_focus_ring(p, QRectF(0, 0, b.w, b.h), 1.0);
}

bool OverlayButtonWidget::event(QEvent* e) {
    switch (e->type()) {
    // Qt sends the release to the widget that took the press, wherever the pointer is by then; the
    // test against button_box keeps a release outside from opening the pop-up.
    case QEvent::MouseButtonRelease: {
        const auto* me = static_cast<QMouseEvent*>(e);
        const Point at = window_point(me->globalPosition().toPoint());
        deliver(
            pointer_at(ui::PointerEvent::Kind::Released, at, left_or_other_button(me->button())),
            at, false, false);
        return true;
    }
    // The second press of a quick pair comes as a double click. Taking both kinds makes Qt send
    // their releases here.
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        return true; // it toggles on the release
    // What is drawn depends on the hover and the focus, so a change of either needs a repaint; the
    // base class still handles the event.
    case QEvent::Enter:
    case QEvent::Leave:
    case QEvent::FocusIn:
    case QEvent::FocusOut:
        context_->redraw(*this);
        break;
    case QEvent::WindowDeactivate:
        deliver(FocusLostEvent{}, std::nullopt, false, false);
        break;
    default:
        break;
    }
    return QWidget::event(e);
}

} // namespace gui_widget
