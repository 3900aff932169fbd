/*
 * Wraps content in a Qt widget and shows a text tip for it in an overlay layer. Mouse events of
 * the widget and its descendants come in through event and eventFilter, become points in unscaled
 * window coordinates, and go to handle, which updates the hover state and calls refresh. refresh
 * asks whether the tip should show and opens, updates or closes the layer to match. When the
 * update asks for a later redraw, a clock timer calls refresh again, so a delayed tip needs no
 * further mouse movement.
 */
#include "gui_widget/tooltip_widget.h"

#include "qt_conversions.h"
#include "ui/core_widget.h"
#include "ui/overlay_host.h"
#include "ui/press_broadcast.h"

#include <QEvent>
#include <QFont>
#include <QMouseEvent>
#include <QPainter>
#include <chrono>

namespace gui_widget {

namespace {

// The tip: its frame and text, `padding` inside the frame.
class TipSurface final : public QWidget {
public:
    TipSurface(const TooltipRecord& r, ui::Scale scale) : record_(r), scale_(scale) {
        // The tip can lie under the pointer; taking mouse events there would cut the content off
        // from them.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        QFont f = font();
        // Qt needs a pixel size above zero, so a very small scale still yields 1.
        f.setPixelSize(std::max(1, scale_.px(14)));
        setFont(f);
        const QFontMetricsF m(f);
        const double pad = scale_.fpx(r.config.padding);
        // Rounded up so that a fraction of a pixel does not clip the text: an advance of 50.3 with
        // a pad of 5 gives a width of 61.
        setFixedSize(static_cast<int>(
                         std::ceil(m.horizontalAdvance(QString::fromStdString(r.tip)) + 2 * pad)),
                     static_cast<int>(std::ceil(m.height() + 2 * pad)));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(qcolor(record_.border), 1));
        p.setBrush(qcolor(record_.background));
        // The half pixel inset centres the 1 pixel pen on the outermost pixels, so the frame is
        // sharp and stays inside the widget.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
        p.setPen(qcolor(record_.text));
        const double pad = scale_.fpx(record_.config.padding);
        p.drawText(QRectF(rect()).adjusted(pad, pad, -pad, -pad), Qt::AlignLeft | Qt::AlignVCenter,
                   QString::fromStdString(record_.tip));
    }

private:
    TooltipRecord record_;
    ui::Scale scale_;
};

ui::OverlayPlacement placement_of(TooltipPosition p) {
    switch (p) {
    case TooltipPosition::Bottom:
        return ui::OverlayPlacement::Below;
    case TooltipPosition::Left:
        return ui::OverlayPlacement::Left;
    case TooltipPosition::Right:
        return ui::OverlayPlacement::Right;
    case TooltipPosition::Top:
    // FollowCursor can share Above because refresh gives it an anchor of no height near the
    // pointer.
    case TooltipPosition::FollowCursor:
        break;
    }
    return ui::OverlayPlacement::Above;
}

ui::PointerButton pointer_button_of(Qt::MouseButton b) {
    switch (b) {
    case Qt::LeftButton:
        return ui::PointerButton::Left;
    case Qt::RightButton:
        return ui::PointerButton::Right;
    case Qt::MiddleButton:
        return ui::PointerButton::Middle;
    default:
        return ui::PointerButton::Other;
    }
}

} // namespace

TooltipWidget::TooltipWidget(std::shared_ptr<ui::WidgetContext> context)
    : context_(std::move(context)), scale_(context_->scale()), content_(context_->nest(this)) {
    // Without tracking, Qt reports moves only while a button is held. The filter on the widget
    // itself sends moves over its own area down the same path as those over its children.
    setMouseTracking(true);
    installEventFilter(this);
}

TooltipWidget::~TooltipWidget() {
    if (layer_) {
        // deleteLater waits for the event loop, so the layer is hidden first to vanish at once.
        layer_->hide();
        layer_->deleteLater();
    }
}

void TooltipWidget::set_record(const std::any& any) {
    record_ = std::any_cast<const TooltipRecord&>(any);
    if (record_.content)
        content_.reconcile(record_.content, scale_);
    // Runs after the reconcile so that widgets it has just created get the event filter too.
    watch_children();
    refresh();
}

void TooltipWidget::set_scale(ui::Scale scale) {
    scale_ = scale;
    if (record_.content)
        content_.reconcile(record_.content, scale_);
}

QWidget* TooltipWidget::tip_widget() const {
    return layer_ ? layer_->content() : nullptr;
}

// Uses the same unscaled window coordinates as window_point, so tooltip_update can compare the box
// with the cursor. At a factor of 2, a widget 100 pixels from the window's left has x 50.
Box TooltipWidget::content_box() const {
    const double f = scale_.factor();
    const QPoint o = mapTo(window(), QPoint(0, 0));
    return {o.x() / f, o.y() / f, width() / f, height() / f};
}

Point TooltipWidget::window_point(QWidget* from, QPointF local) const {
    const QPointF w = from->mapTo(window(), local);
    return {w.x() / scale_.factor(), w.y() / scale_.factor()};
}

