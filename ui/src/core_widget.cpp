/*
 * Connects a widget core, reached through the core_ hooks, to Qt. Qt events become widget events
 * in logical units, which deliver and pass hand to the core together with an EventShell; most of
 * what the core asks for is recorded there and carried out once it returns. record_changed and
 * arrange bring size hint, nested content and layout up to date when the core's data changes. A
 * core may also open a layer, whose LayerSurface feeds the same core and shares the scale,
 * modifiers and held buttons kept in Impl. Callbacks that can outlive the widget hold it through a
 * QPointer.
 */
#include "ui/core_widget.h"

#include "focus_order.h"
#include "key_translation.h"
#include "ui/frame_clock.h"
#include "ui/nested_content.h"
#include "ui/overlay_host.h"
#include "ui/press_broadcast.h"
#include "ui/services.h"

#include <QEnterEvent>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QRegion>
#include <QResizeEvent>
#include <QTextCharFormat>
#include <QWheelEvent>
#include <cmath>
#include <set>

namespace ui {

// The widget of a core's layer: draws through the core and hands it the
// layer's pointer events.
class CoreWidgetBase::LayerSurface final : public QWidget {
public:
    // Mouse tracking makes Qt report moves with no button down, which hover in the layer needs.
    // The surface does not claim to paint every pixel, so what lies below can show through where
    // the core draws nothing.
    explicit LayerSurface(CoreWidgetBase* owner) : owner_(owner) {
        setMouseTracking(true);
        setAttribute(Qt::WA_OpaquePaintEvent, false);
    }

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    // A double click is handled as one more press, because layer_clicks does the counting of
    // repeats.
    void mouseDoubleClickEvent(QMouseEvent* e) override { mousePressEvent(e); }
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;

private:
    // The surface belongs to the overlay host once opened and can outlive the widget until its
    // deferred deletion runs, so the handlers check this pointer before using it.
    QPointer<CoreWidgetBase> owner_;
};

// State shared by the widget, its layer surface and the shell of the event in progress. Lengths
// and positions are logical unless their type is a Qt one, which holds device pixels.
struct CoreWidgetBase::Impl {
    std::shared_ptr<WidgetContext> context;
    Scale scale;
    // The focus kind given at construction. It is kept apart from focusable so that set_focusable
    // can switch focus off and later restore the same policy.
    Focus focus = Focus::None;
    bool focusable = true;
    SizeHint hint;
    // The widget and the layer count clicks separately, since their positions have different
    // origins: a press on one followed by a press on the other must not pass for a double click.
    ClickTracker clicks;
    ClickTracker layer_clicks;
    Modifiers modifiers;
    CursorShape cursor = CursorShape::None;
    std::optional<Point> pointer;       // over the widget
    std::optional<Point> layer_pointer; // over the layer
    QPoint last_window_pointer;         // for layers that follow the pointer
    // Fallback for a context that offers no frame clock; frames() creates it on first use.
    std::unique_ptr<FrameClock> own_frames;
    FrameClock::Request frame;
    std::unique_ptr<TimerHandle> timed;
    // The time the pending timer is set for. It is set and cleared together with timed, and pass
    // compares new requests with it to keep the earliest.
    std::optional<TimePoint> timed_at;
    // Neither the layer nor its surface is owned here: both go to the overlay host in pass, and
    // these pointers turn null by themselves when the objects are deleted.
    QPointer<OverlayLayer> layer;
    QPointer<LayerSurface> surface;
    LayerRequest layer_request;
    // The input method request last made by the core; none means that text input through an input
    // method is off.
    std::optional<ImeRequest> ime;
    PressBroadcast::Listening listening;
    // Buttons pressed on the widget or its layer and not yet released.
    std::set<PointerButton> held;
    // True only while QWidget::event handles a Tab the core has already declined. If Qt finds no
    // widget to move to, it calls keyPressEvent with the same event, and this flag stops a second
    // delivery.
    bool tab_delivered = false;
    // The nested content and the child it fills, made on first use.
    QPointer<QWidget> nested_host;
    NestedContent nested;

    [[nodiscard]] TimePoint now() const { return context->clock().now(); }
    // Device pixels divided by the zoom: at a factor of 1.5 a pointer at 300 pixels is at 200 for
    // the core.
    [[nodiscard]] Point logical(QPointF p) const {
        return {p.x() / scale.factor(), p.y() / scale.factor()};
    }
    [[nodiscard]] Size logical(QSize s) const {
        return {s.width() / scale.factor(), s.height() / scale.factor()};
    }
    // The way back from logical units, used for geometry and repaints. Negative sizes become 0,
    // while the position may be negative.
    [[nodiscard]] QRect device(const Rect& r) const {
        return {scale.px(r.x), scale.px(r.y), std::max(0, scale.px(r.width)),
                std::max(0, scale.px(r.height))};
    }
    // The context's shared frame clock is preferred; otherwise the widget runs one of its own on
    // the context's clock.
    FrameClock& frames() {
        if (FrameClock* f = context->frames())
            return *f;
        if (!own_frames)
            own_frames = std::make_unique<FrameClock>(context->clock());
        return *own_frames;
    }
};

namespace {

// Collects what a core asks for during one event; the adaptor carries it
// out once the core has returned, so no request re-enters the core.
class EventShell final : public Shell {
public:
    EventShell(CoreWidgetBase& widget, CoreWidgetBase::Impl& impl, Surface surface)
        : widget_(widget), impl_(impl), surface_(surface) {}

