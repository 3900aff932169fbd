// The normal mode screen's update: what a message does to a unit's state,
// the one action it hands the application and the task whose messages come
// back to the same unit. It never talks to the unit itself: a command leaves
// only as a UnitCommand action (or, for a demo unit, is answered here).
#pragma once

#include "gui/screen/normal_mode/device_state.h"
#include "gui/screen/normal_mode/message.h"
#include "ui/task.h"

#include <optional>
#include <string_view>
#include <vector>

namespace merovane::screen::normal_mode {

using Task = ui::Task<NormalModeMessage>;

struct UpdateResult {
    std::optional<NormalModeAction> action;
    Task task;
};

// "not supported by this device": a demo unit's answer to any command but a
// setting change.
inline constexpr std::string_view demo_unsupported_text = "not supported by this device";

// `now` is the monotonic instant the message is handled at.
[[nodiscard]] UpdateResult normal_mode_update(DeviceState& state, NormalModeMessage message,
                                              bool& file_dialog_open, Instant now);

// How a command leaves the screen: a physical unit hands it to the
// application as a UnitCommand; a demo unit never reaches the device layer, so
// a setting change is applied to its own settings and confirmed, and
// anything else is answered "not supported by this device", both as later
// messages stamped with the unit's own request numbers.
[[nodiscard]] UpdateResult send_command(DeviceState& state, dsp_device::session::Command command);

// Works out again what the views show of the shown tab that takes the whole
// editor: its limit errors and its load estimates. `on_device_kept` says the
// change left what the unit holds alone, so its estimate is kept.
void refresh_profile_checks(DeviceState& state, bool on_device_kept = false);

// The application has pushed the unit's newest command with this request
// number: the operation waiting for it learns the number its answer carries.
void note_command_request(DeviceState& state, std::uint64_t request);

// The save of one slot: commit typed values, convert, check the load, check
// stability, then write (a demo unit exports instead).
[[nodiscard]] UpdateResult persist_profile(DeviceState& state, dsp_protocol::ProfileId slot,
                                           Instant now);
// The write of a profile converted again after the stability question:
// checks its load, then writes.
[[nodiscard]] UpdateResult start_profile_write(DeviceState& state, dsp_protocol::ProfileId slot,
                                               dsp_protocol::DeviceProfile profile, Instant now);

// Starts a firmware upgrade to `target` with the images the program carries.
[[nodiscard]] UpdateResult start_firmware_upgrade(DeviceState& state,
                                                  dsp_protocol::FwVersion target, Instant now);

// What the user must be told when the unit leaves the bus with a save or a
// firmware upgrade that has not succeeded: the overlay that would have told
// it goes with the unit. A written upgrade is its restart's business, not a
// failure. A failure the unit had not reported yet is logged here, one it
// had was logged then.
[[nodiscard]] std::optional<std::string> interrupted_by_detach(const DeviceState& state);

// Whether the unit shows a progress overlay, so it gets animation ticks.
[[nodiscard]] bool is_animating(const DeviceState& state);

// While a unit is busy its filter-editor window takes no edits, so that the
// end of a save cannot discard what was typed there meanwhile.
[[nodiscard]] bool filter_editor_inert(const DeviceState& state);

} // namespace merovane::screen::normal_mode
