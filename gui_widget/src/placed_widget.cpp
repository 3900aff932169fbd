/*
 * Works out a widget's place in its window, with the window's size and any dialog boxes, in view
 * units. An update stores a fresh place and the layer is handed that stored one, so both work from
 * the same geometry. If the widget has moved since, the layer's request queues one frame to catch
 * up, followed by a redraw of the layer.
 */
#include "gui_widget/placed_widget.h"

#include "ui/overlay_host.h"
#include "ui/qt_pixels.h"
#include "ui/services.h"

namespace gui_widget::detail {

// The base copies the pointer before it is moved from, and scale_ reads context_, so context_ has
// to be declared ahead of it.
PlacedWidgetBase::PlacedWidgetBase(std::shared_ptr<ui::WidgetContext> context, ui::Focus focus)
    : CoreWidgetBase(context, focus), context_(std::move(context)), scale_(context_->scale()) {}

void PlacedWidgetBase::set_scale(ui::Scale scale) {
    scale_ = scale;
    CoreWidgetBase::set_scale(scale);
}

WindowPlace PlacedWidgetBase::window_place() const {
    QWidget* w = window();
    const auto box = [this](QRectF screen) {
        const ui::Rect r = ui::view_rect(scale_, screen);
        return Box{r.x, r.y, r.width, r.height};
    };
    const Box window_box = box(QRectF(w->rect()));
    WindowPlace p{box(QRectF(mapTo(w, QPoint(0, 0)), size())), {window_box.w, window_box.h}, {}};
    if (ui::OverlayHost* host = context_->overlays(); host && host->window() == w)
        for (const QRect& d : host->dialog_boxes())
            p.dialogs.push_back(box(QRectF(d)));
    return p;
}

void PlacedWidgetBase::frame_now() {
    deliver(ui::event::Frame{context_->clock().now()});
}

const WindowPlace& PlacedWidgetBase::place_for_update() {
    updated_place_ = window_place();
    return *updated_place_;
}

const WindowPlace& PlacedWidgetBase::place_for_layer() {
    if (!updated_place_)
        return place_for_update();
    if (!follow_queued_ && window_place() != *updated_place_) {
        follow_queued_ = true;
        // Queued with the widget as context: dropped if it goes first.
        QMetaObject::invokeMethod(
            this, [this] { follow_place(); }, Qt::QueuedConnection);
    }
    return *updated_place_;
}

void PlacedWidgetBase::follow_place() {
    // Cleared first, so that a move noticed during the frame can queue another follow.
    follow_queued_ = false;
    frame_now();
    if (QWidget* layer = layer_widget())
        context_->redraw(*layer);
}

} // namespace gui_widget::detail
