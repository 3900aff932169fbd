// The response chart of a filter-editor pane: the chart over the shared
// store with its options menu, its events turned into the pane's chart
// options message and its view changes into the pane's own message.
#pragma once

#include "gui/widget/chart/chart_options_events.h"
#include "gui/widget/chart/chart_widget.h"
#include "gui/widget/chart/options/chart_options_menu.h"
#include "ui/element.h"

#include <functional>
#include <memory>

namespace merovane::chart {

// `make_options` builds the pane's message carrying a whole options record.
template <class Msg>
ui::Element<Msg> editor_chart(const std::shared_ptr<ChartStore>& store, const ChartOptions& options,
                              EditorType editor, std::function<Msg(ChartOptions)> make_options,
                              Msg view_changed) {
    bool rate_flag = false;
    Bounds view;
    {
        auto state = store->state.borrow();
        rate_flag = state->rate_flag();
        view = state->frequency_bounds;
    }
    auto menu = chart_options_menu(options, editor, rate_flag, view.lo, view.hi);
    auto to_message = chart_options_event_to_message<Msg>(store, options, make_options);
    return chart_view<Msg>(store, menu, to_message, std::move(view_changed), ChartPadding{});
}

} // namespace merovane::chart
