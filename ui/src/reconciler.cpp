#include "ui/reconciler.h"

#include "base/panic.h"
#include "binders/binder.h"
#include "binders/slot.h"
#include "binders/widget_context.h"
#include "message_chain.h"
#include "nested.h"
#include "pointer_input.h"
#include "strip_range.h"
#include "tooltip_hover.h"
#include "ui/frame_clock.h"
#include "ui/nested_content.h"
#include "ui/overlay_host.h"
#include "ui/press_broadcast.h"
#include "ui/services.h"
#include "widgets/panel.h"
#include "widgets/qt_color.h"
#include "widgets/scaled_controls.h"

#include <QApplication>
#include <QBoxLayout>
#include <QGridLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <algorithm>
#include <unordered_map>

namespace ui {

using detail::Kind;
using detail::Node;
using detail::NodePtr;

namespace {

using detail::Binder;
using detail::Binding;
using detail::ChildLayout;
using detail::let_pointer_through;
using detail::MessageChainPtr;
using detail::ReconcilerContext;
using detail::Slot;
using detail::takes_pointer;
using ChainPtr = MessageChainPtr;

} // namespace

// Where a lazy element's content meets the maps around it: the content's
// chains end here, so a view that keeps the content unbuilt re-points the
// outer maps once instead of every widget inside. A message passing marks
// the content for building again, since what it asked may have changed the
// widgets without changing the dependency (a refused edit to put back).
struct Reconciler::LazyBoundary {
    ChainPtr outer;
    bool sent = false;
};

namespace detail {
// An element with its maps folded into its chain and its lazy content built.
struct Resolved {
    NodePtr node;
    MessageChainPtr chain;
    std::string key;
    // The outermost lazy element on the way, and its boundary.
    std::shared_ptr<const LazyContent> lazy;
    std::shared_ptr<Reconciler::LazyBoundary> boundary;
};
} // namespace detail

namespace {

using detail::Resolved;
using LazyBoundary = Reconciler::LazyBoundary;

ChainPtr through(const std::shared_ptr<LazyBoundary>& boundary) {
    return detail::wrap(
        [boundary](std::any m) {
            boundary->sent = true;
            return detail::lift_through(boundary->outer.get(), std::move(m));
        },
        nullptr);
}

// Map elements have no widget: their functions join the chain. Lazy ones
// have none either: their content is built here.
Resolved resolve(NodePtr node, ChainPtr chain, std::string key) {
    Resolved out;
    for (;;) {
        if (node->kind == Kind::Map) {
            if (key.empty())
                key = node->key;
            chain = detail::wrap(node->mapper, std::move(chain));
            node = node->children.front();
        } else if (node->kind == Kind::Lazy) {
            if (key.empty())
                key = node->key;
            if (!out.lazy) {
                out.lazy = node->lazy;
                out.boundary = std::make_shared<LazyBoundary>();
                out.boundary->outer = std::move(chain);
                chain = through(out.boundary);
            }
            node = node->lazy->content();
        } else {
            break;
        }
    }
    if (key.empty())
        key = node->key;
    out.node = std::move(node);
    out.chain = std::move(chain);
    out.key = std::move(key);
    return out;
}

// A lazy element under the maps of `node`, with the key and the chain they
// give it, without building its content; none when `node` is no lazy one.
struct LazyAhead {
    const Node* lazy = nullptr;
    std::string key;
    ChainPtr outer;
};
LazyAhead lazy_ahead(const NodePtr& node, const ChainPtr& chain) {
    LazyAhead out;
    const Node* n = node.get();
    std::vector<const Node*> maps;
    while (n->kind == Kind::Map) {
        if (out.key.empty())
            out.key = n->key;
        maps.push_back(n);
        n = n->children.front().get();
    }
    if (n->kind != Kind::Lazy)
        return {};
    if (out.key.empty())
        out.key = n->key;
    out.lazy = n;
    out.outer = chain;
    for (const Node* m : maps)
        out.outer = detail::wrap(m->mapper, std::move(out.outer));
    return out;
}

bool same_kind(const Node& a, Kind kind, const std::optional<std::type_index>& tag) {
    return a.kind == kind && a.custom_tag == tag;
}

Qt::Alignment horizontal(Align a) {
    switch (a) {
    case Align::Start:
        return Qt::AlignLeft;
    case Align::Center:
        return Qt::AlignHCenter;
    case Align::End:
        return Qt::AlignRight;
    }
    return Qt::AlignLeft;
}
Qt::Alignment vertical(Align a) {
    switch (a) {
    case Align::Start:
        return Qt::AlignTop;
    case Align::Center:
        return Qt::AlignVCenter;
    case Align::End:
        return Qt::AlignBottom;
    }
    return Qt::AlignTop;
}

// Removed nested content waiting for the event loop: deleting it deletes its
// reconciler, and with it the content's widgets.
class RetiredNestedContent final : public QObject {
public:
    explicit RetiredNestedContent(std::unique_ptr<Reconciler> content)
        : content_(std::move(content)) {}

private:
    std::unique_ptr<Reconciler> content_;
};

bool fills(const Length& l) {
    return l.kind == Length::Kind::Fill || l.kind == Length::Kind::FillPortion;
}
int stretch_of(const Length& l) {
    if (l.kind == Length::Kind::Fill)
        return 1;
    if (l.kind == Length::Kind::FillPortion)
        return std::max(1, saturating_round(l.value));
    return 0;
}

} // namespace

// The tooltip's hover state goes with its widget, later: an event being
// delivered to the widget may still pass its filter.
struct LaterDelete {
    void operator()(TooltipHover* h) const { h->deleteLater(); }
};

namespace {
// The room left around a tip inside its layer: the layer is the tip's frame,
// so the window less twice the padding is what the tip may take.
void set_tip_padding(OverlayLayer& layer, int pad) {
    const QMargins m(pad, pad, pad, pad);
    if (layer.layout() && layer.layout()->contentsMargins() != m)
        layer.layout()->setContentsMargins(m);
}
} // namespace

struct Reconciler::Realized {
    Kind kind = Kind::Space;
    std::optional<std::type_index> tag;
    std::string key;
    QWidget* widget = nullptr;
    QLayout* layout = nullptr; // layout elements
    std::shared_ptr<Slot> slot;
    std::shared_ptr<ReconcilerContext> context; // custom widgets
    const Binder* binder = nullptr;
    std::vector<std::unique_ptr<Realized>> kids;
    QPointer<OverlayLayer> layer;
    std::unique_ptr<Realized> layer_content;
    std::string layer_identity;                       // the dialog the layer shows
    std::unique_ptr<TooltipHover, LaterDelete> hover; // tooltips
    // Built from a lazy element: what it was built from, and its boundary.
    std::shared_ptr<const detail::LazyContent> lazy;
    std::shared_ptr<LazyBoundary> boundary;
    // A strip: the item each child realises; whether the view moved while
    // the strip was being realised.
    std::vector<std::size_t> strip_items;
    bool strip_moved = false;
};

Reconciler::Reconciler(QWidget* host, ReconcilerEnv env)
    : host_(host), env_(std::move(env)),
      sink_(std::make_shared<std::function<void(std::any)>>(env_.sink)) {
    if (!env_.frames && env_.clock) {
        own_frames_ = std::make_unique<FrameClock>(*env_.clock);
        env_.frames = own_frames_.get();
    }
    auto* lay = new QVBoxLayout(host_);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
}

Reconciler::~Reconciler() {
    // The widgets made here hold contexts that point into this reconciler
    // and its environment, so none may outlive it: the tree goes now, and
    // so does everything still waiting for deferred deletion, nested
    // content included.
    busy_ = true;
    if (root_) {
        detach(*root_);
        if (host_)
            delete root_->widget;
    }
    while (!nested_.empty())
        retire(nested_.back());
    for (const QPointer<QObject>& w : doomed_)
        delete w.data();
}

NestedContent Reconciler::nest(const ReconcilerContext& widget, const std::shared_ptr<Slot>& slot,
                               QWidget* host, std::function<void(std::any)> on_message,
                               const LayerSpec* layer) {
    std::unique_ptr<QWidget> layer_content;
    if (layer) {
        if (!env_.overlays)
            return {};
        layer_content = std::make_unique<QWidget>();
        host = layer_content.get();
    }
    auto n = std::make_shared<detail::Nested>();
    n->keeper = this;
    n->widget = &widget;
    n->host = host;
    n->overlays = env_.overlays;
    ReconcilerEnv env;
    env.clock = env_.clock;
    env.text = env_.text;
    env.presses = env_.presses;
    env.overlays = env_.overlays;
    env.clipboard = env_.clipboard;
    env.frames = env_.frames;
    env.text_size = env_.text_size;
    if (on_message)
        env.sink = [alive = n->alive, f = std::move(on_message)](std::any m) {
            if (*alive)
                f(std::move(m));
        };
    else
        env.sink = [alive = n->alive, weak = std::weak_ptr<Slot>(slot)](std::any m) {
            if (auto s = weak.lock(); s && *alive)
                s->send(std::move(m));
        };
    n->content = std::make_unique<Reconciler>(host, std::move(env));
    if (layer) {
        n->unopened = std::move(layer_content);
        n->spec = *layer;
    }
    nested_.push_back(n);
    return NestedContent(n);
}

void Reconciler::retire(const std::shared_ptr<detail::Nested>& nested) {
    const auto at = std::find(nested_.begin(), nested_.end(), nested);
    if (at == nested_.end())
        return;
    const std::shared_ptr<detail::Nested> n = *at; // `nested` may be the entry itself
    nested_.erase(at);
    *n->alive = false;
    if (n->unopened) {
        QWidget* never_shown = n->unopened.release();
        doom(never_shown);
        never_shown->deleteLater();
    } else if (n->layer && n->overlays) {
        doom(n->layer);
        n->overlays->close(n->layer);
    } else if (const auto shown = n->content->elements(); !shown.empty() && shown.front().widget) {
        shown.front().widget->hide();
    }
    // The event that removed the content may still be on its way to one of
    // its widgets: they go once it has been delivered.
    auto* retired = new RetiredNestedContent(std::move(n->content));
    doom(retired);
    retired->deleteLater();
}

void Reconciler::retire_nested_of(const ReconcilerContext* widget) {
    std::vector<std::shared_ptr<detail::Nested>> own;
    for (const auto& n : nested_)
        if (n->widget == widget)
            own.push_back(n);
    for (const auto& n : own)
        retire(n);
}

void Reconciler::doom(QObject* object) {
    std::erase_if(doomed_, [](const QPointer<QObject>& p) { return p.isNull(); });
    doomed_.emplace_back(object);
}

void Reconciler::detach(Realized& r) {
    r.slot->alive = false;
    if (r.context)
        retire_nested_of(r.context.get());
    for (auto& k : r.kids)
        detach(*k);
    if (r.layer_content)
        detach(*r.layer_content);
    close_layer(r);
}

void Reconciler::close_layer(Realized& r) {
    if (r.layer && env_.overlays) {
        doom(r.layer);
        env_.overlays->close(r.layer);
    }
    r.layer = nullptr;
}

void Reconciler::destroy(std::unique_ptr<Realized> r) {
    detach(*r);
    ++stats_.destroyed;
    QWidget* w = r->widget;
    // Hidden, it hands its focus on and draws no more; it stays its
    // parent's child until it is deleted, since leaving the parent walks the
    // window's whole focus chain, once for every widget removed. Deletion
    // waits for the event loop so an event being delivered to it can finish,
    // and takes the widgets inside with it.
    w->hide();
    doom(w);
    w->deleteLater();
}

std::unique_ptr<Reconciler::Realized> Reconciler::create(const NodePtr& node_in, ChainPtr chain_in,
                                                         std::string key_in) {
    return create(resolve(node_in, std::move(chain_in), std::move(key_in)));
}

std::unique_ptr<Reconciler::Realized> Reconciler::create(Resolved res) {
    auto& [node, chain, key, lazy, boundary] = res;
    const Node& n = *node;
    if (n.kind == Kind::Map)
        base::panic("map elements are resolved before realising");
    auto r = std::make_unique<Realized>();
    r->kind = n.kind;
    r->tag = n.custom_tag;
    r->key = key;
    r->binder = &detail::binder_of(n.kind);
    r->lazy = std::move(lazy);
    r->boundary = std::move(boundary);
    r->slot = std::make_shared<Slot>();
    r->slot->node = node;
    r->slot->chain = chain;
    r->slot->sink = sink_;
    if (r->binder->children == ChildLayout::Record)
        r->context = std::make_shared<ReconcilerContext>(*this, r->slot, env_, scale_);
    const detail::Made made = r->binder->create(n, r->slot, Binding{env_, scale_, r->context});
    r->widget = made.widget;
    r->layout = made.layout;
    if (n.kind == Kind::Overlay && n.hover_delay_ms)
        watch_hover(*r);
    if (n.kind == Kind::Strip)
        static_cast<widgets::ScrollArea*>(r->widget)->set_on_view_moved(strip_follower(*r));
    ++stats_.created;
    apply(*r, nullptr, n, true);
    children(*r, n, chain, true);
    overlay_layer(*r, n, chain, true);
    return r;
}

// A tooltip shows its layer once the pointer has rested over the anchor for
// the delay, and hides it when the pointer leaves or presses.
void Reconciler::watch_hover(Realized& r) {
    r.hover.reset(new TooltipHover(r.widget, *env_.clock, env_.overlays));
}

void Reconciler::patch(Realized& r, const NodePtr& node_in, ChainPtr chain_in, bool scale_changed) {
    patch(r, resolve(node_in, std::move(chain_in), r.key), scale_changed);
}

void Reconciler::patch(Realized& r, Resolved res, bool scale_changed) {
    auto& [node, chain, key, lazy, boundary] = res;
    r.lazy = std::move(lazy);
    r.boundary = std::move(boundary);
    NodePtr old = r.slot->node;
    r.slot->node = node;
    r.slot->chain = chain;
    r.key = key;
    const bool changed = !old->same_props(*node);
    if (changed || scale_changed) {
        apply(r, old.get(), *node, scale_changed);
        ++stats_.patched;
    } else {
        // Controlled values may have been changed by the user without the
        // application taking the change: bring the widget back in line.
        apply(r, old.get(), *node, false);
        ++stats_.kept;
    }
    children(r, *node, chain, scale_changed);
    overlay_layer(r, *node, chain, scale_changed);
}

void Reconciler::apply(Realized& r, const Node* old, const Node& n, bool scale_changed) {
    QWidget* w = r.widget;
    const Binder& binder = *r.binder;
    const QSignalBlocker block(w);
    const bool full = old == nullptr || scale_changed;
    const bool props = full || !old->same_props(n);
    const Binding binding{env_, scale_, r.context};

    if (binder.sync)
        binder.sync(w, old, n, binding);
    if (!props)
        return;

    const Scale s = scale_;
    // Sizes.
    // A container's shadow lies in a margin around the box its length gives.
    const int shadow_margins = 2 * widgets::shadow_margin(n.style, s.factor());
    auto size_axis = [&](const Length& l, bool is_width) {
        if (l.kind == Length::Kind::Fixed) {
            const int px = std::max(0, s.px(l.value)) + shadow_margins;
            if (is_width)
                w->setFixedWidth(px);
            else
                w->setFixedHeight(px);
            return QSizePolicy::Fixed;
        }
        if (old && old->kind == n.kind) {
            const Length& before = is_width ? old->width : old->height;
            if (before.kind == Length::Kind::Fixed) {
                if (is_width) {
                    w->setMinimumWidth(0);
                    w->setMaximumWidth(QWIDGETSIZE_MAX);
                } else {
                    w->setMinimumHeight(0);
                    w->setMaximumHeight(QWIDGETSIZE_MAX);
                }
            }
        }
        if (fills(l))
            return QSizePolicy::Expanding;
        return binder.shrink;
    };
    if (full || old->width != n.width || old->height != n.height ||
        old->style.shadow != n.style.shadow) {
        const QSizePolicy::Policy hp = size_axis(n.width, true);
        const QSizePolicy::Policy vp = size_axis(n.height, false);
        QSizePolicy pol = w->sizePolicy();
        if (!binder.own_shrink_policy || n.width.kind != Length::Kind::Shrink)
            pol.setHorizontalPolicy(hp);
        if (!binder.own_shrink_policy || n.height.kind != Length::Kind::Shrink)
            pol.setVerticalPolicy(vp);
        if (pol != w->sizePolicy())
            w->setSizePolicy(pol);
    }
    if (n.width.kind != Length::Kind::Fixed &&
        (full || old->max_width != n.max_width || old->width != n.width)) {
        const int most = n.max_width > 0 ? std::max(0, s.px(n.max_width)) : QWIDGETSIZE_MAX;
        if (w->maximumWidth() != most)
            w->setMaximumWidth(most);
    }
    // Only a button that has or had a least width of its own: the layouts
    // keep other widgets' least widths.
    const bool had_least = old && old->kind == n.kind && old->min_width > 0;
    if (n.width.kind != Length::Kind::Fixed && (n.min_width > 0 || had_least) &&
        (full || old->min_width != n.min_width || old->width != n.width)) {
        const int least = n.min_width > 0 ? std::max(0, s.px(n.min_width)) : 0;
        if (w->minimumWidth() != least)
            w->setMinimumWidth(least);
    }

    // Fonts: elements without a size of their own inherit the host's font,
    // which carries the default size times the zoom.
    if (binder.text && (full || old->text_size != n.text_size || old->bold != n.bold ||
                        old->italic != n.italic || old->font_family != n.font_family)) {
        if (n.text_size > 0 || n.bold || n.italic || !n.font_family.empty()) {
            QFont f = host_->font();
            f.setPixelSize(std::max(1, s.px(n.text_size > 0 ? n.text_size : env_.text_size)));
            f.setBold(n.bold);
            f.setItalic(n.italic);
            if (!n.font_family.empty())
                f.setFamilies({QString::fromStdString(n.font_family)});
            if (w->font() != f)
                w->setFont(f);
        } else if (old &&
                   (old->text_size > 0 || old->bold || old->italic || !old->font_family.empty())) {
            w->setFont(QFont());
        }
    }
    if (binder.text && (full || old->color != n.color) && (n.color || old)) {
        QPalette pal = w->palette();
        if (n.color) {
            pal.setColor(QPalette::WindowText, widgets::to_qcolor(*n.color));
            pal.setColor(QPalette::ButtonText, widgets::to_qcolor(*n.color));
            pal.setColor(QPalette::Text, widgets::to_qcolor(*n.color));
            w->setPalette(pal);
        } else {
            w->setPalette(QPalette());
        }
    }

    if (binder.apply)
        binder.apply(w, r.layout, old, n, scale_changed, binding);
}

void Reconciler::children(Realized& r, const Node& now, const ChainPtr& chain, bool scale_changed) {
    const ChildLayout layout = r.binder->children;
    if (layout == ChildLayout::Record) {
        // The record goes over on every view; the widget compares it.
        const QSignalBlocker block(r.widget);
        dynamic_cast<CustomWidget*>(r.widget)->set_record(now.record);
        return;
    }
    if (layout == ChildLayout::None)
        return;
    if (layout == ChildLayout::Strip) {
        strip_children(r, now, chain, scale_changed);
        stats_.unrealised += (now.strip_items ? now.strip_items->count : 0) - r.kids.size();
        return;
    }
    const std::size_t count = r.kind == Kind::Overlay
                                  ? std::min<std::size_t>(1, now.children.size())
                                  : now.children.size();
    match_children(r, std::span<const NodePtr>(now.children.data(), count), chain, scale_changed);
    place_children(r);
}

void Reconciler::match_children(Realized& r, std::span<const NodePtr> items, const ChainPtr& chain,
                                bool scale_changed) {
    const ChildLayout layout = r.binder->children;
    const std::size_t count = items.size();
    std::vector<std::unique_ptr<Realized>> old = std::move(r.kids);
    std::vector<std::unique_ptr<Realized>> next;
    next.reserve(count);
    std::unordered_map<std::string_view, std::size_t> keyed;
    bool keyed_built = false;

    // The old child with `key`, or none.
    const auto keyed_old = [&](const std::string& key) -> std::unique_ptr<Realized>* {
        if (!keyed_built) {
            for (std::size_t j = 0; j < old.size(); ++j)
                if (old[j] && !old[j]->key.empty())
                    keyed.emplace(old[j]->key, j);
            keyed_built = true;
        }
        auto it = keyed.find(key);
        return it != keyed.end() && old[it->second] ? &old[it->second] : nullptr;
    };

    for (std::size_t i = 0; i < count; ++i) {
        // A lazy element built from an equal dependency keeps its content
        // unbuilt and untouched.
        if (const LazyAhead ahead = lazy_ahead(items[i], chain); ahead.lazy && !scale_changed) {
            // A keyless lazy element is realised under its content's key,
            // which only a build would tell: in its place, an old lazy one
            // of the same builder and dependency is the same content.
            const bool in_place = i < old.size() && old[i] &&
                                  (old[i]->key == ahead.key || (ahead.key.empty() && old[i]->lazy));
            std::unique_ptr<Realized>* was = in_place             ? &old[i]
                                             : !ahead.key.empty() ? keyed_old(ahead.key)
                                                                  : nullptr;
            if (was && (*was)->lazy && !(*was)->boundary->sent &&
                (*was)->lazy->same_as(*ahead.lazy->lazy)) {
                (*was)->boundary->outer = ahead.outer;
                ++stats_.unbuilt;
                next.push_back(std::move(*was));
                continue;
            }
        }
        Resolved res = resolve(items[i], chain, {});
        std::unique_ptr<Realized> match;
        // The same place, with the same key (or both without one).
        if (i < old.size() && old[i] && old[i]->key == res.key &&
            same_kind(*res.node, old[i]->kind, old[i]->tag)) {
            match = std::move(old[i]);
        } else if (!res.key.empty()) {
            std::unique_ptr<Realized>* was = keyed_old(res.key);
            if (was && same_kind(*res.node, (*was)->kind, (*was)->tag))
                match = std::move(*was);
        }
        if (match) {
            patch(*match, std::move(res), scale_changed);
            next.push_back(std::move(match));
        } else {
            next.push_back(create(std::move(res)));
        }
    }
    for (auto& o : old)
        if (o) {
            if (layout == ChildLayout::Scroll)
                static_cast<widgets::ScrollArea*>(r.widget)->take_content();
            else if (r.layout)
                r.layout->removeWidget(o->widget);
            destroy(std::move(o));
        }
    r.kids = std::move(next);
}

namespace {
// An element's lengths; a custom widget's own where its element leaves an
// axis at Shrink.
std::pair<Length, Length> lengths_of(const Reconciler::Realized& k);
} // namespace

void Reconciler::place_children(Realized& r) {
    const Node& n = *r.slot->node;
    const ChildLayout layout = r.binder->children;
    switch (layout) {
    case ChildLayout::Scroll: {
        auto* area = static_cast<widgets::ScrollArea*>(r.widget);
        QWidget* want = r.kids.empty() ? nullptr : r.kids.front()->widget;
        if (area->content() != want && want) {
            area->set_content(want);
            // Qt makes a scroll area's content fill itself with the palette;
            // the view's own backgrounds (or the area's style) show through.
            want->setAutoFillBackground(false);
        }
        return;
    }
    case ChildLayout::Grid: {
        auto* grid = static_cast<QGridLayout*>(r.layout);
        // A layer that takes no input is decoration: the pointer goes
        // through it to the layers beneath.
        for (auto& k : r.kids)
            let_pointer_through(*k->widget, !takes_pointer(*k->slot->node));
        bool changed = grid->count() != static_cast<int>(r.kids.size());
        for (std::size_t i = 0; i < r.kids.size() && !changed; ++i)
            changed = grid->itemAt(static_cast<int>(i))->widget() != r.kids[i]->widget;
        if (!changed)
            return;
        for (auto& k : r.kids)
            grid->removeWidget(k->widget);
        for (auto& k : r.kids) {
            const auto [cw, ch] = lengths_of(*k);
            Qt::Alignment a;
            if (!fills(cw))
                a |= horizontal(n.align_x);
            if (!fills(ch))
                a |= vertical(n.align_y);
            grid->addWidget(k->widget, 0, 0, a);
            k->widget->raise();
        }
        return;
    }
    case ChildLayout::Line:
    case ChildLayout::Frame:
    case ChildLayout::Wrapper: {
        auto* box = static_cast<QBoxLayout*>(r.layout);
        // A wrapper's one child takes the wrapper's whole area.
        const bool wrapper = layout == ChildLayout::Wrapper;
        const bool is_row = r.kind == Kind::Row;
        bool any_fill = false;
        for (std::size_t i = 0; i < r.kids.size(); ++i) {
            QWidget* w = r.kids[i]->widget;
            const int idx = static_cast<int>(i);
            if (idx >= box->count() || box->itemAt(idx)->widget() != w) {
                box->removeWidget(w);
                box->insertWidget(idx, w);
            }
            const auto [cw, ch] = lengths_of(*r.kids[i]);
            const Length& main = is_row ? cw : ch;
            const Length& cross = is_row ? ch : cw;
            any_fill = any_fill || fills(main);
            const int stretch = wrapper ? 1 : stretch_of(main);
            if (box->stretch(idx) != stretch)
                box->setStretch(idx, stretch);
            Qt::Alignment a;
            if (layout == ChildLayout::Frame) {
                if (!fills(cw))
                    a |= horizontal(n.align_x);
                if (!fills(ch))
                    a |= vertical(n.align_y);
            } else if (!wrapper &&
                       (!fills(cross) || (is_row && r.kids[i]->slot->node->within_view))) {
                // One held within the view may be shorter than the row.
                a = is_row ? vertical(n.align_y) : horizontal(n.align_x);
            }
            if (box->itemAt(idx)->alignment() != a)
                box->setAlignment(w, a);
        }
        if (r.kind == Kind::Button) {
            // The content is the button's face: presses on it are the
            // button's, but for the controls inside.
            for (auto& k : r.kids)
                let_pointer_through(*k->widget, !takes_pointer(*k->slot->node));
        }
        if (r.kind == Kind::MouseArea) {
            // Qt drops a move without a button at the first widget that does
            // not track the pointer; everything inside the area tracks it,
            // so moves the content ignores come up to the area.
            for (auto& k : r.kids) {
                k->widget->setMouseTracking(true);
                for (QWidget* d : k->widget->findChildren<QWidget*>())
                    if (!d->hasMouseTracking())
                        d->setMouseTracking(true);
            }
        }
        // With nothing that fills the main axis, the children keep their own
        // sizes and sit at the start (or the centre, or the end).
        Qt::Alignment whole;
        if (!any_fill && layout == ChildLayout::Line)
            whole = is_row ? horizontal(n.align_x) : vertical(n.align_y);
        if (box->alignment() != whole)
            box->setAlignment(whole);
        return;
    }
    default:
        return;
    }
}

namespace {
std::size_t strip_count(const Node& n) {
    return n.strip_items ? n.strip_items->count : 0;
}

const NodePtr& strip_item(const Node& n, std::size_t i) {
    return n.strip_items->item(i);
}

int strip_stride(const Node& n, Scale s) {
    return s.px(n.item_width) + s.px(n.spacing);
}

// The key an item is found by: its own or that of a map or lazy element
// around it, as `resolve` gives it.
std::string_view item_key(const Node* n) {
    while (n->key.empty() && (n->kind == Kind::Map || n->kind == Kind::Lazy))
        n = n->kind == Kind::Map ? n->children.front().get() : n->lazy->content().get();
    return n->key;
}
} // namespace

void Reconciler::strip_children(Realized& r, const Node& now, const ChainPtr& chain,
                                bool scale_changed) {
    auto* area = static_cast<widgets::ScrollArea*>(r.widget);
    QWidget* content = area->content();
    const std::size_t count = strip_count(now);
    const int stride = strip_stride(now, scale_);
    const int item_width = scale_.px(now.item_width);
    // The bar spans every item, realised or not.
    const int total = count == 0 ? 0 : static_cast<int>(count) * stride - scale_.px(now.spacing);
    if (content->minimumWidth() != total || content->maximumWidth() != total)
        content->setFixedWidth(total);
    QWidget* focus = QApplication::focusWidget();
    // Placing the items may move the view (a shorter list scrolls back):
    // the items then in view are realised in turn.
    for (int pass = 0; pass < 4; ++pass) {
        r.strip_moved = false;
        const detail::StripRange range = detail::strip_range(
            count, stride, area->horizontalScrollBar()->value(), area->viewport()->width());
        std::vector<std::size_t> wanted;
        wanted.reserve(range.last - range.first + 1);
        for (std::size_t i = range.first; i < range.last; ++i)
            wanted.push_back(i);
        // The item holding the focus keeps its widgets, in view or not.
        for (std::size_t k = 0; k < r.kids.size() && focus; ++k) {
            const std::size_t item = r.strip_items[k];
            QWidget* w = r.kids[k]->widget;
            if (item < count && (w == focus || w->isAncestorOf(focus)) &&
                (item < range.first || item >= range.last))
                wanted.insert(std::lower_bound(wanted.begin(), wanted.end(), item), item);
        }
        std::vector<NodePtr> items;
        items.reserve(wanted.size());
        for (const std::size_t i : wanted)
            items.push_back(strip_item(now, i));
        match_children(r, items, chain, scale_changed);
        r.strip_items = std::move(wanted);
        int tallest = 0;
        for (std::size_t k = 0; k < r.kids.size(); ++k) {
            QWidget* w = r.kids[k]->widget;
            if (w->parentWidget() != content) {
                w->setParent(content);
                w->show();
            }
            const int width =
                w->minimumWidth() == w->maximumWidth() ? w->minimumWidth() : item_width;
            const int height =
                std::max(w->minimumHeight(), std::min(content->height(), w->maximumHeight()));
            tallest = std::max(tallest, w->minimumHeight());
            const QRect at(static_cast<int>(r.strip_items[k]) * stride, 0, width, height);
            if (w->geometry() != at)
                w->setGeometry(at);
        }
        if (content->minimumHeight() != tallest)
            content->setMinimumHeight(tallest);
        scale_changed = false;
        if (!r.strip_moved)
            break;
    }
}

std::function<void()> Reconciler::strip_follower(Realized& r) {
    // The Realized goes before its widget, which is then no longer alive.
    std::weak_ptr<Slot> alive = r.slot;
    Realized* strip = &r;
    return [this, strip, alive] {
        if (auto s = alive.lock(); s && s->alive)
            strip_moved(*strip);
    };
}

void Reconciler::strip_moved(Realized& r) {
    if (busy_) {
        // Realising, this strip or another part of the tree: the strip
        // being realised looks again, any other once the event is done.
        r.strip_moved = true;
        QMetaObject::invokeMethod(r.widget, strip_follower(r), Qt::QueuedConnection);
        return;
    }
    busy_ = true;
    struct Done {
        bool& busy;
        ~Done() { busy = false; }
    } done{busy_};
    strip_children(r, *r.slot->node, r.slot->chain, false);
    if (env_.overlays)
        env_.overlays->relayout();
}

namespace {
Reconciler::Realized* strip_holding(Reconciler::Realized& r, std::string_view key,
                                    std::size_t& item);
} // namespace

void Reconciler::scroll_to_item(Realized& strip, std::size_t item) {
    auto* area = static_cast<widgets::ScrollArea*>(strip.widget);
    // The bar's range follows the content's width once its layout has run.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    const Node& n = *strip.slot->node;
    const int left = static_cast<int>(item) * strip_stride(n, scale_);
    const int right = left + scale_.px(n.item_width);
    QScrollBar* bar = area->horizontalScrollBar();
    const int view = area->viewport()->width();
    if (left < bar->value() || right - left > view)
        bar->setValue(left);
    else if (right > bar->value() + view)
        bar->setValue(right - view);
    strip_moved(strip);
}

QWidget* Reconciler::reveal(std::string_view key) {
    if (busy_ || !root_)
        return nullptr;
    std::size_t item = 0;
    Realized* strip = strip_holding(*root_, key, item);
    if (!strip)
        return nullptr;
    scroll_to_item(*strip, item);
    return widget_for_key(key);
}

namespace {
// The innermost strip one of whose realised items holds `w`, and that
// item's place among the strip's children.
Reconciler::Realized* strip_item_holding(Reconciler::Realized& r, const QWidget* w,
                                         std::size_t& kid) {
    for (std::size_t k = 0; k < r.kids.size(); ++k) {
        if (auto* inner = strip_item_holding(*r.kids[k], w, kid))
            return inner;
        const QWidget* item = r.kids[k]->widget;
        if (r.kind == Kind::Strip && item && (item == w || item->isAncestorOf(w))) {
            kid = k;
            return &r;
        }
    }
    return r.layer_content ? strip_item_holding(*r.layer_content, w, kid) : nullptr;
}
} // namespace

bool Reconciler::reveal_beside(const QWidget* from, const QWidget* to, bool forward) {
    if (busy_ || !root_ || !from)
        return false;
    std::size_t kid = 0;
    Realized* strip = strip_item_holding(*root_, from, kid);
    if (!strip)
        return false;
    const QWidget* holder = strip->kids[kid]->widget;
    if (to && (to == holder || holder->isAncestorOf(to)))
        return false; // Tab stays inside the item
    const std::size_t item = strip->strip_items[kid];
    const std::size_t count = strip_count(*strip->slot->node);
    if (forward ? item + 1 >= count : item == 0)
        return false;
    const std::size_t beside = forward ? item + 1 : item - 1;
    const auto& realised = strip->strip_items;
    if (std::find(realised.begin(), realised.end(), beside) != realised.end())
        return false; // its widgets are in the order already
    scroll_to_item(*strip, beside);
    // The new item's controls have their places before the focus lands on
    // one and its scroll areas bring it into view.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    return true;
}

namespace {
Reconciler::Realized* strip_holding(Reconciler::Realized& r, std::string_view key,
                                    std::size_t& item) {
    if (r.kind == Kind::Strip) {
        const Node& strip = *r.slot->node;
        for (std::size_t i = 0; i < strip_count(strip); ++i)
            if (item_key(strip_item(strip, i).get()) == key) {
                item = i;
                return &r;
            }
    }
    for (auto& k : r.kids)
        if (auto* found = strip_holding(*k, key, item))
            return found;
    return r.layer_content ? strip_holding(*r.layer_content, key, item) : nullptr;
}
} // namespace

void Reconciler::overlay_layer(Realized& r, const Node& now, const ChainPtr& chain,
                               bool scale_changed) {
    if (r.kind != Kind::Overlay)
        return;
    const bool want = now.children.size() > 1 && env_.overlays != nullptr;
    if (!want) {
        if (r.layer_content) {
            detach(*r.layer_content);
            r.layer_content.reset();
        }
        close_layer(r);
        return;
    }
    LayerSpec spec;
    spec.placement = now.placement;
    spec.gap = scale_.fpx(now.gap);
    if (on_backdrop(now.placement)) {
        spec.backdrop_radius = scale_.fpx(dialog_backdrop_radius);
        if (const auto* bars = std::get_if<ScrollableStyleFn>(&now.status_style))
            spec.bars = *bars;
        spec.theme = &env_.theme;
        spec.scale = scale_;
    }
    QPointer<QWidget> anchor = r.widget;
    OverlayHost* host = env_.overlays;
    const bool follow = now.placement == OverlayPlacement::FollowCursor;
    QPointer<TooltipHover> hover = r.hover.get();
    const int pad = r.hover ? scale_.px(now.tip_padding) : 0;
    if (r.hover) {
        r.hover->configure(std::chrono::duration_cast<Duration>(
                               std::chrono::duration<double, std::milli>(*now.hover_delay_ms)),
                           follow);
        // A tip is centred on the side of its anchor, over the anchor's own
        // layers; following the pointer, its text starts at the pointer
        // and ends just above it.
        spec.index = layer_order::tip;
        spec.align = Align::Center;
        if (follow) {
            spec.placement = OverlayPlacement::Above;
            spec.align = Align::Start;
            spec.gap = 0;
        }
    }
    spec.anchor = [anchor, host, hover, follow, pad]() -> QRect {
        // Before the anchor is placed in the window it has no position there.
        if (!anchor || !host->window()->isAncestorOf(anchor))
            return {};
        if (hover && follow)
            return {hover->cursor() + QPoint(-pad, pad), QSize(1, 0)};
        return QRect(anchor->mapTo(host->window(), QPoint(0, 0)), anchor->size());
    };
    std::weak_ptr<Slot> weak = r.slot;
    if (now.on_dismiss)
        spec.on_dismiss = [weak] {
            if (auto s = weak.lock(); s && s->node->on_dismiss)
                s->send(s->node->on_dismiss());
        };
    const NodePtr& layer_node = now.children[1];
    Resolved res = resolve(layer_node, chain, {});
    // Another dialog is a layer of its own, which opens at its top with the
    // focus moved into it.
    if (r.layer && r.layer_content &&
        same_kind(*res.node, r.layer_content->kind, r.layer_content->tag) &&
        now.layer_identity == r.layer_identity) {
        patch(*r.layer_content, std::move(res), scale_changed);
        if (r.hover)
            set_tip_padding(*r.layer, pad);
        host->update_spec(r.layer, std::move(spec));
        return;
    }
    if (r.layer_content) {
        detach(*r.layer_content);
        r.layer_content.reset();
    }
    close_layer(r);
    auto content = create(std::move(res));
    r.layer = host->open(std::unique_ptr<QWidget>(content->widget), std::move(spec));
    r.layer_identity = now.layer_identity;
    r.layer_content = std::move(content);
    if (r.hover) {
        // A tooltip waits, hidden, for the pointer to rest; it never takes
        // the pointer from what it describes.
        r.layer->setAttribute(Qt::WA_TransparentForMouseEvents);
        set_tip_padding(*r.layer, pad);
        r.hover->set_layer(r.layer);
    }
}

void Reconciler::reconcile(const NodePtr& root, Scale scale) {
    const bool was_busy = busy_;
    busy_ = true;
    struct Done {
        bool& busy;
        bool was;
        ~Done() { busy = was; }
    } done{busy_, was_busy};
    stats_ = {};
    const bool scale_changed = first_ || scale != scale_;
    scale_ = scale;
    if (scale_changed) {
        QFont f = host_->font();
        if (!env_.font_family.empty())
            f.setFamily(QString::fromStdString(env_.font_family));
        f.setPixelSize(std::max(1, scale.px(env_.text_size)));
        host_->setFont(f);
        if (env_.overlays)
            env_.overlays->window()->setFont(f);
    }
    first_ = false;
    auto* lay = static_cast<QVBoxLayout*>(host_->layout());
    Resolved res = resolve(root, nullptr, {});
    if (root_ && same_kind(*res.node, root_->kind, root_->tag)) {
        patch(*root_, root, nullptr, scale_changed);
    } else {
        if (root_) {
            lay->removeWidget(root_->widget);
            destroy(std::move(root_));
        }
        root_ = create(root, nullptr, {});
        lay->addWidget(root_->widget, 1);
    }
    if (env_.overlays)
        env_.overlays->relayout();
}

namespace {
bool collect_focus(const Reconciler::Realized& r,
                   const std::vector<std::shared_ptr<detail::Nested>>& nested,
                   std::vector<QWidget*>& out) {
    // The focused widget too, though it may no longer take the focus (just
    // disabled): the focus moves on from where it lies.
    if (r.widget && (r.widget->focusPolicy() != Qt::NoFocus || r.widget->hasFocus()))
        out.push_back(r.widget);
    if (r.context)
        for (const auto& n : nested)
            if (n->widget == r.context.get() && n->content && !n->content->collect_focus_order(out))
                return false;
    for (const auto& k : r.kids)
        if (!collect_focus(*k, nested, out))
            return false;
    return !r.layer_content || collect_focus(*r.layer_content, nested, out);
}
} // namespace

bool Reconciler::collect_focus_order(std::vector<QWidget*>& out) const {
    if (busy_)
        return false;
    const std::size_t before = out.size();
    if (root_ && !collect_focus(*root_, nested_, out)) {
        out.resize(before);
        return false;
    }
    return true;
}

namespace {
using NestedList = std::vector<std::shared_ptr<detail::Nested>>;
void walk(const Reconciler::Realized& r, const NestedList& nested, std::vector<ElementRef>& out);

std::pair<Length, Length> lengths_of(const Reconciler::Realized& k) {
    const Node& c = *k.slot->node;
    std::pair<Length, Length> out{c.width, c.height};
    if (k.kind == Kind::Custom) {
        if (auto own = dynamic_cast<const CustomWidget*>(k.widget)->lengths()) {
            if (c.width.kind == Length::Kind::Shrink)
                out.first = own->first;
            if (c.height.kind == Length::Kind::Shrink)
                out.second = own->second;
        }
    }
    return out;
}
} // namespace

std::vector<ElementRef> Reconciler::elements() const {
    std::vector<ElementRef> out;
    if (root_)
        walk(*root_, nested_, out);
    return out;
}

namespace {
void walk(const Reconciler::Realized& r, const NestedList& nested, std::vector<ElementRef>& out) {
    std::shared_ptr<Slot> slot = r.slot;
    out.push_back(
        {slot->node.get(), r.key, r.widget, [slot](std::any m) { slot->send(std::move(m)); }});
    if (r.context)
        for (const auto& n : nested)
            if (n->widget == r.context.get() && n->content)
                for (ElementRef& e : n->content->elements())
                    out.push_back(std::move(e));
    for (const auto& k : r.kids)
        walk(*k, nested, out);
    if (r.layer_content)
        walk(*r.layer_content, nested, out);
}
} // namespace

QWidget* Reconciler::widget_for_key(std::string_view key) const {
    for (const auto& e : elements())
        if (e.key == key)
            return e.widget;
    return nullptr;
}

} // namespace ui
