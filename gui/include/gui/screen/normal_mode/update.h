// The normal mode screen's update: what a message does to a unit's state,
// the action it hands the application and the task whose messages come back
// to the same unit. This holds the receiving end of the device events and
// the user messages the application core needs.
#pragma once

#include "gui/screen/normal_mode/device_state.h"
#include "gui/screen/normal_mode/message.h"
#include "ui/task.h"

#include <optional>
#include <string_view>

namespace merovane::screen::normal_mode {

using Task = ui::Task<NormalModeMessage>;

struct UpdateResult {
    std::optional<NormalModeAction> action;
    Task task;
};

// "not supported by this device": a demo unit's answer to any command but a
// setting change.
inline constexpr std::string_view demo_unsupported_text = "not supported by this device";

[[nodiscard]] UpdateResult normal_mode_update(DeviceState& state, NormalModeMessage message,
                                              bool& file_dialog_open);

// How a command leaves the screen: a physical unit hands it to the
// application as SendCommand; a demo unit never reaches the device layer, so
// its setting change is confirmed at once and anything else is answered
// "not supported by this device", both as later messages.
[[nodiscard]] UpdateResult send_command(const DeviceState& state,
                                        dsp_device::session::Command command);

} // namespace merovane::screen::normal_mode