void TooltipWidget::watch_children() {
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this); // installing twice keeps one filter
}

bool TooltipWidget::content_has_layer() const {
    // Core widgets carry no meta-object of their own: findChildren cannot
    // tell them apart.
    for (const QWidget* w : findChildren<QWidget*>())
        if (const auto* core = dynamic_cast<const ui::CoreWidgetBase*>(w);
            core && core->layer_open())
            return true;
    return false;
}

void TooltipWidget::handle(const CoreEvent& event, const Cursor& cursor) {
    const ui::TimePoint now = context_->clock().now();
    const Reaction r = tooltip_update(state_, record_.config, event, cursor, content_box(), now);
    if (r.redraw.kind == RedrawRequest::Kind::At) {
        // Strictly after the delay.
        const ui::TimePoint at = r.redraw.at + std::chrono::milliseconds(1);
        // The timer may fire after the widget is gone, so the callback holds it weakly.
        QPointer<TooltipWidget> self(this);
        timer_ = context_->clock().call_at(at, [self] {
            if (self)
                self->refresh();
        });
    }
    // Also run right away, since an event may change the tip without any delay.
    refresh();
}

void TooltipWidget::refresh() {
    const bool show =
        tooltip_shows(state_, record_.config, content_has_layer(), context_->clock().now());
    ui::OverlayHost* host = context_->overlays();
    if (!show || !host) {
        if (layer_ && host)
            host->close(layer_);
        // Cleared even when there is no host, so that the next refresh that shows the tip opens a
        // new layer.
        layer_ = nullptr;
        return;
    }
    ui::LayerSpec spec;
    spec.placement = placement_of(record_.config.position);
    spec.align = ui::Align::Center;
    spec.gap = scale_.fpx(record_.config.gap);
    spec.index = 2.0; // over the content's own layers
    QPointer<TooltipWidget> self(this);
    const bool follow = record_.config.position == TooltipPosition::FollowCursor;
    const double pad = record_.config.padding;
    const Point cursor = state_.cursor;
    const ui::Scale scale = scale_;
    if (follow) {
        spec.align = ui::Align::Start;
        spec.gap = 0;
    }
    // The host keeps this function beyond the call, so it holds the widget weakly and copies the
    // rest. The cursor is therefore the one at this refresh, and a later refresh brings a new
    // function. With the cursor at 100, 40, a pad of 5 and a scale of 1, the anchor starts at 95,
    // 45.
    spec.anchor = [self, follow, cursor, pad, scale]() -> QRect {
        if (!self)
            return {};
        if (follow)
            // The frame's lower left corner sits `padding` below and left of
            // the pointer, so the tip itself starts at the pointer.
            return {scale.px(cursor.x - pad), scale.px(cursor.y + pad), 1, 0};
        // Worked out at each call, so the anchor reflects the widget's current place and size.
        return {self->mapTo(self->window(), QPoint(0, 0)), self->size()};
    };
    if (layer_) {
        host->update_spec(layer_, std::move(spec));
        return;
    }
    layer_ = host->open(std::make_unique<TipSurface>(record_, scale_), std::move(spec));
}

bool TooltipWidget::event(QEvent* e) {
    switch (e->type()) {
    // Entering is passed on as a move, so hovering starts even if the pointer then rests.
    case QEvent::Enter: {
        const auto* en = static_cast<QEnterEvent*>(e);
        ui::PointerEvent p;
        p.kind = ui::PointerEvent::Kind::Moved;
        const Point at = window_point(this, en->position());
        p.x = at.x;
        p.y = at.y;
        handle(p, at);
        break;
    }
    // Qt sends no Leave when the pointer passes onto a child, so this means it has left the
    // content as a whole.
    case QEvent::Leave: {
        ui::PointerEvent p;
        p.kind = ui::PointerEvent::Kind::Left;
        handle(p, std::nullopt);
        break;
    }
    default:
        break;
    }
    return QWidget::event(e);
}

bool TooltipWidget::eventFilter(QObject* watched, QEvent* e) {
    auto* w = qobject_cast<QWidget*>(watched);
    const QEvent::Type t = e->type();
    // Qt sends a double click in place of the second press, so it counts as a press here.
    if (w && (t == QEvent::MouseMove || t == QEvent::MouseButtonPress ||
              t == QEvent::MouseButtonDblClick)) {
        const auto* me = static_cast<QMouseEvent*>(e);
        ui::PointerEvent p;
        p.kind = t == QEvent::MouseMove ? ui::PointerEvent::Kind::Moved
                                        : ui::PointerEvent::Kind::Pressed;
        p.button = pointer_button_of(me->button());
        const Point at = window_point(w, me->position());
        p.x = at.x;
        p.y = at.y;
        handle(p, at);
    } else if (t == QEvent::ChildAdded) {
        // The filter sits on descendants as well, so a child added deeper down is also noticed.
        watch_children();
    }
    return false; // the content gets every event
}

} // namespace gui_widget
