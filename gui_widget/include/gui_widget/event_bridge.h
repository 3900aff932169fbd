// Turns the runtime's widget events (in the coordinates of the widget or of
// its layer) into the cores' window-coordinate events with the pointer they
// saw, and carries a core's reaction out through the runtime's shell.
#pragma once

#include "gui_widget/placed_widget.h"
#include "gui_widget/widget_core.h"
#include "ui/shell.h"

namespace gui_widget {

class EventBridge {
public:
    // Where the widget and its layer lie now (window coordinates).
    void place(const WindowPlace& place) { place_ = place; }
    void set_layer_origin(Point p) { layer_origin_ = p; }
    [[nodiscard]] const WindowPlace& window_place() const { return place_; }

    // The core event for `event`, or none for events the cores ignore.
    // Updates the pointer the cores see (cursor()).
    [[nodiscard]] std::optional<CoreEvent> translate(const ui::WidgetEvent& event,
                                                     ui::Surface surface);
    // The pointer as of the last translated event: over the layer, over the
    // widget, or none (also for a press elsewhere, which the cores then see
    // as a press over nothing of theirs).
    [[nodiscard]] Cursor cursor() const;

    // Publishes, captures and asks for redraws and frames as `reaction` says.
    static void apply(Reaction&& reaction, ui::Shell& shell);

    // A layer request that puts the layer exactly at `rect` (window
    // coordinates) next to this widget.
    [[nodiscard]] ui::LayerRequest layer_at(const Box& rect,
                                            double index = ui::layer_order::popup) const;

private:
    WindowPlace place_;
    Point layer_origin_;
    std::optional<Point> widget_pointer_;
    std::optional<Point> layer_pointer_;
};

} // namespace gui_widget