    // Messages go out at once, while the core is still running, as clipboard writes do; the other
    // requests wait in the fields below until pass reads them.
    void publish(std::any message) override { impl_.context->publish(std::move(message)); }
    void capture() override { status_ = Status::Captured; }
    [[nodiscard]] Status status() const override { return status_; }
    void redraw() override { redraw_ = true; }
    void redraw_area(const Rect& area) override { areas_.push_back(area); }
    // Several requests within one event shrink to the earliest time.
    void redraw_at(TimePoint at) override {
        if (!redraw_at_ || at < *redraw_at_)
            redraw_at_ = at;
    }
    void request_frame() override { frame_ = true; }
    void read_clipboard() override { read_clipboard_ = true; }
    void write_clipboard(std::string text) override {
        if (Clipboard* c = impl_.context->clipboard())
            (void)c->write(text);
    }
    void set_cursor(CursorShape shape) override { cursor_ = shape; }
    void request_focus() override { focus_ = true; }
    // Shares one field with request_focus, so the last of the two calls in an event decides.
    void release_focus() override { focus_ = false; }
    void set_ime(std::optional<ImeRequest> request) override { ime_ = std::move(request); }
    void open_layer(const LayerRequest& request) override { layer_ = request; }
    // The outer optional is set and the inner one empty, which pass reads as closing. Leaving the
    // outer one unset would mean that the layer stays as it is.
    void close_layer() override { layer_ = std::optional<LayerRequest>(); }

    [[nodiscard]] TimePoint now() const override { return impl_.now(); }
    [[nodiscard]] Size bounds() const override {
        return {widget_.width() / impl_.scale.factor(), widget_.height() / impl_.scale.factor()};
    }
    [[nodiscard]] Scale scale() const override { return impl_.scale; }
    [[nodiscard]] bool focused() const override { return widget_.hasFocus(); }
    [[nodiscard]] bool layer_open() const override { return !impl_.layer.isNull(); }
    [[nodiscard]] Surface surface() const override { return surface_; }
    [[nodiscard]] const TextMeasurer& text() const override { return impl_.context->text(); }
    [[nodiscard]] Point window_origin() const override {
        return impl_.logical(QPointF(widget_.mapTo(widget_.window(), QPoint(0, 0))));
    }
    [[nodiscard]] bool nested_layer_open() const override { return widget_.nested_layer_open(); }

