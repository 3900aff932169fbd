#include "ui/overlay_host.h"

#include "focus_order.h"
#include "input_patch.h"
#include "widgets/centred_holder.h"
#include "widgets/controls.h"
#include "widgets/panel.h"
#include "widgets/qt_color.h"
#include "widgets/scaled_controls.h"

#include <QKeyEvent>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

namespace ui {

OverlayLayer::OverlayLayer(QWidget* window, LayerSpec spec)
    : QWidget(window), spec_(std::move(spec)) {
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    if (!on_backdrop(spec_.placement))
        return;
    scroll_ = new widgets::ScrollArea(this);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    // Tab moves between the dialog's own controls, never onto the area.
    scroll_->setFocusPolicy(Qt::NoFocus);
    holder_ = new widgets::CentredHolder(*scroll_);
    scroll_->setWidget(holder_);
    // The backdrop painted by the layer shows through.
    for (QWidget* w :
         {static_cast<QWidget*>(scroll_), scroll_->viewport(), static_cast<QWidget*>(holder_)})
        w->setAutoFillBackground(false);
    lay->addWidget(scroll_);
    set_spec(spec_);
}

void OverlayLayer::set_spec(LayerSpec spec) {
    spec_ = std::move(spec);
    if (!scroll_)
        return;
    // Styled like the window's own areas, never Qt's default bars.
    ScrollableStyleFn bars = spec_.bars ? spec_.bars : ScrollableStyleFn(default_scrollable);
    static const Theme fallback;
    scroll_->set_status_style(std::move(bars), spec_.theme ? spec_.theme : &fallback, spec_.scale);
}

OverlayLayer::~OverlayLayer() {
    // A sibling, so the layer's own children do not take it along.
    delete input_patch_.data();
}

void OverlayLayer::sync_input() {
    if (spec_.input.isEmpty()) {
        // Only what the patch made transparent is made whole again: a
        // tooltip's layer lets the pointer through of its own.
        if (input_patch_) {
            delete input_patch_.data();
            setAttribute(Qt::WA_TransparentForMouseEvents, false);
        }
        return;
    }
    if (!input_patch_) {
        auto* patch = new detail::InputPatch(*this);
        input_patch_ = patch;
        raise_layer();
    }
    if (!testAttribute(Qt::WA_TransparentForMouseEvents))
        setAttribute(Qt::WA_TransparentForMouseEvents, true);
    static_cast<detail::InputPatch*>(input_patch_.data())->set_region(spec_.input);
    if (input_patch_->isVisible() != isVisible())
        input_patch_->setVisible(isVisible());
}

void OverlayLayer::raise_layer() {
    raise();
    if (input_patch_)
        input_patch_->raise();
}

void OverlayLayer::stack_layer_under(QWidget* above) {
    stackUnder(above);
    if (input_patch_)
        input_patch_->stackUnder(above);
}

void OverlayLayer::setVisible(bool visible) {
    QWidget::setVisible(visible);
    if (input_patch_ && input_patch_->isVisible() != isVisible())
        input_patch_->setVisible(isVisible());
}

void OverlayLayer::set_content(std::unique_ptr<QWidget> content) {
    if (content_) {
        content_->hide();
        content_->setParent(nullptr);
        content_->deleteLater();
    }
    content_ = content.release();
    if (holder_)
        holder_->set_content(content_);
    else
        layout()->addWidget(content_);
    content_->show();
}

int OverlayLayer::shadow_margin() const {
    // The layer's content holds the element's widget alone, perhaps in a
    // host of its own: the outermost container is the one that may cast.
    const QWidget* w = content_;
    for (int depth = 0; w && depth < 4; ++depth) {
        if (const auto* panel = dynamic_cast<const widgets::Panel*>(w);
            panel && panel->shadow_margin() > 0)
            return panel->shadow_margin();
        const QLayout* lay = w->layout();
        if (!lay || lay->count() != 1 || !lay->itemAt(0)->widget() ||
            !lay->contentsMargins().isNull())
            return 0;
        w = lay->itemAt(0)->widget();
    }
    return 0;
}

QRect OverlayLayer::visible_geometry() const {
    const int m = shadow_margin();
    return geometry().marginsRemoved(QMargins(m, m, m, m));
}

void OverlayLayer::paintEvent(QPaintEvent*) {
    if (!on_backdrop(spec_.placement))
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(widgets::to_qcolor(dialog_backdrop_color));
    const double r = std::max(0.0, spec_.backdrop_radius);
    p.drawRoundedRect(QRectF(rect()), r, r);
}

std::vector<QWidget*> OverlayLayer::focus_order_inside() {
    std::vector<QWidget*> order;
    if (const auto f = focus_order.lock(); f && (*f)(order))
        return order;
    // Qt's chain, from the layer on: what takes the focus, and the focused
    // widget, from where the focus moves on.
    QWidget* focus = window()->focusWidget();
    QWidget* start = nextInFocusChain();
    for (QWidget* w = start; w; w = w->nextInFocusChain()) {
        if (isAncestorOf(w) && (w->focusPolicy() != Qt::NoFocus || w == focus))
            order.push_back(w);
        if (w->nextInFocusChain() == start)
            break;
    }
    return order;
}

std::vector<QWidget*> OverlayLayer::tab_stops() {
    return detail::tab_stops(focus_order_inside(), *this);
}

namespace {

// Moves the focus to the next (or previous) control inside `layer`,
// wrapping around.
void cycle_focus(OverlayLayer& layer, bool forward) {
    if (QWidget* next = detail::next_tab_stop(layer.focus_order_inside(), layer,
                                              layer.window()->focusWidget(), forward))
        next->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
}

} // namespace

bool OverlayLayer::focusNextPrevChild(bool next) {
    if (!traps_focus())
        return QWidget::focusNextPrevChild(next);
    cycle_focus(*this, next);
    if (QWidget* focus = window()->focusWidget(); scroll_ && focus && isAncestorOf(focus))
        scroll_->ensureWidgetVisible(focus);
    return true;
}

OverlayHost::OverlayHost(QWidget* window) : window_(window) {}

OverlayHost::~OverlayHost() = default;

OverlayLayer* OverlayHost::open(std::unique_ptr<QWidget> content, LayerSpec spec) {
    auto* layer = new OverlayLayer(window_, std::move(spec));
    layer->opened = ++opened_;
    layer->focus_order = focus_order_;
    layer->set_content(std::move(content));
    if (layer->spec().placement == OverlayPlacement::Centered) {
        layers_.emplace_back(layer);
        restack();
    } else {
        stack_new(*layer);
    }
    place(*layer);
    layer->show();
    if (layer->traps_focus()) {
        // The field under the dialog keeps its caret; it only loses focus.
        layer->focus_before = window_->focusWidget();
        const auto chain = layer->tab_stops();
        // A field takes what the user types at once. Otherwise the dialog
        // holds the focus itself: Space or Enter press nothing unseen, and
        // the first Tab reaches the first control, never a destructive one
        // placed after its Cancel.
        if (!chain.empty() && chain.front()->testAttribute(Qt::WA_InputMethodEnabled)) {
            chain.front()->setFocus(Qt::PopupFocusReason);
        } else {
            layer->setFocusPolicy(Qt::StrongFocus);
            layer->setFocus(Qt::PopupFocusReason);
        }
    }
    return layer;
}

void OverlayHost::update_spec(OverlayLayer* layer, LayerSpec spec) {
    if (!layer)
        return;
    const bool restack_needed = layer->spec().index != spec.index ||
                                (layer->spec().placement == OverlayPlacement::Centered) !=
                                    (spec.placement == OverlayPlacement::Centered);
    layer->set_spec(std::move(spec));
    if (restack_needed)
        restack();
    if (!layer->isHidden())
        place(*layer);
}

void OverlayHost::close(OverlayLayer* layer) {
    auto it = std::find(layers_.begin(), layers_.end(), layer);
    if (it == layers_.end())
        return;
    layers_.erase(it);
    // A pop-up the closed dialog covered comes back over the notices. The
    // rest of the stack keeps its order.
    if (layer->spec().placement == OverlayPlacement::Centered)
        restack();
    QWidget* focus = window_->focusWidget();
    const bool had_focus = focus && (layer == focus || layer->isAncestorOf(focus));
    QPointer<QWidget> before = layer->focus_before;
    // The focus goes back before the layer hides, so Qt does not pass it on
    // along the focus chain (which would select a field's whole text).
    if (layer->traps_focus() && before && !layer->isAncestorOf(before) && had_focus)
        before->setFocus(Qt::PopupFocusReason);
    layer->hide();
    layer->deleteLater();
}

std::vector<OverlayLayer*> OverlayHost::layers() const {
    std::vector<OverlayLayer*> out;
    for (const auto& l : layers_)
        if (l)
            out.push_back(l);
    return out;
}

std::vector<QRect> OverlayHost::dialog_boxes() const {
    std::vector<QRect> out;
    for (const auto& l : layers_) {
        if (!l || !on_backdrop(l->spec().placement) || !l->isVisible() || !l->content())
            continue;
        const QWidget* content = l->content();
        const QRect box(content->mapTo(window_, QPoint(0, 0)), content->size());
        const QRect shown = box.intersected(l->geometry());
        if (!shown.isEmpty())
            out.push_back(shown);
    }
    return out;
}

double OverlayHost::rank(const OverlayLayer& l) const {
    // A dialog lies over the pop-ups opened before it (they wait beneath it,
    // as the content does); the notices lie over every dialog, and pop-ups
    // opened since the last dialog over the notices.
    if (l.spec().placement == OverlayPlacement::Centered)
        return layer_order::dialog;
    if (l.spec().index == layer_order::popup && l.opened < last_dialog_)
        return layer_order::dialog;
    return l.spec().index;
}

void OverlayHost::restack() {
    std::erase_if(layers_, [](const QPointer<OverlayLayer>& l) { return l.isNull(); });
    last_dialog_ = 0;
    for (const auto& l : layers_)
        if (l->spec().placement == OverlayPlacement::Centered)
            last_dialog_ = std::max(last_dialog_, l->opened);
    std::sort(layers_.begin(), layers_.end(), [this](const auto& a, const auto& b) {
        const double ra = rank(*a);
        const double rb = rank(*b);
        return ra != rb ? ra < rb : a->opened < b->opened;
    });
    for (auto& l : layers_) {
        l->raise_layer();
        ++stack_moves_;
    }
}

void OverlayHost::stack_new(OverlayLayer& layer) {
    // The stack is sorted, so a new layer goes in at its place alone: a list
    // of many tooltips opens in time linear in their number.
    const std::size_t before = layers_.size();
    std::erase_if(layers_, [](const QPointer<OverlayLayer>& l) { return l.isNull(); });
    if (layers_.size() != before) {
        // A layer deleted without closing may have been the last dialog.
        layers_.emplace_back(&layer);
        restack();
        return;
    }
    const double r = rank(layer);
    // The newest of its rank: above every layer of that rank.
    const auto above = std::find_if(layers_.begin(), layers_.end(),
                                    [this, r](const auto& l) { return rank(*l) > r; });
    if (above == layers_.end())
        layer.raise_layer();
    else
        layer.stack_layer_under(above->data());
    ++stack_moves_;
    layers_.insert(above, &layer);
}

void OverlayHost::relayout() {
    for (auto& l : layers_)
        if (l && !l->isHidden())
            place(*l);
}

void OverlayHost::place(OverlayLayer& layer) {
    ++placements_;
    place_geometry(layer);
    // No mask on the layer: it would cut the shadow too. A press on the
    // shadow lands in the layer, which leaves it unhandled, and closes the
    // pop-up as a press outside it does.
    layer.sync_input();
}

void OverlayHost::place_geometry(OverlayLayer& layer) {
    const QRect win = window_->rect();
    const LayerSpec& spec = layer.spec();
    if (spec.placement == OverlayPlacement::Centered) {
        if (layer.geometry() != win)
            layer.setGeometry(win);
        return;
    }
    if (spec.placement == OverlayPlacement::Covering) {
        // Before the anchor is placed it covers nothing, so nothing is
        // blocked that the user can see.
        const QRect over = (spec.anchor ? spec.anchor() : QRect()).intersected(win);
        if (layer.geometry() != over)
            layer.setGeometry(over);
        return;
    }
    // A shadow lies around the box; the box is placed, the shadow spills
    // past it (and past the window's edge, which cuts it).
    const int shadow = layer.shadow_margin();
    const QMargins around(shadow, shadow, shadow, shadow);
    QSize want = layer.sizeHint().expandedTo(layer.minimumSizeHint()).shrunkBy(around);
    want = want.boundedTo(win.size());
    // Wrapped text takes the height of its lines at the width it gets.
    if (layer.hasHeightForWidth())
        want.setHeight(
            std::min(win.height(), std::max(want.height(), layer.heightForWidth(want.width()))));
    const QRect anchor = spec.anchor ? spec.anchor() : QRect();
    const int gap = static_cast<int>(std::lround(spec.gap));
    // Where along the anchor's edge the layer sits.
    auto along_x = [&] {
        switch (spec.align) {
        case Align::Center:
            return anchor.left() + (anchor.width() - want.width()) / 2;
        case Align::End:
            return anchor.left() + anchor.width() - want.width();
        case Align::Start:
            break;
        }
        return anchor.left();
    };
    auto along_y = [&] {
        switch (spec.align) {
        case Align::Center:
            return anchor.top() + (anchor.height() - want.height()) / 2;
        case Align::End:
            return anchor.top() + anchor.height() - want.height();
        case Align::Start:
            break;
        }
        return anchor.top();
    };
    QPoint at;
    switch (spec.placement) {
    case OverlayPlacement::Below:
        at = QPoint(along_x(), anchor.top() + anchor.height() + gap);
        break;
    case OverlayPlacement::Above:
        at = QPoint(along_x(), anchor.top() - gap - want.height());
        break;
    case OverlayPlacement::Right:
        at = QPoint(anchor.left() + anchor.width() + gap, along_y());
        break;
    case OverlayPlacement::Left:
        at = QPoint(anchor.left() - gap - want.width(), along_y());
        break;
    case OverlayPlacement::FollowCursor:
        // The anchor is the pointer; the layer sits below and right of it.
        at = QPoint(anchor.left() + gap, anchor.top() + anchor.height() + gap);
        break;
    case OverlayPlacement::BottomCenter:
        at = QPoint((win.width() - want.width()) / 2, win.height() - want.height() - gap);
        break;
    case OverlayPlacement::Centered:
    case OverlayPlacement::Covering:
        break;
    }
    // Kept inside the window on both axes, so every item stays reachable.
    at.setX(std::clamp(at.x(), 0, std::max(0, win.width() - want.width())));
    at.setY(std::clamp(at.y(), 0, std::max(0, win.height() - want.height())));
    const QRect g = QRect(at, want).marginsAdded(around);
    if (layer.geometry() != g)
        layer.setGeometry(g);
}

namespace {
// Clicks the shown, enabled button of the dialog marked as its cancel.
void press_cancel(OverlayLayer& layer) {
    for (auto* b : layer.findChildren<widgets::Button*>())
        if (b->cancels() && b->isEnabled() && b->isVisibleTo(&layer)) {
            b->click();
            return;
        }
}
} // namespace

bool OverlayHost::deliver_key(QKeyEvent& event) {
    const auto list = layers();
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        OverlayLayer* l = *it;
        if (!l->isVisible())
            continue; // a tooltip waiting for its delay
        if (l->spec().on_key && l->spec().on_key(event))
            return true;
        if (event.key() == Qt::Key_Escape && l->spec().on_dismiss) {
            l->spec().on_dismiss();
            return true;
        }
        if (!l->traps_focus())
            continue;
        // A dialog keeps the keyboard: keys reach the focused widget inside
        // it (which may take Tab; if not, Tab cycles inside the layer), and
        // keys meant for a widget beneath it go nowhere but Tab, which moves
        // the focus in. Layers under it see nothing.
        QWidget* focus = window_->focusWidget();
        const bool inside = focus && (focus == l || l->isAncestorOf(focus));
        // A dialog over part of the window leaves the keys of the controls
        // beside it to them.
        if (!inside && l->spec().placement == OverlayPlacement::Covering && focus &&
            !l->geometry().contains(
                focus->mapTo(window_, QPoint(focus->width() / 2, focus->height() / 2))))
            continue;
        // Escape presses the dialog's own cancel or close control, as a
        // desktop dialog does, wherever its focus is; a dialog without one
        // keeps the key and does nothing.
        if (event.key() == Qt::Key_Escape && on_backdrop(l->spec().placement)) {
            press_cancel(*l);
            return true;
        }
        if (inside)
            return false;
        if (event.key() == Qt::Key_Tab || event.key() == Qt::Key_Backtab)
            cycle_focus(*l, event.key() == Qt::Key_Tab &&
                                !event.modifiers().testFlag(Qt::ShiftModifier));
        return true;
    }
    return false;
}

void OverlayHost::deliver_press(QPoint window_pos) {
    const auto list = layers();
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        OverlayLayer* l = *it;
        if (!l->isVisible())
            continue;
        if (l->visible_geometry().contains(window_pos))
            return;
        const QRect anchor = l->spec().anchor ? l->spec().anchor() : QRect();
        if (anchor.contains(window_pos))
            return; // the anchor toggles its own layer
        if (l->spec().on_dismiss)
            l->spec().on_dismiss();
    }
}

} // namespace ui
