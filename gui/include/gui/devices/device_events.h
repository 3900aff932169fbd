// The application's bookkeeping of units from the session's per-unit
// events: attach records, the normal-mode and recovery-mode maps, the units
// whose next connect continues an upgrade, the actions each event leads to
// and the message it hands to a unit's screen.
#pragma once

#include "dsp_device/session/session_event.h"
#include "gui/devices/device_message.h"
#include "gui/devices/devices.h"
#include "gui/vocabulary/app_action.h"
#include "gui/vocabulary/message.h"

#include <optional>

namespace merovane::devices {

// What one unit's event leads to: the application's action and task, and
// the message it hands to one unit's screen in the same pass.
struct DeviceEventResult {
    app::HandlerResult result;
    std::optional<app::ForDevice> for_unit;
};

// Handles one per-unit event (consumed).
[[nodiscard]] DeviceEventResult handle_device_event(Devices& devices,
                                                    dsp_protocol::SerialNumber serial,
                                                    dsp_device::session::DeviceEvent event);

} // namespace merovane::devices
