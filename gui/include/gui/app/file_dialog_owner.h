// The unit a file dialog was opened for: when that unit leaves while the
// dialog is still open, the dialog closes, since nothing chosen in it could
// be used any more.
#pragma once

#include "gui/app/state.h"
#include "gui/vocabulary/message.h"

#include <optional>

namespace merovane::app {

// The normal-mode unit a message is addressed to; none for the
// application's own and a recovery-mode unit's.
[[nodiscard]] std::optional<devices::DeviceIdentity> addressed_unit(const Message& message);

// After an update: notes the unit `addressed` when the update opened the
// file dialog, forgets it once the dialog is closed, and closes the dialog
// when its unit has left (its answer, none, then ends the dialog flag).
[[nodiscard]] ui::Task<Message>
follow_file_dialog_owner(AppState& state, bool was_open,
                         const std::optional<devices::DeviceIdentity>& addressed);

} // namespace merovane::app
