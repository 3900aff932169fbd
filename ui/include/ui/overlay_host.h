// The in-window overlay host: pop-ups, menus, drop-downs, tooltips, dialogs
// and toasts laid over a window's content as child widgets of the window,
// never Qt::Popup windows or nested event loops. Layers get key events
// before the focused widget and close on presses outside them.
#pragma once

#include "ui/layer_order.h"
#include "ui/metrics.h"
#include "ui/node.h"
#include "ui/widget_styles.h"

#include <QPointer>
#include <QRect>
#include <QRegion>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QKeyEvent;

class QScrollArea;

namespace ui {

// The dimming behind a dialog: black at 40 %, its corners rounded by 5
// logical pixels.
inline constexpr Color dialog_backdrop_color{0.0F, 0.0F, 0.0F, 0.4F};
inline constexpr double dialog_backdrop_radius = 5;

struct LayerSpec {
    OverlayPlacement placement = OverlayPlacement::Below;
    // The anchor's rectangle in window coordinates (unused when centred).
    std::function<QRect()> anchor;
    double gap = 0; // logical pixels between anchor and layer (zoomed by the caller)
    // Stacking order (ui/layer_order.h); a centred layer is a dialog whatever
    // it says here.
    double index = layer_order::popup;
    // Along the anchor's edge: Start aligns left (or top) edges, End the
    // right (or bottom) ones.
    Align align = Align::Start;
    // Where the layer takes the pointer, in its own pixels; elsewhere the
    // pointer reaches what lies beneath. Empty: the whole layer.
    QRegion input;
    // Called on Escape and on a press outside the layer (and its anchor).
    std::function<void()> on_dismiss;
    // Sees key presses first; true when it captured the key.
    std::function<bool(QKeyEvent&)> on_key;
    // A dialog's trap: on opening the focus moves into the layer, keys and
    // Tab stay in it while it is the topmost trap, and the focus goes back
    // to where it was when it closes. Dialogs on a backdrop always trap.
    bool trap_focus = false;
    // A dialog's backdrop corner radius in device pixels (zoomed by the
    // caller).
    double backdrop_radius = 0;
    // The look of the bars a dialog taller or wider than its backdrop
    // scrolls with, from `theme` at `scale`; none: the default scroll area's.
    ScrollableStyleFn bars;
    const Theme* theme = nullptr;
    Scale scale;
};

class OverlayLayer;

// Appends the window's focusable widgets in the order Tab visits them;
// false while that order cannot be read (see
// Reconciler::collect_focus_order).
using FocusOrder = std::function<bool(std::vector<QWidget*>&)>;

// Owned by one window; must be used on the GUI thread.
class OverlayHost {
public:
    explicit OverlayHost(QWidget* window);
    ~OverlayHost();
    OverlayHost(const OverlayHost&) = delete;
    OverlayHost& operator=(const OverlayHost&) = delete;

    // Lays `content` over the window until close(); the layer owns it.
    OverlayLayer* open(std::unique_ptr<QWidget> content, LayerSpec spec);
    void update_spec(OverlayLayer* layer, LayerSpec spec);
    // Destroys the layer and its content (later, so a handler running inside
    // it can return).
    void close(OverlayLayer* layer);
    // Places every layer again (the window or an anchor moved), but for
    // those hidden on purpose (a tooltip waiting for the pointer to rest):
    // they are placed when they show.
    void relayout();
    // The order a dialog's trap moves the focus in; without one (or while
    // it cannot be read), Qt's focus chain.
    void set_focus_order(FocusOrder order) {
        focus_order_ = std::make_shared<const FocusOrder>(std::move(order));
    }

    // Offers a key press to the layers, topmost first. Escape dismisses the
    // topmost layer that has a dismiss handler.
    bool deliver_key(QKeyEvent& event);
    // A press at `window_pos`: dismisses the layers it falls outside of,
    // from the top down to the first layer that holds it.
    void deliver_press(QPoint window_pos);

