// Per-unit message routing: the one place a ForDevice message reaches its
// unit. The message's kind picks the screen and its address the unit: a
// normal-mode message goes to the normal-mode state of that identity, a
// recovery-mode one to the recovery-mode state of that serial number; what
// the screen asks is carried out. It also keeps the filter editor's
// selection and takes export outcomes. It returns an AppAction for the
// application and a task whose messages come back addressed to the same
// unit; a message for a unit that has gone (or is no longer in that mode)
// is dropped and touches no other unit.
#pragma once

#include "gui/devices/device_message.h"
#include "gui/devices/devices.h"
#include "gui/vocabulary/app_action.h"
#include "gui/vocabulary/message.h"

#include <chrono>
#include <vector>

namespace merovane::devices {

// `now` is the time of messages that carry none of their own.
[[nodiscard]] app::HandlerResult handle_device_message(Devices& devices, const DeviceIdentity& unit,
                                                       DeviceMessage message,
                                                       bool& file_dialog_open,
                                                       std::chrono::steady_clock::time_point now);

// The application pushed a unit's newest command with this request number;
// the unit's screen learns which answer belongs to what it waits for.
void note_command_request(Devices& devices, dsp_protocol::SerialNumber serial,
                          std::uint64_t request);

// The AnimationTick of every unit that animates: a normal-mode unit that
// shows a progress overlay, a recovery-mode unit with a command in flight.
[[nodiscard]] std::vector<app::ForDevice>
animation_ticks(const Devices& devices, std::chrono::steady_clock::time_point now);
[[nodiscard]] bool any_normal_unit_animating(const Devices& devices);

// A recovery-mode unit has a command in flight: it animates, and quitting
// waits for it.
[[nodiscard]] bool any_recovery_unit_busy(const Devices& devices);

// The unit's normal-mode state, or null.
[[nodiscard]] screen::normal_mode::DeviceState* find_unit(screen::normal_mode::DeviceMap& units,
                                                          const DeviceIdentity& identity);

} // namespace merovane::devices
