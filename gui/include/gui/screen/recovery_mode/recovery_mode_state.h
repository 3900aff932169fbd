// The state of a unit that loaded in recovery mode, as the application core
// keeps it, and the messages the core hands to it. The recovery-mode screen
// builds its steps on these.
#pragma once

#include "dsp_device/capability/capabilities.h"
#include "dsp_device/capability/firmware/rebase_image.h"
#include "dsp_device/session/command_rejection.h"
#include "dsp_device/session/load_result.h"
#include "dsp_protocol/flash_dump.h"
#include "dsp_protocol/types/profile_id.h"
#include "dsp_protocol/types/serial_number.h"
#include "gui/file_ops/profile_transfer.h"
#include "gui/screen/modal/reset_required.h"
#include "gui/screen/normal_mode/command_outcome.h"
#include "gui/screen/normal_mode/device_state.h"

#include <array>
#include <memory>
#include <optional>
#include <variant>

namespace dsp_device::session {
struct AttachedUnit;
}

namespace merovane::screen::recovery_mode {

struct RecoveryModeState {
    dsp_protocol::SerialNumber serial;
    dsp_protocol::Model model = dsp_protocol::Model::Kestavo8;
    dsp_protocol::FwVersion firmware;
    dsp_device::capability::Capabilities capabilities;
    std::optional<dsp_device::capability::firmware::RebaseImage> rebase_image;
    std::shared_ptr<const dsp_device::session::RecoveryLoad> load;
    // The leading mode byte of the load (anything but normal mode).
    std::uint8_t mode_byte = 0;
    // The reset-required prompt the screen opens with, if any.
    std::optional<modal::ResetRequiredDialog> prompt;
    // A recovery-image update is pending; recovery mode sets and clears it.
    bool rebase_pending = false;
    normal_mode::DurationEstimates estimates = normal_mode::initial_duration_estimates;
    bool upgrade_written = false;
    std::array<dsp_protocol::DumpSlotState, 4> slots{};
    // The last command answer, until the screen's own steps take them.
    std::optional<normal_mode::CommandOutcome> last_outcome;
    std::optional<dsp_device::session::CommandRejection> last_rejection;
};

namespace message {
struct CommandResult {
    normal_mode::CommandOutcome outcome;
};
struct CommandRejected {
    dsp_device::session::CommandRejection reason =
        dsp_device::session::CommandRejection::DeviceGone;
};
// The outcome of exporting one of the dump's profiles to a file.
struct ProfileSavedToDisk {
    file_ops::ExportOutcome outcome;
    dsp_protocol::ProfileId slot;
};
} // namespace message

using RecoveryModeMessage =
    std::variant<message::CommandResult, message::CommandRejected, message::ProfileSavedToDisk>;

// The state of a unit that loaded in recovery mode.
[[nodiscard]] RecoveryModeState
open_recovery_mode(dsp_protocol::SerialNumber serial, const dsp_device::session::AttachedUnit& unit,
                   std::shared_ptr<const dsp_device::session::RecoveryLoad> load,
                   std::uint8_t mode_byte);

// Applies a message to the unit's state (the receiving end the
// recovery-mode screen fills in). The export outcome's file-dialog flag is
// the router's: it is cleared before this is called.
void recovery_mode_update(RecoveryModeState& state, RecoveryModeMessage message);

} // namespace merovane::screen::recovery_mode
