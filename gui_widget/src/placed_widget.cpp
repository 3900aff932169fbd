#include "gui_widget/placed_widget.h"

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
    return {{origin.x() / f, origin.y() / f, width() / f, height() / f},
            {w->width() / f, w->height() / f}};
}

void PlacedWidgetBase::frame_now() {
    deliver(ui::event::Frame{context_->clock().now()});
}

} // namespace gui_widget::detail
