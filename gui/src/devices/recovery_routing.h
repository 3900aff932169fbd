// A recovery-mode unit's message, once the routing has found its kind: its
// screen's update, its command sent, its export started.
#pragma once

#include "gui/devices/devices.h"
#include "gui/vocabulary/app_action.h"

#include <chrono>

namespace merovane::devices {

// An export outcome clears the file-dialog flag even when the unit has
// left recovery mode; anything else for a serial not in recovery mode is
// dropped.
[[nodiscard]] app::HandlerResult
recovery_mode_message(Devices& devices, dsp_protocol::SerialNumber serial,
                      screen::recovery_mode::RecoveryModeMessage message, bool& file_dialog_open,
                      std::chrono::steady_clock::time_point now);

} // namespace merovane::devices