    CoreWidgetBase& widget_;
    CoreWidgetBase::Impl& impl_;
    Surface surface_;
    Status status_ = Status::Ignored;
    bool redraw_ = false;
    std::vector<Rect> areas_;
    std::optional<TimePoint> redraw_at_;
    bool frame_ = false;
    bool read_clipboard_ = false;
    std::optional<CursorShape> cursor_;
    std::optional<bool> focus_;
    // Two levels again: unset leaves the input method alone, set to none switches it off, and set
    // to a request replaces the current one.
    std::optional<std::optional<ImeRequest>> ime_;
    // Set: open or move the layer; set to none: close it.
    std::optional<std::optional<LayerRequest>> layer_;
};

// None maps to the arrow here, but pass handles it beforehand by unsetting the cursor, so the
// widget then shows the cursor of its parent.
Qt::CursorShape qt_cursor(CursorShape s) {
    switch (s) {
    case CursorShape::Pointer:
        return Qt::PointingHandCursor;
    case CursorShape::Text:
        return Qt::IBeamCursor;
    case CursorShape::Grabbing:
        return Qt::ClosedHandCursor;
    case CursorShape::Idle:
    case CursorShape::None:
        break;
    }
    return Qt::ArrowCursor;
}

Qt::FocusPolicy qt_focus(Focus f) {
    switch (f) {
    case Focus::Click:
        return Qt::ClickFocus;
    case Focus::TabAndClick:
        return Qt::StrongFocus;
    case Focus::Tab:
        return Qt::TabFocus;
    case Focus::None:
        break;
    }
    return Qt::NoFocus;
}

// Shrink gives Preferred and not Fixed, so a layout may still stretch the widget past its natural
// size.
QSizePolicy::Policy policy_of(const Length& l) {
    switch (l.kind) {
    case Length::Kind::Fill:
    case Length::Kind::FillPortion:
        return QSizePolicy::Expanding;
    case Length::Kind::Fixed:
        return QSizePolicy::Fixed;
    case Length::Kind::Shrink:
        break;
    }
    return QSizePolicy::Preferred;
}

// Exact pixel distances, as touchpads report them, win over wheel angles. An angle of -240 becomes
// -2 lines and one of 60 half a line, so fine-grained wheels keep their fractions.
event::WheelScrolled wheel_of(const QWheelEvent& e, Point at, Modifiers mods) {
    event::WheelScrolled w;
    w.position = at;
    w.modifiers = mods;
    if (!e.pixelDelta().isNull()) {
        w.in_lines = false;
        w.dx = e.pixelDelta().x();
        w.dy = e.pixelDelta().y();
    } else {
        // 120 eighths of a degree make one line step.
        w.dx = e.angleDelta().x() / 120.0;
        w.dy = e.angleDelta().y() / 120.0;
    }
    return w;
}

} // namespace

// The scale is copied from the context here and later changes only through set_scale. No size hint
// is computed yet; that happens in record_changed.
CoreWidgetBase::CoreWidgetBase(std::shared_ptr<WidgetContext> context, Focus focus)
    : impl_(std::make_unique<Impl>()) {
    impl_->context = std::move(context);
    impl_->scale = impl_->context->scale();
    impl_->focus = focus;
    setMouseTracking(true);
    setFocusPolicy(qt_focus(focus));
    // With the hover attribute set, Qt would repaint the widget whenever the pointer enters or
    // leaves; here the core decides when to repaint.
    setAttribute(Qt::WA_Hover, false);
    QPointer<CoreWidgetBase> self(this);
    // Presses elsewhere in the application reach the core this way, for example to close its
    // layer. The callback holds a weak pointer because it must not touch a widget that is already
    // gone.
    impl_->listening = impl_->context->presses().listen(this, [self](const PressNotice& notice) {
        if (!self)
            return;
        Impl& impl = *self->impl_;
        if (impl.surface && impl.surface->isVisible() &&
            impl.surface->rect().contains(impl.surface->mapFromGlobal(notice.global_pos)))
            return; // the layer's own press
        // Only a widget that has something to end hears presses elsewhere;
        // the others must not learn of a press that belongs to another.
        if (!impl.layer && impl.held.empty() && !self->hasFocus())
            return;
        const PointerButton b = detail::button_from(notice.button);
        if (notice.pressed)
            self->deliver(event::PointerPressedOutside{b});
        else
            self->deliver(event::PointerReleasedOutside{b});
    });
}

CoreWidgetBase::~CoreWidgetBase() {
    // The overlay host may already be gone (the window is being deleted);
    // the layer is a child of the window, so deleting it directly is safe.
    if (impl_->layer) {
        // Hidden immediately, because deleteLater waits for the event loop and the layer would
        // stay on screen until then.
        impl_->layer->hide();
        impl_->layer->deleteLater();
    }
}

// The new scale is stored before anything else, since the size hint, the nested content and the
// layer's size below are computed from it.
void CoreWidgetBase::set_scale(Scale scale) {
    if (scale == impl_->scale)
        return;
    impl_->scale = scale;
    updateGeometry();
    update();
    record_changed(); // the nested content and the arrangement follow the zoom
    if (impl_->layer && impl_->surface) {
        // The layer's size is derived again from the logical request and not from its present
        // pixels, so repeated zooming adds up no rounding errors. The relayout then places it by
        // the anchor's new position.
        impl_->surface->setFixedSize(std::max(0, scale.px(impl_->layer_request.size.width)),
                                     std::max(0, scale.px(impl_->layer_request.size.height)));
        if (OverlayHost* host = impl_->context->overlays())
            host->relayout();
    }
}

std::optional<std::pair<Length, Length>> CoreWidgetBase::lengths() const {
    return std::make_pair(impl_->hint.width, impl_->hint.height);
}

QSize CoreWidgetBase::sizeHint() const {
    const SizeHint& h = impl_->hint;
    // A natural size is what the content needs: rounded up, so a field
    // fitted to its text is never given a fraction of a pixel less and cuts it.
    auto axis = [this](const Length& l, double natural) {
        // A fixed length is converted like other geometry, without the rounding up that natural
        // sizes get.
        if (l.kind == Length::Kind::Fixed)
            return std::max(0, impl_->scale.px(l.value));
        // The small subtraction keeps floating-point noise from costing a whole pixel: 120.0000001
        // stays 120, while 120.3 becomes 121.
        const double px = std::ceil(impl_->scale.fpx(natural) - 1e-6);
        // Capped before the cast, because converting a double too large for int is undefined. A
        // negative or NaN size fails the comparison and gives 0.
        return px > 0 ? static_cast<int>(std::min(px, 1e7)) : 0;
    };
    return {axis(h.width, h.natural.width), axis(h.height, h.natural.height)};
}

// The natural size is also the minimum, so layouts do not squeeze the widget below what its
// content needs.
QSize CoreWidgetBase::minimumSizeHint() const {
    return sizeHint();
}

// To be called when the core's data has changed. The order matters: nested content is reconciled
// first so that its new size enters the measurement, then the hint and size policies follow, and
// the arrangement comes last. It runs even if the hint stayed equal, as the content may differ at
// the same size.
void CoreWidgetBase::record_changed() {
    realise_nested();
    MeasureContext m;
    m.text = &impl_->context->text();
    m.text_size = impl_->context->text_size();
    // isVisibleTo asks whether the host would show if this widget did, so nested content is
    // measured correctly even before the window is first shown.
    if (impl_->nested_host && impl_->nested_host->isVisibleTo(this))
        m.nested = impl_->logical(impl_->nested_host->sizeHint());
    const SizeHint hint = core_size_hint(m);
    if (hint != impl_->hint) {
        impl_->hint = hint;
        QSizePolicy pol = sizePolicy();
        pol.setHorizontalPolicy(policy_of(hint.width));
        pol.setVerticalPolicy(policy_of(hint.height));
        if (pol != sizePolicy())
            setSizePolicy(pol);
        updateGeometry();
    }
    arrange();
}

// Keeps the nested content in step with the node the core returns. Without a node the host is only
// hidden, and a later node reuses it together with its connection.
void CoreWidgetBase::realise_nested() {
    Impl& impl = *impl_;
    const detail::NodePtr node = core_nested();
    if (!node) {
        if (impl.nested_host)
            impl.nested_host->hide();
        return;
    }
    if (!impl.nested_host) {
        auto* host = new QWidget(this); // a child: goes with the widget
        // Pointer moves over the host do not reach this widget's own mouse handlers, so
        // eventFilter picks them up.
        host->installEventFilter(this);
        impl.nested_host = host;
        QPointer<CoreWidgetBase> self(this);
        // Messages from the nested content go to the core first and not straight to the
        // application. They travel through pass, so the core can answer them with the same
        // requests as an event.
        impl.nested = impl.context->nest(host, [self](std::any message) {
            if (self)
                self->pass(
                    [&](Shell& shell) { self->core_nested_message(std::move(message), shell); },
                    Surface::Widget);
        });
    }
    impl.nested.reconcile(node, impl.scale);
    // Needed on first use too: Qt keeps a child hidden if it is created after its parent was
    // shown.
    impl.nested_host->show();
}

// Without an arrangement of the core's own, the nested content fills the widget and everything is
// repainted. Otherwise the core lays itself out for the current size and reports the nested
// rectangle, the damage and any messages.
void CoreWidgetBase::arrange() {
    Impl& impl = *impl_;
    if (!core_arranges()) {
        if (impl.nested_host)
            impl.nested_host->setGeometry(rect());
        show_damage(Damage::all());
        return;
    }
    Arrangement a;
    a.size = impl.logical(size());
    a.scale = impl.scale;
    a.window_origin = impl.logical(QPointF(mapTo(window(), QPoint(0, 0))));
    a.text = &impl.context->text();
    if (impl.nested_host && impl.nested_host->isVisibleTo(this))
        a.nested = impl.logical(impl.nested_host->sizeHint());
    Arranged done = core_arrange(a);
    if (impl.nested_host)
        impl.nested_host->setGeometry(impl.device(done.nested));
    show_damage(done.damage);
    // Messages go out last, when the nested geometry and the repaint are already settled.
    for (std::any& message : done.messages)
        impl.context->publish(std::move(message));
}

// Full damage repaints the layer too, while separate areas are in the widget's coordinates and
// repaint the widget alone. At a factor of 1 an area at 10, 10 of 20 by 20 repaints 22 by 22
// pixels from 9, 9.
void CoreWidgetBase::show_damage(const Damage& damage) {
    if (damage.whole) {
        update();
        if (impl_->surface)
            impl_->surface->update();
        return;
    }
    // Antialiased edges reach into the pixels around an area.
    QRegion region;
    for (const Rect& r : damage.areas)
        region += impl_->device(r).adjusted(-1, -1, 1, 1);
    if (!region.isEmpty())
        update(region);
}

QWidget* CoreWidgetBase::nested_host() const {
    return impl_->nested_host && impl_->nested_host->isVisibleTo(this) ? impl_->nested_host.data()
                                                                       : nullptr;
}

void CoreWidgetBase::core_changed() {
    show_damage(Damage::all());
}

bool CoreWidgetBase::nested_layer_open() const {
    return impl_->nested.layer_open();
}

void CoreWidgetBase::set_focusable(bool focusable) {
    if (focusable == impl_->focusable)
        return;
    // The flag is stored first because the deferred focus change below reads it again when it
    // runs, and so can tell whether the widget has become focusable once more.
    impl_->focusable = focusable;
    setFocusPolicy(focusable ? qt_focus(impl_->focus) : Qt::NoFocus);
    // As Qt does for a widget disabled while it has the focus: the next
    // control takes it, so the keyboard is not left on a dead control. Once
    // the view is realised, so the next is the one that reads next.
    if (!focusable && hasFocus())
        detail::pass_focus_on_later(
            *this, [this] { return !impl_->focusable; }, [this] { return focusNextChild(); });
}

CursorShape CoreWidgetBase::cursor_shape() const {
    return impl_->cursor;
}

QWidget* CoreWidgetBase::layer_widget() const {
    return impl_->layer ? impl_->surface.data() : nullptr;
}

Status CoreWidgetBase::deliver(const WidgetEvent& event, Surface surface) {
    return pass([&](Shell& shell) { core_update(event, shell); }, surface);
}

// Runs one call into the core with a fresh shell and then carries out what it asked for: cursor,
// repaint, timers, clipboard, input method, layer and finally focus. Focus comes last because
// setFocus and clearFocus send their events at once, which leads back into this method while the
// other requests must already be settled. The result tells the caller whether the core captured
// the event.
Status CoreWidgetBase::pass(const std::function<void(Shell&)>& call, Surface surface) {
    Impl& impl = *impl_;
    EventShell shell(*this, impl, surface);
    call(shell);
    QPointer<CoreWidgetBase> self(this);

    if (shell.cursor_ && *shell.cursor_ != impl.cursor) {
        impl.cursor = *shell.cursor_;
        // The cursor goes to whichever surface the event came from, as that is where the pointer
        // is.
        QWidget* target = surface == Surface::Layer && impl.surface
                              ? static_cast<QWidget*>(impl.surface.data())
                              : static_cast<QWidget*>(this);
        if (impl.cursor == CursorShape::None)
            target->unsetCursor();
        else
            target->setCursor(qt_cursor(impl.cursor));
    }
    if (shell.redraw_)
        show_damage(Damage::all());
    else if (!shell.areas_.empty())
        show_damage(Damage{false, std::move(shell.areas_)});
    // One timer serves all timed redraws. With one pending for 100 ms, a request for 150 ms is
    // dropped and one for 60 ms replaces it, so a core that still needs the later time must ask
    // again when the Frame event comes.
    if (shell.redraw_at_ && (!impl.timed_at || *shell.redraw_at_ < *impl.timed_at)) {
        impl.timed_at = *shell.redraw_at_;
        impl.timed = impl.context->clock().call_at(*shell.redraw_at_, [self] {
            if (!self)
                return;
            // Cleared before the core hears of the frame. Otherwise a later time requested during
            // that event would lose the comparison with the old timed_at and be dropped.
            self->impl_->timed.reset();
            self->impl_->timed_at.reset();
            self->deliver(event::Frame{self->impl_->now()});
            self->update();
            if (self->impl_->surface)
                self->impl_->surface->update();
        });
    }
    // While a frame is pending, further requests are covered by it.
    if (shell.frame_ && !impl.frame.pending()) {
        impl.frame = impl.frames().request([self](TimePoint at) {
            if (!self)
                return;
            // Reset first, so that an animation can ask for its next frame from within the Frame
            // event.
            self->impl_->frame.reset();
            self->deliver(event::Frame{at});
            self->update();
            if (self->impl_->surface)
                self->impl_->surface->update();
        });
    }
    if (shell.read_clipboard_) {
        // Queued, so the text arrives as an event of its own in a later turn of the event loop and
        // not inside the current one. Without a clipboard the core still gets an answer, with no
        // text in it.
        QMetaObject::invokeMethod(
            this,
            [self] {
                if (!self)
                    return;
                Clipboard* c = self->impl_->context->clipboard();
                self->deliver(event::ClipboardText{c ? c->read() : std::nullopt});
            },
            Qt::QueuedConnection);
    }
    if (shell.ime_) {
        impl.ime = *shell.ime_;
        // Qt asks inputMethodQuery only of widgets with this attribute. The refresh afterwards is
        // limited to the focused widget, since the input method works with the focus object.
        setAttribute(Qt::WA_InputMethodEnabled, impl.ime.has_value());
        if (hasFocus())
            QGuiApplication::inputMethod()->update(Qt::ImQueryAll);
    }
    if (shell.layer_) {
        OverlayHost* host = impl.context->overlays();
        if (!*shell.layer_) {
            if (impl.layer && host)
                host->close(impl.layer);
            // Forgotten at once, so layer_open is false from the next event on. The pointer is
            // reset here because a closed surface may not report a leave.
            impl.layer = nullptr;
            impl.surface = nullptr;
            impl.layer_pointer.reset();
        } else if (host) {
            // Stored before the spec is built: the anchor function reads the request from Impl
            // whenever it is called, and set_scale uses it to size the surface again.
            impl.layer_request = **shell.layer_;
            const LayerRequest& req = impl.layer_request;
            LayerSpec spec;
            spec.placement = req.placement;
            spec.gap = impl.scale.fpx(req.gap);
            spec.index = req.index;
            spec.align = req.align;
            for (const Rect& r : req.input)
                spec.input += QRect(impl.scale.px(r.x), impl.scale.px(r.y), impl.scale.px(r.width),
                                    impl.scale.px(r.height));
            QPointer<QWidget> window = host->window();
            // Evaluated on demand, so the layer can follow the widget. The result is in window
            // pixels: with the widget at 100, 50 and a factor of 2, an anchor at 10, 20 of 30 by
            // 10 gives 120, 90 of 60 by 20. It is empty once the widget is gone or no longer
            // inside the host's window.
            spec.anchor = [self, window]() -> QRect {
                if (!self || !window || !window->isAncestorOf(self))
                    return {};
                const Impl& im = *self->impl_;
                // A layer that follows the cursor is anchored to a single pixel at the last
                // pointer position seen over the widget.
                if (im.layer_request.placement == OverlayPlacement::FollowCursor)
                    return QRect(im.last_window_pointer, QSize(1, 1));
                const QPoint origin = self->mapTo(window, QPoint(0, 0));
                if (!im.layer_request.anchor)
                    return QRect(origin, self->size());
                const Rect& a = *im.layer_request.anchor;
                return QRect(origin + QPoint(im.scale.px(a.x), im.scale.px(a.y)),
                             QSize(im.scale.px(a.width), im.scale.px(a.height)));
            };
            // Keys offered to the layer go to the core marked as layer events, and the result says
            // whether it took them. The check covers a layer that has been closed in the meantime.
            spec.on_key = [self](QKeyEvent& e) {
                if (!self || !self->impl_->layer)
                    return false;
                self->impl_->modifiers = detail::modifiers_from(e.modifiers());
                return self->deliver(event::KeyPressed{detail::key_press(e)}, Surface::Layer) ==
                       Status::Captured;
            };
            const QSize size(std::max(0, impl.scale.px(req.size.width)),
                             std::max(0, impl.scale.px(req.size.height)));
            // An open layer is changed in place and not reopened, so its surface and the pointer
            // state over it carry on.
            if (impl.layer && impl.surface) {
                impl.surface->setFixedSize(size);
                host->update_spec(impl.layer, std::move(spec));
                impl.surface->update();
            } else {
                auto s = std::make_unique<LayerSurface>(this);
                s->setFixedSize(size);
                // The pointer is noted before ownership moves to the host, as s is empty after
                // that.
                impl.surface = s.get();
                impl.layer = host->open(std::move(s), std::move(spec));
            }
        }
    }
    // Both branches test the current focus first, so asking for what already holds sends no focus
    // events.
    if (shell.focus_ && self) {
        if (*shell.focus_ && !hasFocus())
            setFocus(Qt::OtherFocusReason);
        else if (!*shell.focus_ && hasFocus())
            clearFocus();
    }
    return shell.status_;
}

// Qt events.

bool CoreWidgetBase::event(QEvent* e) {
    switch (e->type()) {
    case QEvent::KeyPress: {
        // Tab reaches the core before Qt's focus chain: a core that takes
        // it keeps the focus.
        auto* ke = static_cast<QKeyEvent*>(e);
        if (ke->key() == Qt::Key_Tab || ke->key() == Qt::Key_Backtab) {
            impl_->modifiers = detail::modifiers_from(ke->modifiers());
            if (deliver(event::KeyPressed{detail::key_press(*ke)}) == Status::Captured) {
                ke->accept();
                return true;
            }
            // The core has declined the Tab, so Qt's focus chain gets its turn, with the flag
            // raised only for the length of this call.
            impl_->tab_delivered = true;
            const bool r = QWidget::event(e);
            impl_->tab_delivered = false;
            return r;
        }
        break;
    }
    // Activation changes window_active in the draw state, so a repaint follows even if the core
    // asks for none.
    case QEvent::WindowActivate:
        deliver(event::WindowFocused{});
        update();
        break;
    case QEvent::WindowDeactivate:
        deliver(event::WindowUnfocused{});
        update();
        break;
    default:
        break;
    }
    return QWidget::event(e);
}

// The painter is scaled by the zoom, so the core draws in the same logical units in which it
// receives positions.
void CoreWidgetBase::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double f = impl_->scale.factor();
    p.scale(f, f);
    DrawState d;
    d.surface = Surface::Widget;
    d.size = {width() / f, height() / f};
    d.scale = impl_->scale;
    d.now = impl_->now();
    d.focused = hasFocus();
    // Qt sets this attribute on the window when the focus last moved by keyboard, so a focus given
    // by mouse does not count as visible.
    d.focus_visible = d.focused && window()->testAttribute(Qt::WA_KeyboardFocusChange);
    d.window_active = window()->isActiveWindow();
    d.cursor = impl_->pointer;
    d.text = &impl_->context->text();
    d.window_origin = impl_->logical(QPointF(mapTo(window(), QPoint(0, 0))));
    // The presence of the property is what counts; its value is not looked at.
    d.uncached = window()->property(uncached_render_property).isValid();
    core_draw(p, d);
}

