#include "gui/app/telemetry_window_view.h"

#include "gui/devices/devices.h"
#include "gui/screen/telemetry/telemetry_view.h"

namespace merovane::app {

namespace nm = screen::normal_mode;
namespace tm = screen::telemetry;

tm::TelemetrySelection telemetry_selection(const AppState& state) {
    tm::TelemetrySelection s;
    if (!state.selected_device)
        return s;
    const auto& id = *state.selected_device;
    if (id.is_demo()) {
        s.kind = tm::TelemetrySelection::Kind::Demo;
        return s;
    }
    s.unit = tm::TelemetryUnit{id.serial, id.model};
    const auto* unit = nm::device_map_get(state.devices->units, id);
    if (unit == nullptr) {
        // Not loaded yet, or in recovery mode: neither has telemetry.
        s.kind = tm::TelemetrySelection::Kind::RecoveryMode;
        return s;
    }
    s.kind = tm::TelemetrySelection::Kind::NormalMode;
    if (unit->telemetry && unit->telemetry->adsp)
        s.latest_adsp = &*unit->telemetry->adsp;
    return s;
}

tm::TelemetryUnitData telemetry_unit_data(const nm::DeviceState& unit) {
    tm::TelemetryUnitData data;
    if (unit.unit.serial)
        data.unit.serial = *unit.unit.serial;
    data.unit.model = unit.unit.capabilities.model;
    if (unit.adsp_status) {
        const auto& health = *unit.adsp_status;
        data.link.last_response_length = static_cast<std::size_t>(health.last_frame_len);
        data.link.frame_status = health.adsp_status;
        data.link.uart = health.rx_stats;
        data.link.consecutive_failures = health.consecutive_failures;
        data.link.successful_polls = health.successful_polls;
    }
    data.record = unit.telemetry_record;
    data.estimates.profile = unit.profiles.shown_slot;
    data.diagnostics = unit.connect_diagnostics;
    return data;
}

void follow_telemetry_unit(AppState& state) {
    if (state.telemetry.open)
        tm::refresh_baseline(state.telemetry, telemetry_selection(state));
}

ui::Element<Message> telemetry_window_view(const AppState& state) {
    const auto selection = telemetry_selection(state);
    std::optional<tm::TelemetryUnitData> data;
    if (tm::shows_telemetry(selection))
        if (const auto* unit = nm::device_map_get(state.devices->units, *state.selected_device))
            data = telemetry_unit_data(*unit);
    ui::ContainerStyle page;
    page.background = ui::Color::rgb8(18, 18, 18);
    return ui::Elements<Message>::container(
               tm::telemetry_view(data ? &*data : nullptr, state.telemetry.baseline,
                                  state.telemetry.page)
                   .map([](std::uint8_t page) -> Message { return TelemetryTab{page}; }))
        .width(ui::Length::fill())
        .height(ui::Length::fill())
        .style(page);
}

} // namespace merovane::app
