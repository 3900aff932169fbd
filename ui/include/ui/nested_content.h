// Content that a custom widget realises itself: an element tree under a
// widget of its own (a tooltip's content, a chart's options control) or in
// a layer it lays over the window (a pop-up). The widget asks its context
// for it (`WidgetContext::nest`, `nest_in_layer`) and holds this handle;
// the reconciler that made the widget owns the content, so no widget keeps
// a reconciler of its own.
//
// Removal never deletes a widget that may be delivering the event that
// caused it: a layer hides at once, and the content's widgets are deleted
// once control is back in the event loop, as the reconciler does with its
// own. When the widget leaves the tree its content goes with it.
#pragma once

#include "ui/metrics.h"
#include "ui/node.h"
#include "ui/reconciler.h"

#include <memory>
#include <string_view>
#include <vector>

class QWidget;

namespace ui {

class OverlayLayer;
namespace detail {
struct Nested;
} // namespace detail

// Must be used on the GUI thread. Empty (default, moved from, removed, or
// asked for by a widget that has left the tree): every call does nothing.
class NestedContent {
public:
    NestedContent() = default;
    explicit NestedContent(std::weak_ptr<detail::Nested> nested) : nested_(std::move(nested)) {}
    ~NestedContent() { remove(); }
    NestedContent(NestedContent&& other) noexcept = default;
    NestedContent& operator=(NestedContent&& other) noexcept;
    NestedContent(const NestedContent&) = delete;
    NestedContent& operator=(const NestedContent&) = delete;

    [[nodiscard]] explicit operator bool() const { return !nested_.expired(); }

    // Realises `root` (or patches what it realised before); a layer is
    // placed again around its new size.
    void reconcile(const detail::NodePtr& root, Scale scale);
    // The widget the content fills (a layer's content widget), or nullptr.
    [[nodiscard]] QWidget* host() const;
    // The layer holding the content, or nullptr when it is not in a layer.
    [[nodiscard]] OverlayLayer* layer() const;
    // The content's realised elements, as `Reconciler::elements`.
    [[nodiscard]] std::vector<ElementRef> elements() const;
    // Whether the content, or content nested in it, has a layer open over
    // the window (a pop-up one of its controls opened).
    [[nodiscard]] bool layer_open() const;

    // Hides a layer at once and deletes the content later; the handle is
    // then empty.
    void remove();

private:
    [[nodiscard]] static bool shows_layer(const Reconciler& content);
    std::weak_ptr<detail::Nested> nested_;
};

} // namespace ui
