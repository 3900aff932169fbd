// Per-unit message routing: where every ForDevice message arrives. It finds
// the unit, hands normal-mode messages to the unit's screen and carries out
// what the screen asks, keeps the filter editor's selection, and passes
// export outcomes and recovery-mode messages to their handlers. It returns
// an AppAction for the application and a task whose messages come back to
// the same unit; a message for a unit that has gone is dropped.
#pragma once

#include "gui/app/app_action.h"
#include "gui/devices/device_message.h"
#include "gui/devices/devices.h"

#include <chrono>

namespace merovane::devices {

// `now` is the monotonic instant the message is handled at.
[[nodiscard]] app::HandlerResult
handle_device_message(Devices& devices, DeviceMessage message,
                      const std::optional<DeviceIdentity>& identity, bool& file_dialog_open,
                      std::chrono::steady_clock::time_point now);

// The application pushed a unit's newest command with this request number;
// the unit's screen learns which answer belongs to what it waits for.
void note_command_request(Devices& devices, dsp_protocol::SerialNumber serial,
                          std::uint64_t request);

// One AnimationTick for every unit that shows a progress overlay.
[[nodiscard]] app::Task animation_ticks(const Devices& devices);
[[nodiscard]] bool any_unit_busy(const Devices& devices);

// The unit's normal-mode state, or null.
[[nodiscard]] screen::normal_mode::DeviceState* find_unit(screen::normal_mode::DeviceMap& units,
                                                          const DeviceIdentity& identity);

} // namespace merovane::devices
