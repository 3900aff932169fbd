/*
 * Feeds the telemetry window from the application state. telemetry_selection classifies the
 * selected device, and telemetry_unit_data gathers a loaded unit's readings into the form the view
 * takes; telemetry_window_view combines the two and builds the page. begin_telemetry_window opens
 * the window on the current selection, and follow_telemetry_unit later refreshes the baseline
 * against the selection, but only while the window is open.
 */
#include "gui/app/telemetry_window_view.h"

#include "gui/app/demo_units.h"
#include "gui/devices/devices.h"
#include "gui/screen/telemetry/telemetry_view.h"

namespace merovane::app {

namespace nm = screen::normal_mode;
namespace tm = screen::telemetry;

namespace {

tm::LoadEstimate cost_estimate(const nm::LoadEstimate& estimate) {
    if (const auto* report = std::get_if<sharc_cycles::LoadReport>(&estimate)) {
        // Without a sampling rate there is no block budget to measure against.
        if (report->sample_rate == 0)
            return tm::CostUnavailable::NoBlockBudget;
        return *report;
    }
    switch (std::get<nm::NoEstimate>(estimate)) {
    case nm::NoEstimate::NotConvertible:
        return tm::CostUnavailable::DraftExceedsProfileLimit;
    case nm::NoEstimate::NoDeviceProfile:
        return tm::CostUnavailable::NoDevice;
    case nm::NoEstimate::NotLoaded:
        return tm::CostUnavailable::StillBeingRead;
    }
    // A value that matches no case is shown like NotLoaded.
    return tm::CostUnavailable::StillBeingRead;
}

tm::SignalGeneratorState generator_state(const dsp_device::capability::SiggenState& reported) {
    tm::SignalGeneratorState g;
    g.armed = reported.armed;
    g.enabled = reported.enabled;
    g.host_streaming = reported.host_streaming;
    g.rate = reported.rate;
    g.frequency_mode = reported.frequency_mode;
    g.fft_length = reported.fft_length;
    g.channels = reported.channels;
    g.waveform = reported.waveform;
    // Two fields change name on the way: the reported level becomes the amplitude, and the
    // reported frequency becomes actual_frequency.
    g.amplitude = reported.level;
    g.actual_rate = reported.actual_rate;
    g.actual_frequency = reported.frequency;
    return g;
}

// The unit's last generator reply; while its dialog is open, the dialog's
// copy of the reply is the fresher one.
std::optional<tm::SignalGeneratorState> signal_generator_state(const nm::DeviceState& unit) {
    // A dialog that is open but has no reply yet does not hide the unit's own: the lookup falls
    // through to the check below.
    if (unit.modal)
        if (const auto* dialog = std::get_if<nm::dialog::SignalGenerator>(&*unit.modal);
            dialog && dialog->reported)
            return generator_state(*dialog->reported);
    if (unit.signal_generator)
        return generator_state(*unit.signal_generator);
    return std::nullopt;
}

} // namespace

void begin_telemetry_window(AppState& state) {
    if (state.selected_device)
        select_device(state, *state.selected_device);
    // The selection is computed after select_device, so it includes whatever that call changed in
    // the state.
    tm::open_telemetry_window(state.telemetry, telemetry_selection(state));
}

tm::TelemetrySelection telemetry_selection(const AppState& state) {
    tm::TelemetrySelection s;
    // With nothing selected, the selection goes back as constructed, without a unit.
    if (!state.selected_device)
        return s;
    const auto& id = *state.selected_device;
    if (id.is_demo()) {
        // Returns before s.unit is filled, so a demo selection carries no serial number or model.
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
    // latest_adsp points into the unit's stored telemetry and is not a copy, so the selection must
    // be used before that telemetry is replaced or the unit leaves the map. It is not assigned
    // when no reading has arrived.
    if (unit->telemetry && unit->telemetry->adsp)
        s.latest_adsp = &*unit->telemetry->adsp;
    return s;
}

tm::TelemetryUnitData telemetry_unit_data(const nm::DeviceState& unit) {
    tm::TelemetryUnitData data;
    if (unit.unit.serial)
        data.unit.serial = *unit.unit.serial;
    data.unit.model = unit.unit.capabilities.model;
    // Until a status exists, the link data keeps its defaults.
    if (unit.adsp_status) {
        const auto& health = *unit.adsp_status;
        data.link.last_response_length = static_cast<std::size_t>(health.last_frame_len);
        data.link.frame_status = health.adsp_status;
        data.link.uart = health.rx_stats;
        data.link.consecutive_failures = health.consecutive_failures;
        data.link.successful_polls = health.successful_polls;
    }
    data.record = unit.telemetry_record;
    data.estimates.profile = unit.load_estimates.slot;
    data.estimates.draft = cost_estimate(unit.load_estimates.edited);
    data.estimates.on_device = cost_estimate(unit.load_estimates.on_device);
    // May come from the open generator dialog instead of the unit's last stored reply.
    data.signal_generator = signal_generator_state(unit);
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
    // The selected device is dereferenced without a check of its own, so this relies on
    // shows_telemetry turning down an empty selection. Should the unit be missing from the map,
    // data stays empty too.
    if (tm::shows_telemetry(selection))
        if (const auto* unit = nm::device_map_get(state.devices->units, *state.selected_device))
            data = telemetry_unit_data(*unit);
    ui::ContainerStyle page;
    // The same grey as main_background_style, written out separately, so changing one does not
    // change the other.
    page.background = ui::Color::rgb8(18, 18, 18);
    // The window's width in the view's pixels.
    const auto& w = state.config.window;
    // telemetry_form picks the layout from this width, so the stored size is first converted with
    // the window's scale factor.
    const double width = ui::Scale(w.scale_factor)
                             .view(ui::ScreenSize{w.telemetry_size.first, w.telemetry_size.second})
                             .width;
    // The view gets a null pointer when there is no unit data. Otherwise the pointer refers to the
    // local data, which lasts only until this function returns. The map call turns the page number
    // the view emits into a TelemetryTab message.
    return ui::Elements<Message>::container(
               tm::telemetry_view(data ? &*data : nullptr, state.telemetry.baseline,
                                  state.telemetry.page, tm::telemetry_form(width))
                   .map([](std::uint8_t page) -> Message { return TelemetryTab{page}; }))
        .width(ui::Length::fill())
        .height(ui::Length::fill())
        .style(page);
}

} // namespace merovane::app
