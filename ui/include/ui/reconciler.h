// The reconciler: realises an element tree as Qt widgets under a host
// widget and, on every later view, patches them in place. An element of the
// same kind at the same place, or with the same key among its siblings,
// keeps its widget with its focus, caret, selection, scroll and hover; only
// elements whose properties changed are touched. Every length, padding,
// spacing and font size passes through the scale. Values the reconciler
// writes never come back as messages (signals are blocked while it writes).
#pragma once

#include "ui/metrics.h"
#include "ui/node.h"

#include <QPointer>
#include <QWidget>
#include <any>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ui {

class Clock;
class Clipboard;
class FrameClock;
class TextMeasurer;
class OverlayHost;
class PressBroadcast;
class NestedContent;
struct LayerSpec;
namespace detail {
struct MessageChain;
struct Nested;
struct Slot;
struct Resolved;
class ReconcilerContext;
} // namespace detail

struct ReconcilerEnv {
    Clock* clock = nullptr;
    const TextMeasurer* text = nullptr;
    PressBroadcast* presses = nullptr;
    OverlayHost* overlays = nullptr; // may be null: overlay layers are then not shown
    Clipboard* clipboard = nullptr;  // may be null: widgets then read no clipboard text
    FrameClock* frames = nullptr;    // may be null: the reconciler keeps its own on `clock`
    // Receives every message the widgets produce, already lifted by the maps.
    std::function<void(std::any)> sink;
    std::string font_family; // empty: Qt's default family
    double text_size = 15.0; // default text size in logical pixels
    Theme theme;             // what style functions start from
};

// Counts of what the last reconcile did, for tests and benchmarks.
struct ReconcileStats {
    std::size_t created = 0;    // widgets made
    std::size_t destroyed = 0;  // widgets removed
    std::size_t patched = 0;    // kept widgets whose properties were written
    std::size_t kept = 0;       // kept widgets left untouched
    std::size_t unbuilt = 0;    // lazy elements whose content was neither built nor visited
    std::size_t unrealised = 0; // items of strips out of view, with no widgets
};

// One realised element, as tests and the harness see it.
struct ElementRef {
    const detail::Node* node = nullptr;
    std::string key; // its own, or that of a map around it
    QWidget* widget = nullptr;
    // Sends `message` (as built by one of the node's handlers) through the
    // element's map chain to the sink.
    std::function<void(std::any)> send;
};

// Must be used on the GUI thread. The host's layout is owned by the
// reconciler; the widgets it makes are children of the host, and are
// deleted with the reconciler (their contexts point into it), so it must
// not be destroyed while one of them is delivering an event. It also keeps
// the content its custom widgets realise themselves (nested_content.h).
class Reconciler {
public:
    Reconciler(QWidget* host, ReconcilerEnv env);
    ~Reconciler();
    Reconciler(const Reconciler&) = delete;
    Reconciler& operator=(const Reconciler&) = delete;

    void reconcile(const detail::NodePtr& root, Scale scale);

    [[nodiscard]] const ReconcileStats& stats() const { return stats_; }
    [[nodiscard]] Scale scale() const { return scale_; }
    // Every realised element, parents before children, overlay layers after
    // their anchors, a custom widget's nested content after the widget.
    [[nodiscard]] std::vector<ElementRef> elements() const;
    // The widget of the first element with `key`, or nullptr.
    [[nodiscard]] QWidget* widget_for_key(std::string_view key) const;
    // An item of a strip (Elements::strip) with `key`, scrolled into view
    // and so realised; its widget, or nullptr when no strip holds one.
    QWidget* reveal(std::string_view key);
    // Tab from `from` to `to` (none: no stop) that leaves an item of a
    // strip goes to the item beside it (after it, or before it going back),
    // which has no widgets once the strip has scrolled away: that item is
    // then scrolled into view, and so realised. True when it was; the focus
    // order is then to be collected anew. Nothing happens while realising.
    bool reveal_beside(const QWidget* from, const QWidget* to, bool forward);
    // Appends the realised widgets that take the focus (and the focused
    // one) in the order Tab
    // visits them: as the tree reads (that of `elements()`), parents before
    // children, siblings in order, a layer after its anchor, nested content
    // after its widget. Qt's own chain follows the order widgets were made
    // in, so a control a later view adds would be reached last wherever it
    // lies. False, with nothing appended, while this reconciler or one of
    // its nested ones is realising or tearing down (a widget hidden then
    // hands its focus on, and the tree is not whole).
    [[nodiscard]] bool collect_focus_order(std::vector<QWidget*>& out) const;

    struct Realized;
    struct LazyBoundary;

private:
    friend class detail::ReconcilerContext;
    friend class NestedContent;

    using ChainPtr = std::shared_ptr<const detail::MessageChain>;

    std::unique_ptr<Realized> create(const detail::NodePtr& node, ChainPtr chain, std::string key);
    std::unique_ptr<Realized> create(detail::Resolved resolved);
    void patch(Realized& r, const detail::NodePtr& node, ChainPtr chain, bool scale_changed);
    void patch(Realized& r, detail::Resolved resolved, bool scale_changed);
    void apply(Realized& r, const detail::Node* old, const detail::Node& now, bool scale_changed);
    void children(Realized& r, const detail::Node& now, const ChainPtr& chain, bool scale_changed);
    // Matches `items` with the realised children and makes them the new ones.
    void match_children(Realized& r, std::span<const detail::NodePtr> items, const ChainPtr& chain,
                        bool scale_changed);
    void strip_children(Realized& r, const detail::Node& now, const ChainPtr& chain,
                        bool scale_changed);
    // The strip scrolled or changed size.
    void strip_moved(Realized& r);
    // Scrolls the strip so `item` is in view, and realises what it shows.
    void scroll_to_item(Realized& strip, std::size_t item);
    // Calls strip_moved while the strip lives.
    [[nodiscard]] std::function<void()> strip_follower(Realized& r);
    void place_children(Realized& r);
    void overlay_layer(Realized& r, const detail::Node& now, const ChainPtr& chain,
                       bool scale_changed);
    void watch_hover(Realized& r);
    void destroy(std::unique_ptr<Realized> r);
    void detach(Realized& r);
    void close_layer(Realized& r);
    // Keeps `object`, handed to deferred deletion, until it is gone, so the
    // destructor can delete it first.
    void doom(QObject* object);
    // Nested content for the widget of `widget`, under `host` or, with a
    // spec, in a layer of its own.
    [[nodiscard]] NestedContent nest(const detail::ReconcilerContext& widget,
                                     const std::shared_ptr<detail::Slot>& slot, QWidget* host,
                                     std::function<void(std::any)> on_message,
                                     const LayerSpec* layer);
    // Removes `nested` (see NestedContent::remove).
    void retire(const std::shared_ptr<detail::Nested>& nested);
    void retire_nested_of(const detail::ReconcilerContext* widget);

    QPointer<QWidget> host_;
    ReconcilerEnv env_;
    std::shared_ptr<std::function<void(std::any)>> sink_; // env_.sink, shared by every slot
    std::unique_ptr<FrameClock> own_frames_;
    Scale scale_;
    bool first_ = true;
    std::unique_ptr<Realized> root_;
    std::vector<QPointer<QObject>> doomed_; // removed widgets and closed layers not yet deleted
    std::vector<std::shared_ptr<detail::Nested>> nested_; // the custom widgets' own content
    bool busy_ = false;                                   // realising or tearing down
    ReconcileStats stats_;
};

} // namespace ui
