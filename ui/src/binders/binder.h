// The per-kind part of realising an element: how each kind's widget is made
// and connected to its slot, and how the kind's own properties and
// controlled values are written. The reconciler keeps what every kind
// shares: matching by place and key, sizes, fonts and colours, children and
// layers.
#pragma once

#include "binders/slot.h"
#include "ui/reconciler.h"

#include <QSizePolicy>
#include <memory>

class QLayout;
class QWidget;

namespace ui::detail {

class ReconcilerContext;

// What a binder may use while it makes or writes a widget.
struct Binding {
    const ReconcilerEnv& env;
    Scale scale;
    std::shared_ptr<ReconcilerContext> context; // custom widgets only
};

// How the reconciler lays out an element's children.
enum class ChildLayout : std::uint8_t {
    None,    // no children
    Line,    // a column or row: children along the main axis
    Frame,   // a container: its child aligned inside the padding
    Wrapper, // an overlay anchor or mouse area: the one child takes the whole area
    Grid,    // a stack: children over each other
    Scroll,  // a scroll area's one child
    Strip,   // a strip: the items in view, placed side by side in its scroll area
    Record,  // a custom widget: its record goes over instead
};

struct Made {
    QWidget* widget = nullptr;
    QLayout* layout = nullptr; // the children's layout, when the kind has one
};

struct Binder {
    // Makes the widget and connects its user-edit signals to the slot.
    Made (*create)(const Node& n, const std::shared_ptr<Slot>& slot, const Binding& b);
    // Brings controlled values back in line with the node, on every pass.
    void (*sync)(QWidget* w, const Node* old, const Node& n, const Binding& b) = nullptr;
    // Writes the kind's own properties; called when they (or the scale)
    // changed. `old` is null for a fresh widget.
    void (*apply)(QWidget* w, QLayout* layout, const Node* old, const Node& n, bool scale_changed,
                  const Binding& b) = nullptr;
    ChildLayout children = ChildLayout::None;
    bool text = false; // takes the element's font and text colour
    // On an axis the element leaves at Shrink: keep the widget's own size
    // policy (single-line controls, custom widgets), or use `shrink`.
    bool own_shrink_policy = false;
    QSizePolicy::Policy shrink = QSizePolicy::Preferred;
};

[[nodiscard]] const Binder& binder_of(Kind kind);

// The node's style function of type Fn, or an empty one. Functions cannot be
// compared, so the newest is always taken; `changed` says whether either
// node has one, so unstyled elements cost nothing.
template <class Fn>
[[nodiscard]] bool status_style(const Node* old, const Node& n, Fn& out) {
    const Fn* now = std::get_if<Fn>(&n.status_style);
    const bool before = old && std::holds_alternative<Fn>(old->status_style);
    if (!now && !before)
        return false;
    out = now ? *now : Fn();
    return true;
}

// The binders of each group of kinds (one file each).
extern const Binder column_binder, row_binder, container_binder, stack_binder, scrollable_binder,
    mouse_area_binder, opaque_binder, overlay_binder, space_binder, strip_binder;
extern const Binder button_binder, slider_binder, checkbox_binder, toggler_binder,
    text_input_binder;
extern const Binder text_binder, image_binder, svg_binder, canvas_binder, progress_bar_binder,
    custom_binder;

} // namespace ui::detail
