// The response chart widget that the filter editors embed: axes, curves,
// legend and pointer read-out painted from the shared ChartStore, wheel
// zoom, drag pan and double-click reset, with the chart options control
// realised above the plot as the widget's nested content.
//
//   chart::chart_view<Message>(store, chart::chart_options_menu(...),
//                              [](const chart::ChartOptionsEvent& e) { return Message(...); },
//                              Message(ViewChanged{}));
//
// The record shares the store: a store the application replaces stays whole
// for a widget still showing it (one that is leaving the tree and still
// sees the pointer leave), and the next view hands over the new one. The
// options control's ResetView is handled by the chart itself; every other
// event goes through `on_options_event`, and is dropped without one.
//
// The chart is a core on the runtime's widget adaptor: it lays itself out
// when its record, size or zoom changes, and after an event; it paints from
// what is laid out, and reports as damage what its next paint draws
// otherwise than its last. It writes only the store's pointer state: the
// plot size it laid out, the view the wheel, a drag or a reset chose and
// the curve under the pointer are requests, which the application's trace
// refresh applies to the state after the update `on_view_change` brings.
#pragma once

#include "gui/widget/chart/chart_interaction.h"
#include "gui/widget/chart/chart_layout.h"
#include "gui/widget/chart/chart_options.h"
#include "gui/widget/chart/chart_painter.h"
#include "gui/widget/chart/chart_store.h"
#include "ui/core_widget.h"
#include "ui/custom_widget.h"
#include "ui/element.h"

#include <functional>
#include <memory>
#include <optional>

namespace merovane::chart {

struct ChartWidgetRecord {
    std::shared_ptr<ChartStore> store; // shared with the application's state
    // An element publishing ChartOptionsEvent; none: no control.
    ui::detail::NodePtr options_control;
    ui::Handler<ChartOptionsEvent> on_options_event; // empty: events are dropped
    // After every request (a plot size, a view, an emphasis); empty: nothing
    // is published and the requests wait for whoever applies them.
    ui::Handler<> on_view_change;
    ChartPadding padding;
    Colour text{1.0F, 1.0F, 1.0F, 1.0F}; // the theme's text on the base background
};

// The chart's tree state: its layout and its finished drawings.
class ChartCore {
public:
    using Record = ChartWidgetRecord;

    void update(const ui::WidgetEvent& event, const Record& record, ui::Shell& shell);
    void draw(QPainter& painter, const Record& record, const ui::DrawState& state);
    [[nodiscard]] ui::SizeHint size_hint(const Record& record,
                                         const ui::MeasureContext& measure) const;
    [[nodiscard]] ui::detail::NodePtr nested(const Record& record) const {
        return record.options_control;
    }
    void nested_message(std::any message, const Record& record, ui::Shell& shell);
    ui::Arranged arrange(const Record& record, const ui::Arrangement& arrangement);

    // The layout last computed, in logical pixels.
    [[nodiscard]] const ChartLayout& chart_layout_now() const { return layout_; }
    [[nodiscard]] const ChartPaintCache& paint_cache() const { return cache_; }

private:
    // Lays out for the arrangement last given, reporting the plot size in
    // the store's pointer state; then what the next paint draws anew.
    [[nodiscard]] ui::Damage lay_out(const Record& record);
    void handle(const ChartEvent& event, const Record& record, ui::Shell& shell);
    void report(const ui::Damage& damage, ui::Shell& shell) const;

    ui::Arrangement arrangement_;
    ChartLayout layout_;
    ChartPaintCache cache_;
    bool size_reported_ = false; // a new plot size not yet published
};

// The realised chart, as tests and tools find it among a window's widgets.
using ChartWidget = ui::CoreWidget<ChartCore>;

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
    return ui::widget<ChartCore, Msg>(std::move(r))
        .width(ui::Length::fill())
        .height(ui::Length::fill());
}

} // namespace merovane::chart