    [[nodiscard]] std::size_t size() const { return layers_.size(); }
    // How many times a layer was placed or moved in the stack since the
    // host was made, for tests: a list of n anchors laid out costs O(n),
    // not a pass over every layer for each anchor.
    [[nodiscard]] std::uint64_t placements() const { return placements_; }
    [[nodiscard]] std::uint64_t stack_moves() const { return stack_moves_; }
    [[nodiscard]] QWidget* window() const { return window_; }
    [[nodiscard]] std::vector<OverlayLayer*> layers() const;
    // Where the dialogs on a backdrop are shown, in window pixels: each
    // dialog's own box (not its backdrop), the part of it in view.
    [[nodiscard]] std::vector<QRect> dialog_boxes() const;

private:
    void place(OverlayLayer& layer);
    void place_geometry(OverlayLayer& layer);
    // Sorts every layer into its stacking place.
    void restack();
    // Adds a layer that is no dialog where it belongs in the sorted stack.
    void stack_new(OverlayLayer& layer);
    // Where a layer stacks: its index, or that of the dialogs for a pop-up
    // opened before the last dialog.
    [[nodiscard]] double rank(const OverlayLayer& layer) const;

    QWidget* window_;
    std::vector<QPointer<OverlayLayer>> layers_;
    std::uint64_t opened_ = 0;
    std::uint64_t last_dialog_ = 0; // when the newest dialog still open opened
    std::uint64_t placements_ = 0;
    std::uint64_t stack_moves_ = 0;
    std::shared_ptr<const FocusOrder> focus_order_;
};

namespace widgets {
class CentredHolder;
class ScrollArea;
} // namespace widgets

// One layer: a transparent child of the window holding its content. A
// dialog's layer holds it in a scroll area, so a dialog taller or wider than
// its backdrop can still be read and used to its end.
class OverlayLayer final : public QWidget {
public:
    OverlayLayer(QWidget* window, LayerSpec spec);
    ~OverlayLayer() override;
    OverlayLayer(const OverlayLayer&) = delete;
    OverlayLayer& operator=(const OverlayLayer&) = delete;
    [[nodiscard]] const LayerSpec& spec() const { return spec_; }
    void set_spec(LayerSpec spec);
    void set_content(std::unique_ptr<QWidget> content);
    [[nodiscard]] QWidget* content() const { return content_; }
    [[nodiscard]] bool traps_focus() const {
        return spec_.trap_focus || on_backdrop(spec_.placement);
    }
    // The margin the content keeps around its box for a shadow (device
    // pixels on every side; 0 without one), and the box in the window.
    [[nodiscard]] int shadow_margin() const;
    [[nodiscard]] QRect visible_geometry() const;
    // Where the focus was when the layer opened.
    QPointer<QWidget> focus_before;
    // When it opened, counted per window: layers of one rank stack in this order.
    std::uint64_t opened = 0;
    // The host's focus order (gone with the host).
    std::weak_ptr<const FocusOrder> focus_order;
    // The widgets inside the layer that take the focus (and the focused
    // one), in Tab's order; and those Tab may stop at now.
    [[nodiscard]] std::vector<QWidget*> focus_order_inside();
    [[nodiscard]] std::vector<QWidget*> tab_stops();

    // Takes the pointer where spec().input says, once the layer is placed:
    // the whole layer, or a part of it while the rest lets the pointer
    // through and is still painted whole.
    void sync_input();
    // Raises the layer, or stacks it under `above`, with what takes its
    // pointer.
    void raise_layer();
    void stack_layer_under(QWidget* above);
    void setVisible(bool visible) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    // A trap keeps Tab's focus movement inside the layer.
    bool focusNextPrevChild(bool next) override;

private:
    LayerSpec spec_;
    QWidget* content_ = nullptr;
    widgets::ScrollArea* scroll_ = nullptr;
    widgets::CentredHolder* holder_ = nullptr;
    // A sibling over the layer taking the pointer on the part spec().input
    // names (see input_patch.h); none while the whole layer takes it.
    QPointer<QWidget> input_patch_;
};

} // namespace ui
