/*
 * Answers by a walk down the node tree whether an element takes the pointer, stopping at the first
 * yes, and switches the Qt attribute that lets mouse events pass a widget.
 */
#include "pointer_input.h"

#include <QWidget>

namespace ui::detail {

bool takes_pointer(const Node& n) {
    switch (n.kind) {
    case Kind::Button:
    case Kind::Slider:
    case Kind::Checkbox:
    case Kind::Toggler:
    case Kind::TextInput:
    case Kind::Scrollable:
    case Kind::Strip:
    case Kind::Custom:
    case Kind::Opaque:
        return true;
    case Kind::Canvas:
        return static_cast<bool>(n.on_pointer);
    case Kind::Text:
    case Kind::Image:
    case Kind::Svg:
    case Kind::Space:
    case Kind::ProgressBar:
        return false;
    case Kind::Overlay:
        // A tooltip's anchor hears the pointer rest; a layer lies elsewhere.
        if (n.hover_delay_ms)
            return true;
        // The front child alone decides: an overlay without a hover delay over plain text takes
        // nothing, whatever its later children hold.
        return !n.children.empty() && takes_pointer(*n.children.front());
    case Kind::Lazy:
        return n.lazy && takes_pointer(*n.lazy->content());
    case Kind::MouseArea:
        if (n.on_press || n.on_release || n.on_enter || n.on_exit || n.on_move)
            return true;
        // Without a handler a mouse area counts as a layout element: its style and children decide
        // below.
        break;
    case Kind::Column:
    case Kind::Row:
    case Kind::Container:
    case Kind::Stack:
    case Kind::Map:
        break;
    }
    // Drawn by hover, it follows the pointer.
    if (!std::holds_alternative<std::monostate>(n.status_style))
        return true;
    // Null children are skipped, and an element with no child left answers no.
    for (const auto& c : n.children)
        if (c && takes_pointer(*c))
            return true;
    return false;
}

void let_pointer_through(QWidget& widget, bool through) {
    if (widget.testAttribute(Qt::WA_TransparentForMouseEvents) != through)
        widget.setAttribute(Qt::WA_TransparentForMouseEvents, through);
}

} // namespace ui::detail