void CoreWidgetBase::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // Qt repaints a resized widget whole; one that arranges lays out anew.
    if (core_arranges())
        arrange();
    else if (impl_->nested_host)
        impl_->nested_host->setGeometry(rect());
}

bool CoreWidgetBase::eventFilter(QObject* watched, QEvent* e) {
    // The pointer over the nested content's own background is over the
    // widget still.
    if (watched == impl_->nested_host && e->type() == QEvent::MouseMove) {
        const auto* me = static_cast<QMouseEvent*>(e);
        // The event is in the host's coordinates, so the position goes through global ones to
        // reach this widget's.
        const QPointF at = mapFromGlobal(me->globalPosition());
        impl_->last_window_pointer = mapTo(window(), at.toPoint());
        deliver(event::PointerMoved{impl_->logical(at), impl_->modifiers});
    }
    return QWidget::eventFilter(watched, e);
}

namespace {
// Called ahead of the event that revealed the change, so the core learns of new modifiers before
// it handles that event. The stored value is updated before delivery, so events sent in between
// already carry it.
void sync_modifiers(CoreWidgetBase& w, Modifiers& held, Modifiers now) {
    if (now == held)
        return;
    held = now;
    w.deliver(event::ModifiersChanged{now});
}
} // namespace

void CoreWidgetBase::mousePressEvent(QMouseEvent* e) {
    sync_modifiers(*this, impl_->modifiers, detail::modifiers_from(e->modifiers()));
    const Point at = impl_->logical(e->position());
    impl_->pointer = at;
    impl_->last_window_pointer = mapTo(window(), e->position().toPoint());
    const PointerButton b = detail::button_from(e->button());
    const int clicks = impl_->clicks.press(b, at, impl_->now());
    // Remembered so that the press listener still reports a release elsewhere while a button is
    // down, even if the widget has neither focus nor layer.
    impl_->held.insert(b);
    // A press the core does not capture is left unaccepted, and Qt then offers it to the parent
    // widget.
    e->setAccepted(deliver(event::PointerPressed{at, b, clicks, impl_->modifiers}) ==
                   Status::Captured);
}

