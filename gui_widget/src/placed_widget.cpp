#include "gui_widget/placed_widget.h"

#include "ui/overlay_host.h"
#include "ui/services.h"

namespace gui_widget::detail {

PlacedWidgetBase::PlacedWidgetBase(std::shared_ptr<ui::WidgetContext> context, ui::Focus focus)
    : CoreWidgetBase(context, focus), context_(std::move(context)), scale_(context_->scale()) {}

void PlacedWidgetBase::set_scale(ui::Scale scale) {
    scale_ = scale;
    CoreWidgetBase::set_scale(scale);
}

WindowPlace PlacedWidgetBase::window_place() const {
    const double f = scale_.factor();
    QWidget* w = window();
    const QPoint origin = mapTo(w, QPoint(0, 0));
    WindowPlace p{{origin.x() / f, origin.y() / f, width() / f, height() / f},
                  {w->width() / f, w->height() / f},
                  {}};
    if (ui::OverlayHost* host = context_->overlays(); host && host->window() == w)
        for (const QRect& d : host->dialog_boxes())
            p.dialogs.push_back({d.x() / f, d.y() / f, d.width() / f, d.height() / f});
    return p;
}

void PlacedWidgetBase::frame_now() {
    deliver(ui::event::Frame{context_->clock().now()});
}

} // namespace gui_widget::detail
