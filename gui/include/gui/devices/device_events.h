// The application's bookkeeping of units from the session's per-unit
// events: attach records, the normal-mode and recovery-mode maps, the units
// whose next connect continues an upgrade, and the messages and actions
// each event leads to. Messages for a unit's screen always travel as tasks.
#pragma once

#include "dsp_device/session/session_event.h"
#include "gui/devices/device_message.h"
#include "gui/devices/devices.h"
#include "gui/vocabulary/app_action.h"

namespace merovane::devices {

// A task that yields the ForDevice message for `identity` (or for none,
// for the kinds that carry their own address).
[[nodiscard]] app::Task for_device(DeviceMessage message,
                                   std::optional<DeviceIdentity> identity = std::nullopt);

// Handles one per-unit event (consumed).
[[nodiscard]] app::HandlerResult handle_device_event(Devices& devices,
                                                     dsp_protocol::SerialNumber serial,
                                                     dsp_device::session::DeviceEvent event);

// Forwards a normal-mode message to an attached unit (whether or not it has
// a normal-mode screen); logs and drops it for a serial not attached.
[[nodiscard]] app::HandlerResult forward_to_unit(const Devices& devices,
                                                 dsp_protocol::SerialNumber serial,
                                                 screen::normal_mode::NormalModeMessage message);

} // namespace merovane::devices