void CoreWidgetBase::mouseDoubleClickEvent(QMouseEvent* e) {
    // The click tracker counts repeats itself; Qt's double click is a press.
    mousePressEvent(e);
}

void CoreWidgetBase::mouseReleaseEvent(QMouseEvent* e) {
    sync_modifiers(*this, impl_->modifiers, detail::modifiers_from(e->modifiers()));
    const Point at = impl_->logical(e->position());
    const PointerButton b = detail::button_from(e->button());
    impl_->held.erase(b);
    e->setAccepted(deliver(event::PointerReleased{at, b, impl_->modifiers}) == Status::Captured);
}

void CoreWidgetBase::mouseMoveEvent(QMouseEvent* e) {
    sync_modifiers(*this, impl_->modifiers, detail::modifiers_from(e->modifiers()));
    const Point at = impl_->logical(e->position());
    // During a drag Qt keeps sending moves from outside the widget. The core receives them, but
    // the hover position used for drawing stays at the last point inside: in a widget 100 wide, a
    // move to x 130 does not change it.
    if (rect().contains(e->position().toPoint()))
        impl_->pointer = at;
    impl_->last_window_pointer = mapTo(window(), e->position().toPoint());
    e->setAccepted(deliver(event::PointerMoved{at, impl_->modifiers}) == Status::Captured);
}

