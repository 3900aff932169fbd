// Layout elements: columns, rows, containers, stacks, scroll areas, mouse
// areas, overlay anchors and spaces.
#include "binders/binder.h"
#include "tab_row_keys.h"
#include "ui/overlay_host.h"
#include "widgets/box_layout.h"
#include "widgets/panel.h"
#include "widgets/scaled_controls.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QKeyEvent>
#include <QScrollArea>
#include <QScrollBar>

namespace ui::detail {

namespace {

Made make_box(const Node& n, bool row) {
    auto* w = new widgets::Panel();
    auto* lay = new widgets::BoxLayout(row ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom, w);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    (void)n;
    return {w, lay};
}

Made create_column(const Node& n, const std::shared_ptr<Slot>&, const Binding&) {
    return make_box(n, false);
}
std::optional<TabKey> tab_key(const QKeyEvent& e) {
    if (e.modifiers() & ~Qt::KeypadModifier)
        return std::nullopt;
    switch (e.key()) {
    case Qt::Key_Left:
        return TabKey::Previous;
    case Qt::Key_Right:
        return TabKey::Next;
    case Qt::Key_Home:
        return TabKey::First;
    case Qt::Key_End:
        return TabKey::Last;
    default:
        return std::nullopt;
    }
}

Made create_row(const Node& n, const std::shared_ptr<Slot>& slot, const Binding&) {
    Made m = make_box(n, true);
    // A row of tabs selects by the keys as a click does: it sends the press
    // of the tab they reach (a tab is a child of the row's own messages).
    static_cast<widgets::Panel*>(m.widget)->set_on_key([slot](const QKeyEvent& e) {
        const Node& cur = *slot->node;
        const std::optional<TabKey> key = tab_key(e);
        if (!cur.current_tab || !key)
            return false;
        if (const auto to = tab_for_key(cur, *key))
            slot->send(cur.children[*to]->on_press());
        // At the end of the row the key is still the row's.
        return true;
    });
    return m;
}

Made create_overlay(const Node& n, const std::shared_ptr<Slot>&, const Binding& b) {
    Made m = make_box(n, false);
    // Layers anchored here follow the anchor when it moves or resizes.
    OverlayHost* host = b.env.overlays;
    static_cast<widgets::Panel*>(m.widget)->set_on_geometry([host] {
        if (host)
            host->relayout();
    });
    return m;
}

Made create_mouse_area(const Node& n, const std::shared_ptr<Slot>& slot, const Binding&) {
    Made m = make_box(n, false);
    static_cast<widgets::Panel*>(m.widget)->set_on_pointer([slot](const PointerEvent& e) {
        const Node& cur = *slot->node;
        std::any msg;
        switch (e.kind) {
        case PointerEvent::Kind::Entered:
            if (cur.on_enter)
                msg = cur.on_enter();
            break;
        case PointerEvent::Kind::Left:
            if (cur.on_exit)
                msg = cur.on_exit();
            break;
        case PointerEvent::Kind::Moved:
            if (cur.on_move)
                msg = cur.on_move(e.x, e.y);
            break;
        case PointerEvent::Kind::Pressed:
            if (cur.on_press)
                msg = cur.on_press();
            break;
        case PointerEvent::Kind::Released:
            if (cur.on_release)
                msg = cur.on_release();
            break;
        case PointerEvent::Kind::Wheel:
            break;
        }
        const bool acted = msg.has_value();
        slot->send(std::move(msg));
        return acted;
    });
    return m;
}

Made create_opaque(const Node& n, const std::shared_ptr<Slot>&, const Binding&) {
    Made m = make_box(n, false);
    static_cast<widgets::Panel*>(m.widget)->set_opaque();
    return m;
}

Made create_stack(const Node&, const std::shared_ptr<Slot>&, const Binding&) {
    auto* w = new widgets::Panel();
    auto* lay = new QGridLayout(w);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    return {w, lay};
}

Made create_scrollable(const Node&, const std::shared_ptr<Slot>&, const Binding& b) {
    auto* w = new widgets::ScrollArea();
    w->setWidgetResizable(true);
    w->setFrameShape(QFrame::NoFrame);
    // Tab moves between the controls inside, never onto the area itself (a
    // stop that shows nothing); the area still brings the focused control
    // into view.
    w->setFocusPolicy(Qt::NoFocus);
    // Layers anchored inside follow their anchors when the area scrolls.
    OverlayHost* host = b.env.overlays;
    auto follow = [host] {
        if (host)
            host->relayout();
    };
    QObject::connect(w->verticalScrollBar(), &QScrollBar::valueChanged, w, follow);
    QObject::connect(w->horizontalScrollBar(), &QScrollBar::valueChanged, w, follow);
    return {w, nullptr};
}

// The strip's items lie on a plain content widget at places the reconciler
// gives them; its width is every item's, so the bar spans the whole list.
Made create_strip(const Node& n, const std::shared_ptr<Slot>& slot, const Binding& b) {
    Made m = create_scrollable(n, slot, b);
    auto* content = new QWidget();
    static_cast<widgets::ScrollArea*>(m.widget)->set_content(content);
    // Qt makes a scroll area's content fill itself with the palette, which
    // would show through the cards' translucent faces; the view's own
    // backgrounds show instead, as under a scrollable's content.
    content->setAutoFillBackground(false);
    return m;
}

Made create_space(const Node&, const std::shared_ptr<Slot>&, const Binding&) {
    return {new QWidget(), nullptr};
}

void apply_panel(QWidget* w, QLayout* layout, const Node*, const Node& n, bool, const Binding& b) {
    const Scale s = b.scale;
    auto* panel = static_cast<widgets::Panel*>(w);
    panel->set_style(n.style, s.factor());
    // A fixed height is its own bound.
    const bool fixed_height = n.height.kind == Length::Kind::Fixed;
    panel->set_within_view(n.within_view && !fixed_height);
    // After the view's bound, which lets go of its own when it ends. As
    // with a fixed length, a shadow lies in a margin outside the bound.
    if (!n.within_view && !fixed_height) {
        const int most = n.max_height > 0
                             ? std::max(0, s.px(n.max_height)) + 2 * panel->shadow_margin()
                             : QWIDGETSIZE_MAX;
        if (panel->maximumHeight() != most)
            panel->setMaximumHeight(most);
    }
    const QMargins m(s.px(n.padding.left), s.px(n.padding.top), s.px(n.padding.right),
                     s.px(n.padding.bottom));
    if (layout->contentsMargins() != m)
        layout->setContentsMargins(m);
    const int sp = s.px(n.spacing);
    if (layout->spacing() != sp)
        layout->setSpacing(sp);
}

void apply_row(QWidget* w, QLayout* layout, const Node* old, const Node& n, bool scale_changed,
               const Binding& b) {
    apply_panel(w, layout, old, n, scale_changed, b);
    static_cast<widgets::BoxLayout*>(layout)->set_folds(n.folds);
    const std::optional<int> current =
        n.current_tab ? std::optional<int>(static_cast<int>(*n.current_tab)) : std::nullopt;
    static_cast<widgets::Panel*>(w)->set_current_tab(current, b.scale.factor());
}

void sync_panel(QWidget* w, const Node* old, const Node& n, const Binding& b) {
    ContainerStyleFn fn;
    if (status_style(old, n, fn))
        static_cast<widgets::Panel*>(w)->set_status_style(std::move(fn), &b.env.theme);
}

void sync_scrollable(QWidget* w, const Node* old, const Node& n, const Binding& b) {
    ScrollableStyleFn fn;
    if (status_style(old, n, fn))
        static_cast<widgets::ScrollArea*>(w)->set_status_style(std::move(fn), &b.env.theme,
                                                               b.scale);
}

void apply_scrollable(QWidget* w, QLayout*, const Node*, const Node& n, bool, const Binding&) {
    auto* area = static_cast<widgets::ScrollArea*>(w);
    area->set_vertical_only(n.vertical_only);
    area->set_horizontal_only(n.horizontal_only);
    area->set_vertical_wheel(n.vertical_wheel);
}

void apply_space(QWidget* w, QLayout*, const Node*, const Node& n, bool, const Binding&) {
    // A space without a length of its own takes none.
    if (n.width.kind == Length::Kind::Shrink)
        w->setFixedWidth(0);
    if (n.height.kind == Length::Kind::Shrink)
        w->setFixedHeight(0);
}

} // namespace

const Binder column_binder{create_column, sync_panel, apply_panel, ChildLayout::Line};
const Binder row_binder{create_row, sync_panel, apply_row, ChildLayout::Line};
const Binder container_binder{create_column, sync_panel, apply_panel, ChildLayout::Frame};
const Binder stack_binder{create_stack, sync_panel, apply_panel, ChildLayout::Grid};
const Binder scrollable_binder{create_scrollable, sync_scrollable, apply_scrollable,
                               ChildLayout::Scroll};
const Binder strip_binder{create_strip, sync_scrollable, nullptr, ChildLayout::Strip};
const Binder mouse_area_binder{create_mouse_area, sync_panel, apply_panel, ChildLayout::Wrapper};
const Binder opaque_binder{create_opaque, sync_panel, apply_panel, ChildLayout::Wrapper};
const Binder overlay_binder{create_overlay, sync_panel, apply_panel, ChildLayout::Wrapper};
const Binder space_binder{create_space, nullptr, apply_space,       ChildLayout::None,
                          false,        false,   QSizePolicy::Fixed};

} // namespace ui::detail
