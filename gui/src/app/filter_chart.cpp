#include "gui/app/filter_chart.h"

#include "gui/devices/devices.h"
#include "gui/filter_editor/filter_chart_request.h"
#include "gui/screen/normal_mode/profile_slot.h"
#include "gui/widget/chart/serial_fill.h"

namespace merovane::app {

std::optional<chart::ChartRequest> filter_chart_request(const AppState& state) {
    if (!state.filter_editor_window || !state.selected_device)
        return std::nullopt;
    const devices::Devices& d = *state.devices;
    const auto& identity = *state.selected_device;
    if (!identity.is_demo() && d.recovery_units.contains(identity.serial))
        return std::nullopt;
    const auto* unit = screen::normal_mode::device_map_get(d.units, identity);
    if (!unit)
        return std::nullopt;
    const auto slot = unit->profiles.shown_slot;
    const auto* loaded = std::get_if<screen::normal_mode::slot::Loaded>(&unit->profiles.at(slot));
    if (!loaded)
        return std::nullopt;
    filter_editor::FilterChartFacts facts;
    facts.editor = devices::chart_editor_type(d.editor_type);
    facts.output = d.editor_output;
    facts.channel = d.editor_channel;
    facts.unit.kind = identity.is_demo() ? 2 : 0;
    facts.unit.model = static_cast<std::uint8_t>(identity.model);
    facts.unit.serial = identity.is_demo() ? 0 : identity.serial.value;
    facts.slot = slot.value();
    facts.options = d.chart_settings.chart_options(facts.editor);
    facts.show_chain = facts.options.show_chain;
    return filter_editor::filter_chart_request(loaded->editor, facts);
}

void refresh_filter_chart(AppState& state) {
    if (!state.filter_chart || !state.responses.fft_plans)
        return;
    chart::refresh_chart_traces(*state.filter_chart, filter_chart_request(state),
                                *state.responses.fft_plans, chart::paint_side_by_side);
}

} // namespace merovane::app