void CoreWidgetBase::wheelEvent(QWheelEvent* e) {
    sync_modifiers(*this, impl_->modifiers, detail::modifiers_from(e->modifiers()));
    const Point at = impl_->logical(e->position());
    // An ignored wheel goes on to the enclosing scroll area.
    e->setAccepted(deliver(wheel_of(*e, at, impl_->modifiers)) == Status::Captured);
}

void CoreWidgetBase::enterEvent(QEnterEvent* e) {
    const Point at = impl_->logical(e->position());
    impl_->pointer = at;
    impl_->last_window_pointer = mapTo(window(), e->position().toPoint());
    deliver(event::PointerEntered{at});
}

void CoreWidgetBase::leaveEvent(QEvent*) {
    impl_->pointer.reset();
    deliver(event::PointerLeft{});
}

void CoreWidgetBase::keyPressEvent(QKeyEvent* e) {
    // Whether the event's own modifiers already include the key being pressed depends on the
    // platform, so it is added here: Shift pressed while Ctrl is held gives both. The event is
    // ignored, as a lone modifier is nothing to capture.
    if (auto m = detail::modifier_of_key(e->key())) {
        sync_modifiers(*this, impl_->modifiers, detail::modifiers_from(e->modifiers() | *m));
        e->ignore();
        return;
    }
    if (impl_->tab_delivered) {
        e->ignore();
        return;
    }
    impl_->modifiers = detail::modifiers_from(e->modifiers());
    e->setAccepted(deliver(event::KeyPressed{detail::key_press(*e)}) == Status::Captured);
}

