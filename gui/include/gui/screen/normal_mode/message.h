// The messages of a unit's normal mode screen and what its update asks the
// application to do. The device-event messages are complete; the user's
// messages are the few the application core needs so far.
#pragma once

#include "dsp_device/capability/firmware/upgrade_phase.h"
#include "dsp_device/session/command.h"
#include "dsp_device/session/command_rejection.h"
#include "dsp_device/session/poll_health.h"
#include "dsp_protocol/global_settings.h"
#include "dsp_protocol/profile/device_profile.h"
#include "base/bytes.h"
#include "dsp_protocol/telemetry.h"
#include "dsp_protocol/types/profile_id.h"
#include "dsp_protocol/types/serial_number.h"
#include "gui/file_ops/profile_transfer.h"
#include "gui/screen/normal_mode/command_outcome.h"

#include <cstdint>
#include <memory>
#include <string>
#include <variant>

namespace merovane::screen::normal_mode {

namespace message {
struct ProfileRead {
    dsp_protocol::ProfileId slot;
    std::shared_ptr<const dsp_protocol::DeviceProfile> profile;
};
struct ProfileReadFailed {
    dsp_protocol::ProfileId slot;
    std::string error;
};
struct Telemetry {
    std::shared_ptr<const dsp_protocol::DspPollData> frame;
    // The response as received; none when the sender kept no bytes.
    std::shared_ptr<const base::Bytes> response;
};
struct AdspStatus {
    dsp_device::session::PollHealth status;
};
struct SettingsChanged {
    dsp_protocol::GlobalSettings settings;
};
struct TelemetryPresence {
    std::uint8_t value = 0;
};
struct UpgradePhase {
    dsp_device::capability::firmware::UpgradePhase phase;
};
struct CommandResult {
    CommandOutcome outcome;
};
struct CommandRejected {
    dsp_device::session::CommandRejection reason =
        dsp_device::session::CommandRejection::DeviceGone;
};
// Sends the command prepared at connect.
struct FlushDeferredCommand {};
// The user changed the master volume (0.5 dB steps of attenuation).
struct SetVolume {
    std::uint8_t level = 0;
};
// The user renamed a slot's profile in its editor.
struct RenameProfile {
    dsp_protocol::ProfileId slot;
    std::string name;
};
// "Save Changes": a physical unit writes the slot, a demo unit exports it.
struct SaveProfile {
    dsp_protocol::ProfileId slot;
};
// The user opened the filter editor on one channel.
struct OpenFilterEditor {
    std::uint8_t editor_type = 0;
    bool output = false;
    std::uint64_t channel = 0;
};
// An import of a profile file into a slot has ended.
struct ProfileImported {
    dsp_protocol::ProfileId slot;
    file_ops::ImportOutcome outcome;
    std::filesystem::path path; // the file read, when one was chosen
};
} // namespace message

using NormalModeMessage =
    std::variant<message::ProfileRead, message::ProfileReadFailed, message::Telemetry,
                 message::AdspStatus, message::SettingsChanged, message::TelemetryPresence,
                 message::UpgradePhase, message::CommandResult, message::CommandRejected,
                 message::FlushDeferredCommand, message::SetVolume, message::RenameProfile,
                 message::SaveProfile, message::OpenFilterEditor, message::ProfileImported>;

// Whether the message can have changed a profile, so the unit's load
// estimates are computed again after it.
[[nodiscard]] bool may_change_profile(const NormalModeMessage& message);

namespace action {
struct ExportProfile {
    dsp_protocol::ProfileId slot;
};
struct ProfileImported {
    dsp_protocol::ProfileId slot;
    file_ops::ImportOutcome outcome;
    std::filesystem::path path;
};
struct ProfileCopied {
    dsp_protocol::ProfileId from;
    dsp_protocol::ProfileId to;
};
struct OpenFilterEditor {
    std::uint8_t editor_type = 0;
    bool output = false;
    std::uint64_t channel = 0;
};
struct SetChartOptions {
    std::uint8_t show_chain = 0;
    std::uint8_t show_phase = 0;
    std::uint8_t show_all_traces = 0;
    std::uint8_t frequency_range = 0;
    std::uint8_t magnitude_range = 0;
};
struct OpenTelemetry {};
struct Notify {
    std::string text;
};
struct SendCommand {
    dsp_protocol::SerialNumber serial;
    dsp_device::session::Command command;
};
} // namespace action

using NormalModeAction =
    std::variant<action::ExportProfile, action::ProfileImported, action::ProfileCopied,
                 action::OpenFilterEditor, action::SetChartOptions, action::OpenTelemetry,
                 action::Notify, action::SendCommand>;

} // namespace merovane::screen::normal_mode
