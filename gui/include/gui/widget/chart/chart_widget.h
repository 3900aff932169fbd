// The response chart widget that the filter editors embed: axes, curves,
// legend and pointer read-out painted from the shared ChartStore, wheel
// zoom, drag pan and double-click reset, with the chart options control
// realised above the plot as content its reconciler keeps.
//
//   chart::chart_view<Message>(store, chart::chart_options_menu(...),
//                              [](const chart::ChartOptionsEvent& e) { return Message(...); },
//                              Message(ViewChanged{}));
//
// The record shares the store: a store the application replaces stays whole
// for a widget still showing it (one that is leaving the tree and still
// sees the pointer leave), and the next view hands over the new one. The
// options control's ResetView is handled by the chart
// itself; every other event goes through `on_options_event`, and is dropped
// without one.
#pragma once

#include "gui/widget/chart/chart_interaction.h"
#include "gui/widget/chart/chart_layout.h"
#include "gui/widget/chart/chart_options.h"
#include "gui/widget/chart/chart_painter.h"
#include "gui/widget/chart/chart_store.h"
#include "ui/custom_widget.h"
#include "ui/element.h"
#include "ui/nested_content.h"

#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

namespace merovane::chart {

struct ChartWidgetRecord {
    std::shared_ptr<ChartStore> store; // shared with the application's state
    // An element publishing ChartOptionsEvent; none: no control.
    ui::detail::NodePtr options_control;
    ui::Handler<ChartOptionsEvent> on_options_event; // empty: events are dropped
    ui::Handler<> on_view_change;                    // empty: nothing is published
    ChartPadding padding;
    Colour text{1.0F, 1.0F, 1.0F, 1.0F}; // the theme's text on the base background
};

// Must be used on the GUI thread.
class ChartWidget final : public QWidget, public ui::CustomWidget {
public:
    using Record = ChartWidgetRecord;
    explicit ChartWidget(std::shared_ptr<ui::WidgetContext> context);
    ~ChartWidget() override;
    ChartWidget(const ChartWidget&) = delete;
    ChartWidget& operator=(const ChartWidget&) = delete;

    void set_record(const std::any& record) override;
    void set_scale(ui::Scale scale) override;
    [[nodiscard]] std::optional<std::pair<ui::Length, ui::Length>> lengths() const override;
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

    // The layout last computed, in logical pixels.
    [[nodiscard]] const ChartLayout& chart_layout_now() const { return layout_; }
    [[nodiscard]] const ChartPaintCache& paint_cache() const { return cache_; }
    // The widget holding the realised options control.
    [[nodiscard]] QWidget* options_host() const { return control_host_; }
    // The opaque child the chart paints all but its rounded top and bottom
    // edges on, so a repaint within it paints nothing behind the chart.
    [[nodiscard]] QWidget* surface() const { return surface_; }
    // Whether a pop-up of the options control is open.
    [[nodiscard]] bool popup_open() const;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    friend class ChartSurface;
    // Paints the chart on `device`, whose top left lies at `offset` in the
    // widget (device pixels).
    void paint_chart_on(QPaintDevice& device, QPoint offset);
    // Asks for a repaint of `area` (logical pixels): on the surface where it
    // covers it, on the widget elsewhere.
    void repaint_area(const QRectF& area);
    void relayout();
    void on_control_message(std::any message);
    ChartReaction deliver(const ChartEvent& event);
    [[nodiscard]] PlotPoint logical(QPointF widget_point) const;
    [[nodiscard]] PlotPoint plot_origin_in_window() const;
    void request_readout_repaint();
    // Asks for a repaint of what the store's changes made new, and of no
    // more: new curves repaint the plot alone, not the axes and the options
    // control around it.
    void repaint_changes();

    std::shared_ptr<ui::WidgetContext> context_;
    ui::Scale scale_;
    ChartWidgetRecord record_;
    QWidget* surface_ = nullptr; // a child: lives as long as the widget
    QWidget* control_host_ = nullptr;
    ui::NestedContent control_;
    ChartLayout layout_;
    ChartPaintCache cache_;
    QRectF readout_area_; // logical pixels the read-out covered when last painted
};

// The chart element of a view of message type Msg.
template <class Msg>
ui::Element<Msg>
chart_view(std::shared_ptr<ChartStore> store, std::optional<ui::Element<ChartOptionsEvent>> control,
           std::function<Msg(const ChartOptionsEvent&)> on_options_event = {},
           std::optional<Msg> on_view_change = std::nullopt, ChartPadding padding = {}) {
    ChartWidgetRecord r;
    r.store = std::move(store);
    if (control)
        r.options_control = control->node();
    if (on_options_event)
        r.on_options_event = [f = std::move(on_options_event)](const ChartOptionsEvent& e) {
            return std::any(Msg(f(e)));
        };
    if (on_view_change)
        r.on_view_change = [m = std::move(*on_view_change)]() { return std::any(Msg(m)); };
    r.padding = padding;
    return ui::Elements<Msg>::template custom<ChartWidget>(std::move(r))
        .width(ui::Length::fill())
        .height(ui::Length::fill());
}

} // namespace merovane::chart
