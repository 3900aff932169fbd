// RecoveryModeMessage: everything that reaches a recovery-mode unit's
// screen: its buttons, its dialogs, its menu, the answers to its commands,
// the animation tick and the export's outcome. Travels with the unit's
// serial number.
#pragma once

#include "dsp_device/session/command_rejection.h"
#include "dsp_protocol/types/profile_id.h"
#include "gui/file_ops/profile_transfer.h"
#include "gui/screen/recovery_mode/recovery_modal.h"
#include "gui/screen/recovery_mode/timed_progress.h"
#include "gui/unit/command_outcome.h"
#include "gui/vocabulary/menu_action.h"

#include <variant>

namespace merovane::screen::recovery_mode {

namespace message {
struct OpenReflash {};
struct OpenFactoryReset {};
struct OpenExportProfiles {};
struct CopySupportAddress {};
struct Menu {
    app::MenuAction action;
};
struct Modal {
    RecoveryModalMessage message;
};
struct CommandResult {
    normal_mode::CommandOutcome outcome;
};
struct CommandRejected {
    dsp_device::session::CommandRejection reason =
        dsp_device::session::CommandRejection::DeviceGone;
};
// The 16 ms tick while a command is in flight.
struct AnimationTick {
    Instant now;
};
// The outcome of exporting one of the dump's profiles to a file.
struct ProfileSavedToDisk {
    file_ops::ExportOutcome outcome;
    dsp_protocol::ProfileId slot;
};
struct OpenRestartDevice {};
} // namespace message

// In declaration order; the index is the variant's number.
using RecoveryModeMessage =
    std::variant<message::OpenReflash, message::OpenFactoryReset, message::OpenExportProfiles,
                 message::CopySupportAddress, message::Menu, message::Modal, message::CommandResult,
                 message::CommandRejected, message::AnimationTick, message::ProfileSavedToDisk,
                 message::OpenRestartDevice>;

} // namespace merovane::screen::recovery_mode
