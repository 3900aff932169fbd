/*
 * Copies a device's facts into the form that attach events carry, and maps each event to one flat
 * number and its name.
 */
#include "dsp_device/session/session_event.h"

#include <array>

namespace dsp_device::session {

// The supervisor calls this before it moves the device into its task.
AttachedUnit attached_unit(const device::Device& device) {
    return AttachedUnit{
        .capabilities = device.capabilities,
        .factory_fingerprint = device.factory_fingerprint,
        .factory_release = device.factory_release,
        .upgrade_status = device.upgrade_status,
        .self_reset = device.self_reset,
        .firmware = device.firmware,
        .model = device.model,
        .requires_restart = device.requires_restart,
        .mode_byte = device.mode_byte,
    };
}

// Unit events come first, numbered by their own index; the others follow. The 1 taken off is the
// place of the unit alternative itself, so with 15 unit events index 1 gives 15 + 1 - 1 = 15.
std::size_t event_number(const SessionEvent& event) {
    if (const auto* unit = event.unit())
        return unit->event.index();
    return std::variant_size_v<DeviceEvent> + event.value.index() - 1;
}

std::string_view event_name(const SessionEvent& event) {
    // The order must follow event_number, as the lookup is not range-checked.
    static constexpr std::array<std::string_view, 18> names{
        "Attached",           "Reattached",        "Detached",          "Loaded",
        "ProfileRead",        "ProfileReadFailed", "LoadFailed",        "Telemetry",
        "AdspStatus",         "SettingsChanged",   "TelemetryPresence", "UpgradeSettled",
        "UpgradeProgress",    "CommandCompleted",  "CommandRejected",   "SessionReady",
        "HotplugUnavailable", "OpenFailed"};
    return names[event_number(event)];
}

} // namespace dsp_device::session
