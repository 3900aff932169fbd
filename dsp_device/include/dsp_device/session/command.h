// The commands a unit's device task carries out, the envelope that brings a
// command with its reply route and request number, and the one result each
// command ends with.
#pragma once

#include "base/async/oneshot.h"
#include "base/bytes.h"
#include "dsp_device/capability/calibration.h"
#include "dsp_device/capability/firmware/rebase_image.h"
#include "dsp_device/capability/firmware/upgrade_phase.h"
#include "dsp_device/capability/settings.h"
#include "dsp_device/capability/siggen.h"
#include "dsp_device/device/device_error.h"
#include "dsp_device/session/command_rejection.h"
#include "dsp_protocol/global_settings.h"
#include "dsp_protocol/profile/device_profile.h"
#include "dsp_protocol/types/profile_id.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <variant>

namespace dsp_device::session {

namespace siggen_command {
struct Play {
    capability::SiggenStep step; // its lead byte is set by the executor
};
struct Stop {};
struct ReadState {};
} // namespace siggen_command
using SignalGeneratorCommand =
    std::variant<siggen_command::Play, siggen_command::Stop, siggen_command::ReadState>;

namespace calibration_mode_command {
struct Configure {
    capability::CalModeRecord record;
};
struct Leave {};
struct ReadState {};
} // namespace calibration_mode_command
using CalibrationModeCommand =
    std::variant<calibration_mode_command::Configure, calibration_mode_command::Leave,
                 calibration_mode_command::ReadState>;

// The variant index is the calibration kind.
namespace calibration_command {
struct Read {};
struct WriteWord {
    float value = 0;
};
struct WriteIndexed {
    std::uint8_t index = 0;
    float value = 0;
};
struct WriteTable {
    capability::CalibrationRecord record;
};
struct Trigger {};
struct WriteTableB {
    capability::CalibrationRecord record;
};
struct WriteTableC {
    capability::CalibrationRecord record;
};
} // namespace calibration_command
using CalibrationCommand =
    std::variant<calibration_command::Read, calibration_command::WriteWord,
                 calibration_command::WriteIndexed, calibration_command::WriteTable,
                 calibration_command::Trigger, calibration_command::WriteTableB,
                 calibration_command::WriteTableC>;

namespace command {
struct ReadProfile {
    dsp_protocol::ProfileId slot;
};
struct RepairProfile {
    dsp_protocol::ProfileId slot;
};
struct WriteProfile {
    dsp_protocol::DeviceProfile profile;
    dsp_protocol::ProfileId slot;
};
struct ReloadProfile {
    dsp_protocol::ProfileId slot;
};
struct Set {
    capability::Setting setting;
};
struct Upgrade {
    capability::firmware::UpgradeImages images;
};
struct Rebase {
    capability::firmware::RebaseImage image;
};
struct FullDump {};
struct RestoreSettings {};
struct Reset {};
struct SetTelemetryPolling {
    bool enabled = true;
};
struct SignalGenerator {
    SignalGeneratorCommand command;
};
struct CalibrationMode {
    CalibrationModeCommand command;
};
struct Calibrate {
    CalibrationCommand command;
};
struct CalibrationValue {
    std::uint8_t value = 0;
};
struct Reload {};
struct RetryParkedSettings {};
} // namespace command

// In this order; the index is the command's number.
using Command =
    std::variant<command::ReadProfile, command::RepairProfile, command::WriteProfile,
                 command::ReloadProfile, command::Set, command::Upgrade, command::Rebase,
                 command::FullDump, command::RestoreSettings, command::Reset,
                 command::SetTelemetryPolling, command::SignalGenerator, command::CalibrationMode,
                 command::Calibrate, command::CalibrationValue, command::Reload,
                 command::RetryParkedSettings>;

namespace result {
struct CalibrationRead {
    capability::CalibrationData data;
};
struct Done {};
struct ProfileImage {
    std::shared_ptr<const base::Bytes> image; // the raw 228,352-byte image
};
struct DumpImage {
    std::shared_ptr<const base::Bytes> dump; // the whole flash
};
struct Upgraded {
    bool needs_power_cycle = false;
};
struct Rebased {};
struct Settings {
    dsp_protocol::GlobalSettings settings;
};
struct SignalGeneratorState {
    std::optional<capability::SiggenState> state; // absent after Stop
};
struct CalibrationModeState {
    capability::CalModeState state;
};
struct Failed {
    device::DeviceError error;
};
struct Rejected {
    CommandRejection reason = CommandRejection::Unsupported;
};
} // namespace result

using CommandResult =
    std::variant<result::CalibrationRead, result::Done, result::ProfileImage, result::DumpImage,
                 result::Upgraded, result::Rebased, result::Settings, result::SignalGeneratorState,
                 result::CalibrationModeState, result::Failed, result::Rejected>;

namespace reply {
// The outcome goes out as a CommandCompleted or CommandRejected event.
struct ByEvent {};
// The outcome goes back through this one-shot; no event is published.
struct Oneshot {
    base::oneshot::Sender<CommandResult> sender;
};
} // namespace reply
using CommandReply = std::variant<reply::ByEvent, reply::Oneshot>;

// The item on a unit's command channel.
struct CommandEnvelope {
    Command command;
    CommandReply reply;
    std::uint64_t request = 0; // echoed in the outcome, never interpreted
};

} // namespace dsp_device::session
