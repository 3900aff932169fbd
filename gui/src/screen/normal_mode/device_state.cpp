/*
 * Builds the state held for one connected unit from what was read at connect, and finds such
 * states again by device identity. The builder takes its arguments by value and moves the large
 * ones into the state, so the order of its steps matters.
 */
#include "gui/screen/normal_mode/device_state.h"

#include "gui/screen/normal_mode/update.h"

namespace merovane::screen::normal_mode {

DeviceState new_device_state(UnitInfo unit, ProfileSet profiles,
                             const dsp_protocol::GlobalSettings& settings,
                             std::uint8_t overview_mode,
                             std::optional<NormalModeModal> initial_dialog,
                             std::pair<std::uint8_t, std::uint8_t> input_codes,
                             std::optional<dsp_protocol::ConnectSummary> summary) {
    DeviceState s;
    // This refers into unit, so it may only be used before unit is moved into the state below.
    const auto& caps = unit.capabilities;
    s.settings.volume_mode = settings.volume_mode;
    s.settings.overview_supported = caps.overview_mode;
    s.settings.overview_mode = overview_mode;
    s.settings.display_timeout = settings.display_timeout;
    s.settings.full_scale_voltage = settings.full_scale_voltage;
    s.settings.display_brightness = settings.display_brightness;
    s.settings.firmware = {caps.major, caps.minor};
    s.muted = settings.muted;
    s.volume = settings.volume;
    s.audio_source = settings.audio_source;
    s.active_profile = settings.active_profile;
    s.input_bit_depth = input_codes.first;
    s.input_sample_rate = input_codes.second;
    // Meters exist only for a unit whose telemetry can be polled; for others the field keeps its
    // default.
    if (caps.telemetry_poll)
        s.meters = Meters{};
    // A demo unit carries its own copy of the settings, which has to be written before the move.
    if (unit.is_demo()) {
        unit.demo_settings = settings;
        unit.demo_overview_mode = overview_mode;
    }
    s.unit = std::move(unit);
    s.profiles = std::move(profiles);
    refresh_profile_checks(s);
    s.modal = std::move(initial_dialog);
    s.connect_summary = std::move(summary);
    return s;
}

// The pointer leads into the map itself, so it must not be kept past the removal of that entry. An
// unknown identity gives null.
DeviceState* device_map_get(DeviceMap& units, const devices::DeviceIdentity& id) {
    auto it = units.find(id);
    return it == units.end() ? nullptr : &it->second;
}

const DeviceState* device_map_get(const DeviceMap& units, const devices::DeviceIdentity& id) {
    auto it = units.find(id);
    return it == units.end() ? nullptr : &it->second;
}

// Any state other than Reading counts as done, so a slot that did not end up loaded does not hold
// this back.
bool profiles_read(const DeviceState& state) {
    for (const auto& slot : state.profiles.slots)
        if (std::holds_alternative<slot::Reading>(slot))
            return false;
    return true;
}

} // namespace merovane::screen::normal_mode
