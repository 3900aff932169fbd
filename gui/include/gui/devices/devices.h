// Devices: the application's record of units. Normal-mode states by
// identity (physical and demo units), recovery-mode states and attach
// records by serial number, the units whose next connect continues an
// upgrade, and what the filter-editor window shows. Owned by the GUI thread.
#pragma once

#include "dsp_device/session/session_event.h"
#include "gui/config/chart_settings.h"
#include "gui/screen/normal_mode/device_state.h"
#include "gui/screen/recovery_mode/recovery_mode_state.h"
#include "gui/unit/device_identity.h"

#include <cstdint>
#include <unordered_map>
#include <unordered_set>

namespace merovane::devices {

// Which filter editor the filter-editor window shows; the byte of the
// messages that choose it.
enum class EditorType : std::uint8_t { EqFilters = 0, Fir = 1, Crossover = 2 };

[[nodiscard]] config::EditorType chart_editor_type(EditorType type);

struct Devices {
    screen::normal_mode::DeviceMap units;
    std::unordered_map<dsp_protocol::SerialNumber, screen::recovery_mode::RecoveryModeState>
        recovery_units;
    std::unordered_map<dsp_protocol::SerialNumber, dsp_device::session::AttachedUnit> attached;
    std::unordered_set<dsp_protocol::SerialNumber> upgrade_reconnects;
    EditorType editor_type = EditorType::EqFilters;
    bool editor_output = false;
    std::uint64_t editor_channel = 0;
    config::ChartSettings chart_settings;
    // The firmware a recovery-mode unit may be reflashed or rebased with.
    screen::recovery_mode::CarriedFirmware carried_firmware =
        screen::recovery_mode::bundled_carried_firmware();

    // The identity of an attached unit: its serial number and the model of
    // its capabilities; none when the serial is not attached.
    [[nodiscard]] std::optional<DeviceIdentity>
    attached_identity(dsp_protocol::SerialNumber serial) const;
};

} // namespace merovane::devices
