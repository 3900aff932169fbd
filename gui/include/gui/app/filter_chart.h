// The filter-editor window's chart brought in line with the application
// after every update: the open editor of the selected unit's shown slot.
#pragma once

#include "gui/app/state.h"
#include "gui/widget/chart/chart_model.h"

#include <optional>

namespace merovane::app {

// What the chart should show now; none while the window is closed, no unit
// is selected, the shown slot is not loaded or the channel is missing.
[[nodiscard]] std::optional<chart::ChartRequest> filter_chart_request(const AppState& state);

// Refreshes `state.filter_chart`; nothing before the FFT plans are ready.
void refresh_filter_chart(AppState& state);

} // namespace merovane::app
