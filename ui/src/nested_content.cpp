/*
 * A movable handle to a nested reconciler's entry, which its keeper owns. The handle holds the
 * entry weakly and locks it for each call, so once the entry is gone the queries give null, empty
 * or false and the rest does nothing.
 */
#include "ui/nested_content.h"

#include "nested.h"

namespace ui {

NestedContent& NestedContent::operator=(NestedContent&& other) noexcept {
    if (this != &other) {
        // The old content is retired before the new entry is taken over; the self-check keeps a
        // self-move from retiring its own.
        remove();
        nested_ = std::move(other.nested_);
    }
    return *this;
}

void NestedContent::reconcile(const detail::NodePtr& root, Scale scale) {
    // The content's own reconcile places the window's layers again.
    const auto n = nested_.lock();
    if (!n || !n->content)
        return;
    n->content->reconcile(root, scale);
    // Moving `unopened` out leaves it null, so later reconciles do not open a second layer.
    if (n->unopened && n->overlays && n->spec) {
        n->layer = n->overlays->open(std::move(n->unopened), std::move(*n->spec));
        n->spec.reset();
    }
}

QWidget* NestedContent::host() const {
    const auto n = nested_.lock();
    return n ? n->host.data() : nullptr;
}

OverlayLayer* NestedContent::layer() const {
    const auto n = nested_.lock();
    return n ? n->layer.data() : nullptr;
}

std::vector<ElementRef> NestedContent::elements() const {
    const auto n = nested_.lock();
    return n && n->content ? n->content->elements() : std::vector<ElementRef>{};
}

bool NestedContent::layer_open() const {
    const auto n = nested_.lock();
    return n && n->content && shows_layer(*n->content);
}

bool NestedContent::shows_layer(const Reconciler& content) {
    // Looks through every depth, as a layer may belong to content nested inside this content.
    for (const auto& n : content.nested_)
        if (n->layer || (n->content && shows_layer(*n->content)))
            return true;
    return false;
}

void NestedContent::remove() {
    if (const auto n = nested_.lock())
        n->keeper->retire(n);
    // After the reset a second call finds nothing to retire.
    nested_.reset();
}

} // namespace ui
