// What the chart's options events do: a range choice applies to the chart at
// once, and every event becomes the complete options record of a message.
#pragma once

#include "gui/widget/chart/chart_options.h"
#include "gui/widget/chart/chart_store.h"

#include <functional>
#include <memory>

namespace merovane::chart {

// Shows `range`'s bounds now (without waiting for the next refresh), marking
// every path stale when the view moves; the three caches are cleared always.
void set_chart_frequency_range(ChartStore& store, FrequencyRange range);

// The record the editor's chart-options message carries for `event`, given
// the record the options control was built with; range choices, resets to
// defaults and view resets also apply their range to the chart.
[[nodiscard]] ChartOptions apply_chart_options_event(ChartStore& store, const ChartOptions& current,
                                                     const ChartOptionsEvent& event);

// The mapping each chart view hands its options control: events become the
// view's own message. The mapping shares `store`, which the application may
// replace while a widget still holds the mapping.
template <class Message, class Make>
[[nodiscard]] std::function<Message(const ChartOptionsEvent&)>
chart_options_event_to_message(std::shared_ptr<ChartStore> store, ChartOptions current, Make make) {
    return [store = std::move(store), current, make](const ChartOptionsEvent& event) {
        return make(apply_chart_options_event(*store, current, event));
    };
}

} // namespace merovane::chart
