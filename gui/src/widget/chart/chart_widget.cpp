#include "gui/widget/chart/chart_widget.h"

#include "gui/widget/chart/readout_layer.h"
#include "gui_widget/overlay_button_widget.h"
#include "ui/qt_pixels.h"
#include "ui/services.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QWheelEvent>
#include <cmath>

namespace merovane::chart {

namespace {

// Qt reports a wheel notch as 120 eighths of a degree.
constexpr double angle_units_per_line = 120.0;

// The surface is opaque: a repaint of the chart alone leaves it as it was.
void repaint_whole(ChartWidget& chart) {
    chart.update();
    chart.surface()->update();
}

} // namespace

// The chart is opaque but for its rounded corners, which show what lies
// behind it; Qt repaints everything behind a widget that is not opaque.
// This child covers the chart between its rounded top and bottom edges,
// paints it there and is opaque, so a repaint of the plot or the read-out
// paints nothing behind the chart. It takes no pointer: the chart does.
class ChartSurface final : public QWidget {
public:
    explicit ChartSurface(ChartWidget* chart) : QWidget(chart), chart_(chart) {
        setAttribute(Qt::WA_OpaquePaintEvent);
        setAttribute(Qt::WA_NoSystemBackground);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override { chart_->paint_chart_on(*this, pos()); }

private:
    ChartWidget* chart_; // the parent, which outlives its children
};

ChartWidget::ChartWidget(std::shared_ptr<ui::WidgetContext> context)
    : context_(std::move(context)), scale_(context_->scale()) {
    surface_ = new ChartSurface(this);
    surface_->setGeometry(QRect());
    control_host_ = new QWidget(this); // above the surface
    control_host_->installEventFilter(this);
    // The control's events are the chart's to handle or map.
    QPointer<ChartWidget> self(this);
    control_ = context_->nest(control_host_, [self](std::any m) {
        if (self)
            self->on_control_message(std::move(m));
    });
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

ChartWidget::~ChartWidget() = default;

void ChartWidget::set_record(const std::any& any) {
    record_ = std::any_cast<const ChartWidgetRecord&>(any);
    if (record_.options_control)
        control_.reconcile(record_.options_control, scale_);
    control_host_->setVisible(record_.options_control != nullptr);
    relayout();
    repaint_changes();
}

void ChartWidget::set_scale(ui::Scale scale) {
    scale_ = scale;
    if (record_.options_control)
        control_.reconcile(record_.options_control, scale_);
    relayout();
    repaint_changes();
}

void ChartWidget::repaint_changes() {
    if (!record_.store) {
        repaint_whole(*this);
        return;
    }
    switch (chart_damage(*record_.store, cache_, layout_, plot_origin_in_window(), record_.text,
                         scale_)) {
    case ChartDamage::None:
        return;
    case ChartDamage::Readout:
        request_readout_repaint();
        return;
    case ChartDamage::Traces: {
        const LayoutRect& a = layout_.plot_area;
        QRectF area(a.x, a.y, a.width, a.height);
        area = area.united(readout_area_);
        {
            auto state = record_.store->state.borrow();
            area = area.united(canvas_bounds(readout_layer(*state, layout_, record_.text)));
        }
        repaint_area(area);
        return;
    }
    case ChartDamage::Everything:
        repaint_whole(*this);
        return;
    }
}

std::optional<std::pair<ui::Length, ui::Length>> ChartWidget::lengths() const {
    return std::pair{ui::Length::fill(), ui::Length::fill()};
}

QSize ChartWidget::sizeHint() const {
    return minimumSizeHint();
}

QSize ChartWidget::minimumSizeHint() const {
    // The plot keeps 100 px of height below the control however little room
    // there is; the width may shrink to the margins.
    const QSize control = record_.options_control ? control_host_->sizeHint() : QSize();
    const double ch = scale_.view(std::max(0, control.height()));
    const ChartLayout smallest =
        chart::chart_layout(0.0F, 0.0F, record_.padding, false, 0.0F, static_cast<float>(ch));
    return {scale_.px(smallest.width), scale_.px(smallest.height)};
}

bool ChartWidget::popup_open() const {
    // The widgets carry no meta-object of their own: findChildren cannot
    // tell them apart.
    for (const QWidget* w : control_host_->findChildren<QWidget*>())
        if (const auto* button = dynamic_cast<const gui_widget::OverlayButtonWidget*>(w);
            button && button->popup_widget() != nullptr)
            return true;
    return false;
}

PlotPoint ChartWidget::logical(QPointF p) const {
    const ui::Point v = ui::view_point(scale_, p);
    return {static_cast<float>(v.x), static_cast<float>(v.y)};
}

PlotPoint ChartWidget::plot_origin_in_window() const {
    const ui::Point at = ui::view_point(scale_, mapTo(window(), QPoint(0, 0)));
    return {static_cast<float>(at.x) + layout_.plot_area.x,
            static_cast<float>(at.y) + layout_.plot_area.y};
}

void ChartWidget::relayout() {
    if (!record_.store) {
        surface_->setGeometry(QRect()); // nothing to paint it with
        return;
    }
    const float max_w = static_cast<float>(scale_.view(width()));
    const float max_h = static_cast<float>(scale_.view(height()));
    bool show_phase = false;
    {
        auto state = record_.store->state.borrow();
        show_phase = state->show_phase;
    }
    float cw = 0.0F;
    float ch = 0.0F;
    if (record_.options_control) {
        const QSize hint = control_host_->sizeHint();
        cw = std::min(static_cast<float>(scale_.view(hint.width())),
                      options_control_max_width(max_w, record_.padding, show_phase));
        ch = static_cast<float>(scale_.view(hint.height()));
    }
    layout_ = chart::chart_layout(max_w, max_h, record_.padding, show_phase, cw, ch);
    {
        auto state = record_.store->state.borrow_mut();
        apply_plot_size(*state, layout_.plot_area.width, layout_.plot_area.height);
    }
    const LayoutRect& c = layout_.options_control;
    control_host_->setGeometry(scale_.px(c.x), scale_.px(c.y), scale_.px(c.width),
                               scale_.px(c.height));
    // The device pixels the chart's background covers whole: its full
    // width, less the rows its rounded corners reach into.
    const int top = static_cast<int>(std::ceil(scale_.fpx(chart_corner_radius)));
    const int right = static_cast<int>(std::floor(scale_.fpx(layout_.width)));
    const int bottom =
        static_cast<int>(std::floor(scale_.fpx(layout_.height - chart_corner_radius)));
    surface_->setGeometry(0, top, std::max(0, right), std::max(0, bottom - top));
}

void ChartWidget::on_control_message(std::any message) {
    const auto* event = std::any_cast<ChartOptionsEvent>(&message);
    if (!event || !record_.store)
        return;
    if (event->kind == ChartOptionsEventKind::ResetView) {
        if (reset_chart_view(*record_.store)) {
            repaint_whole(*this);
            if (record_.on_view_change)
                context_->publish(record_.on_view_change());
        }
        return;
    }
    if (record_.on_options_event)
        context_->publish(record_.on_options_event(*event));
}

void ChartWidget::request_readout_repaint() {
    // Only the read-out's old and new areas are painted again; the cached
    // axes and traces are copied back under them.
    QRectF area = readout_area_;
    {
        auto state = record_.store->state.borrow();
        area = area.united(canvas_bounds(readout_layer(*state, layout_, record_.text)));
    }
    repaint_area(area);
}

void ChartWidget::repaint_area(const QRectF& area) {
    const QRegion region(
        ui::screen_rect(scale_, ui::Rect{area.x(), area.y(), area.width(), area.height()})
            .toAlignedRect()
            .adjusted(-1, -1, 1, 1));
    const QRect covered = surface_->geometry();
    if (const QRegion on_surface = region.intersected(covered); !on_surface.isEmpty())
        surface_->update(on_surface.translated(-covered.topLeft()));
    if (const QRegion around = region.subtracted(covered); !around.isEmpty())
        update(around);
}

ChartReaction ChartWidget::deliver(const ChartEvent& event) {
    if (!record_.store)
        return {};
    std::uint64_t traces_before = 0;
    std::uint64_t axes_before = 0;
    {
        traces_before = record_.store->trace_cache.borrow()->revision();
        axes_before = record_.store->axes_cache.borrow()->revision();
    }
    const ChartReaction reaction = chart_update(*record_.store, layout_, event, popup_open());
    if (reaction.redraw) {
        const bool whole = record_.store->trace_cache.borrow()->revision() != traces_before ||
                           record_.store->axes_cache.borrow()->revision() != axes_before;
        if (whole)
            repaint_whole(*this);
        else
            request_readout_repaint();
    }
    {
        auto state = record_.store->state.borrow();
        if (state->interaction == ChartInteraction::Dragging)
            setCursor(Qt::ClosedHandCursor);
        else
            unsetCursor();
    }
    if (reaction.view_changed && record_.on_view_change)
        context_->publish(record_.on_view_change());
    return reaction;
}

bool ChartWidget::event(QEvent* e) {
    // A window being torn down deactivates after its reconciler has let the
    // widget go (the context then offers no overlay host); the store may be
    // gone by then.
    if (e->type() == QEvent::WindowDeactivate && context_->overlays() != nullptr)
        (void)deliver({ChartEventKind::WindowUnfocused, std::nullopt, 0.0, true, {}});
    return QWidget::event(e);
}

bool ChartWidget::eventFilter(QObject* watched, QEvent* e) {
    // The pointer over the options control is off the plot: the read-out
    // goes, and a drag in progress keeps following it.
    if (watched == control_host_ && e->type() == QEvent::MouseMove) {
        const auto* me = static_cast<QMouseEvent*>(e);
        (void)deliver({ChartEventKind::PointerMoved, logical(mapFromGlobal(me->globalPosition())),
                       0.0, true, context_->clock().now()});
    }
    return false;
}

void ChartWidget::paintEvent(QPaintEvent*) {
    paint_chart_on(*this, QPoint(0, 0));
}

void ChartWidget::paint_chart_on(QPaintDevice& device, QPoint offset) {
    if (!record_.store)
        return;
    // The size is checked before every paint: the store may be new, or its
    // phase switch may have moved the plot's right edge.
    relayout();
    QPainter p(&device);
    p.translate(-offset);
    ui::zoom_painter(p, scale_);
    paint_chart(p, *record_.store, cache_, layout_, plot_origin_in_window(), record_.text, scale_);
    readout_area_ = canvas_bounds(cache_.readout);
}

void ChartWidget::resizeEvent(QResizeEvent*) {
    relayout();
}

void ChartWidget::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) {
        e->ignore();
        return;
    }
    const ChartReaction r = deliver(
        {ChartEventKind::LeftPressed, logical(e->position()), 0.0, true, context_->clock().now()});
    e->setAccepted(r.captured);
}

// Qt turns the second press of a quick pair into a double-click event; the
// chart times its own double clicks, so it is a press like any other.
void ChartWidget::mouseDoubleClickEvent(QMouseEvent* e) {
    mousePressEvent(e);
}

void ChartWidget::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) {
        e->ignore();
        return;
    }
    const ChartReaction r = deliver(
        {ChartEventKind::LeftReleased, logical(e->position()), 0.0, true, context_->clock().now()});
    e->setAccepted(r.captured);
}

void ChartWidget::mouseMoveEvent(QMouseEvent* e) {
    (void)deliver(
        {ChartEventKind::PointerMoved, logical(e->position()), 0.0, true, context_->clock().now()});
    e->ignore();
}

void ChartWidget::wheelEvent(QWheelEvent* e) {
    ChartEvent event{ChartEventKind::Wheel, logical(e->position()), 0.0, true,
                     context_->clock().now()};
    if (!e->pixelDelta().isNull()) {
        event.wheel_in_lines = false;
        event.wheel_dy = scale_.view(e->pixelDelta().y());
    } else {
        event.wheel_dy = e->angleDelta().y() / angle_units_per_line;
    }
    const ChartReaction r = deliver(event);
    // An ignored wheel goes on to the enclosing scroll area.
    e->setAccepted(r.captured);
}

void ChartWidget::leaveEvent(QEvent*) {
    (void)deliver({ChartEventKind::PointerMoved, std::nullopt, 0.0, true, context_->clock().now()});
}

} // namespace merovane::chart
