// The filter-editor window's chart brought in line with the application
// after every update: the open editor of the selected unit's shown slot.
// The request the chart is given is kept in the state and built again only
// when what it is built from has changed.
#pragma once

#include "gui/app/state.h"
#include "gui/config/chart_settings.h"
#include "gui/devices/devices.h"
#include "gui/filter_editor/eq_cards_shown.h"
#include "gui/filter_editor/eq_row_chain.h"
#include "gui/unit/device_identity.h"
#include "gui/vocabulary/message.h"
#include "gui/widget/chart/chart_model.h"

#include <cstdint>
#include <optional>

namespace merovane::app {

// What the chart's request is built from. The units' profiles stand in as
// the state's units revision: an editor is too large to compare on every
// update, and any message that may change one bumps the revision.
struct FilterChartSource {
    bool window_open = false;
    std::optional<devices::DeviceIdentity> unit;
    bool in_recovery = false;
    devices::EditorType editor = devices::EditorType::EqFilters;
    bool output = false;
    std::uint64_t channel = 0;
    config::ChartSettings chart_settings;
    std::uint64_t units_revision = 0;
    friend bool operator==(const FilterChartSource&, const FilterChartSource&) = default;
};

// The request the chart was last given, and what it was built from (none
// before the first build).
struct KeptChartRequest {
    std::optional<FilterChartSource> source;
    std::optional<chart::ChartRequest> request;
    // The EQ stages of the last build, which the next one takes for the
    // bands it finds unchanged.
    filter_editor::EqStageMemo stages;
    // What the cards of the EQ editor the window shows show, brought in line
    // after every update; none when it shows no EQ editor.
    std::optional<filter_editor::EqCardsShown> eq_cards;
    // How many times the request was built: each build walks the whole
    // shown editor.
    std::uint64_t builds = 0;
};

// What the chart should show now; none while the window is closed, no unit
// is selected, the shown slot is not loaded or the channel is missing.
[[nodiscard]] std::optional<chart::ChartRequest> filter_chart_request(const AppState& state);

// False for the messages that never reach a unit's state and for a unit's
// live readings (telemetry, the DSP's status, telemetry's presence), which
// leave the units revision as it is; every other message may change a
// profile.
[[nodiscard]] bool may_change_units(const Message& message);

// Builds the kept request again when its source has changed, then
// refreshes `state.filter_chart` from it; until the FFT plans are ready the
// chart evaluates nothing and only follows its widget (size, view).
void refresh_filter_chart(AppState& state);

} // namespace merovane::app