void CoreWidgetBase::keyReleaseEvent(QKeyEvent* e) {
    if (auto m = detail::modifier_of_key(e->key())) {
        // The counterpart to the press: the released key is taken out even if the event still
        // lists it.
        sync_modifiers(*this, impl_->modifiers,
                       detail::modifiers_from(e->modifiers() & ~Qt::KeyboardModifiers(*m)));
        e->ignore();
        return;
    }
    e->setAccepted(deliver(event::KeyReleased{detail::key_press(*e)}) == Status::Captured);
}

void CoreWidgetBase::focusInEvent(QFocusEvent* e) {
    QWidget::focusInEvent(e);
    const Qt::FocusReason r = e->reason();
    // The flag is true for focus that came by Tab, mouse or shortcut. It is false for other
    // reasons, such as the setFocus in pass or the window becoming active.
    deliver(event::FocusGained{r == Qt::TabFocusReason || r == Qt::BacktabFocusReason ||
                               r == Qt::MouseFocusReason || r == Qt::ShortcutFocusReason});
    update();
}

void CoreWidgetBase::focusOutEvent(QFocusEvent* e) {
    QWidget::focusOutEvent(e);
    deliver(event::FocusLost{});
    update();
}

// One event can end a composition and begin the next, so the committed text is delivered before
// the new preedit.
void CoreWidgetBase::inputMethodEvent(QInputMethodEvent* e) {
    bool captured = false;
    if (!e->commitString().isEmpty())
        captured = deliver(event::ImeCommit{e->commitString().toStdString()}) == Status::Captured;
    event::ImePreedit pre;
    pre.text = e->preeditString().toStdString();
    for (const auto& a : e->attributes())
        if (a.type == QInputMethodEvent::Cursor)
            pre.cursor = a.start;
    // An empty preedit is delivered only if the core's last request still held preedit text, which
    // then has to be cleared. The delivery stands left of the || so that a captured commit does
    // not skip it.
    if (!pre.text.empty() || (impl_->ime && !impl_->ime->preedit.empty()))
        captured = deliver(pre) == Status::Captured || captured;
    e->setAccepted(captured);
}

// Answers from the core's last request, and falls back to Qt's defaults when there is none.
QVariant CoreWidgetBase::inputMethodQuery(Qt::InputMethodQuery query) const {
    if (!impl_->ime)
        return QWidget::inputMethodQuery(query);
    const ImeRequest& ime = *impl_->ime;
    const Scale s = impl_->scale;
    switch (query) {
    case Qt::ImEnabled:
        return true;
    case Qt::ImCursorRectangle:
        // At least one pixel each way, because a caret of zero width would give an empty rectangle
        // for placing the candidate window.
        return QRect(s.px(ime.caret.x), s.px(ime.caret.y), std::max(1, s.px(ime.caret.width)),
                     std::max(1, s.px(ime.caret.height)));
    case Qt::ImHints:
        // A secure field asks the input method to hide the text, treat it as sensitive and make no
        // predictions from it.
        return ime.purpose == ImePurpose::Secure
                   ? static_cast<int>(Qt::ImhHiddenText | Qt::ImhSensitiveData |
                                      Qt::ImhNoPredictiveText)
                   : static_cast<int>(Qt::ImhNone);
    default:
        return QWidget::inputMethodQuery(query);
    }
}

// The layer surface.

void CoreWidgetBase::LayerSurface::paintEvent(QPaintEvent*) {
    if (!owner_)
        return;
    Impl& impl = *owner_->impl_;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double f = impl.scale.factor();
    p.scale(f, f);
    DrawState d;
    d.surface = Surface::Layer;
    d.size = {width() / f, height() / f};
    d.scale = impl.scale;
    d.now = impl.now();
    d.focused = owner_->hasFocus();
    d.window_active = window()->isActiveWindow();
    d.cursor = impl.layer_pointer;
    d.text = &impl.context->text();
    d.uncached = window()->property(uncached_render_property).isValid();
    owner_->core_draw_layer(p, d);
}

void CoreWidgetBase::LayerSurface::mousePressEvent(QMouseEvent* e) {
    if (!owner_)
        return;
    Impl& impl = *owner_->impl_;
    sync_modifiers(*owner_, impl.modifiers, detail::modifiers_from(e->modifiers()));
    const Point at = impl.logical(e->position());
    impl.layer_pointer = at;
    const PointerButton b = detail::button_from(e->button());
    const int clicks = impl.layer_clicks.press(b, at, impl.now());
    // Shares the set with the widget, so a button pressed in the layer also keeps the listener
    // reporting releases outside.
    impl.held.insert(b);
    e->setAccepted(owner_->deliver(event::PointerPressed{at, b, clicks, impl.modifiers},
                                   Surface::Layer) == Status::Captured);
}

void CoreWidgetBase::LayerSurface::mouseReleaseEvent(QMouseEvent* e) {
    if (!owner_)
        return;
    Impl& impl = *owner_->impl_;
    const Point at = impl.logical(e->position());
    const PointerButton b = detail::button_from(e->button());
    impl.held.erase(b);
    e->setAccepted(owner_->deliver(event::PointerReleased{at, b, impl.modifiers}, Surface::Layer) ==
                   Status::Captured);
}

void CoreWidgetBase::LayerSurface::mouseMoveEvent(QMouseEvent* e) {
    if (!owner_)
        return;
    Impl& impl = *owner_->impl_;
    const Point at = impl.logical(e->position());
    // As on the widget, a drag that leaves the layer still reports moves, while the position used
    // for drawing stays at the last point inside.
    if (rect().contains(e->position().toPoint()))
        impl.layer_pointer = at;
    e->setAccepted(owner_->deliver(event::PointerMoved{at, impl.modifiers}, Surface::Layer) ==
                   Status::Captured);
}

void CoreWidgetBase::LayerSurface::wheelEvent(QWheelEvent* e) {
    if (!owner_)
        return;
    Impl& impl = *owner_->impl_;
    const Point at = impl.logical(e->position());
    // A layer never lets the wheel through to what lies under it.
    owner_->deliver(wheel_of(*e, at, impl.modifiers), Surface::Layer);
    e->accept();
}

void CoreWidgetBase::LayerSurface::enterEvent(QEnterEvent* e) {
    if (!owner_)
        return;
    Impl& impl = *owner_->impl_;
    const Point at = impl.logical(e->position());
    impl.layer_pointer = at;
    owner_->deliver(event::PointerEntered{at}, Surface::Layer);
}

void CoreWidgetBase::LayerSurface::leaveEvent(QEvent*) {
    if (!owner_)
        return;
    // With the position cleared, the next paint of the layer sees no pointer over it.
    owner_->impl_->layer_pointer.reset();
    owner_->deliver(event::PointerLeft{}, Surface::Layer);
}

} // namespace ui
