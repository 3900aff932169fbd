// CommandOutcome: the answer to one device command as the unit's screen
// receives it, converted from the session's command result.
#pragma once

#include "dsp_device/session/command.h"
#include "dsp_protocol/global_settings.h"

#include <memory>
#include <string>
#include <variant>

namespace merovane::screen::normal_mode {

namespace outcome {
struct Done {
    friend bool operator==(const Done&, const Done&) = default;
};
struct SettingsApplied {
    dsp_protocol::GlobalSettings settings;
    friend bool operator==(const SettingsApplied&, const SettingsApplied&) = default;
};
// A raw profile image read back from a slot.
struct ProfileImage {
    std::shared_ptr<const base::Bytes> image;
    friend bool operator==(const ProfileImage&, const ProfileImage&) = default;
};
// The unit's whole flash.
struct DumpImage {
    std::shared_ptr<const base::Bytes> dump;
    friend bool operator==(const DumpImage&, const DumpImage&) = default;
};
struct UpgradeWritten {
    bool needs_power_cycle = false;
    friend bool operator==(const UpgradeWritten&, const UpgradeWritten&) = default;
};
struct SignalGeneratorState {
    std::optional<dsp_device::capability::SiggenState> state;
    friend bool operator==(const SignalGeneratorState&, const SignalGeneratorState&) = default;
};
struct CalibrationRead {
    dsp_device::capability::CalibrationData data;
};
struct CalibrationModeState {
    dsp_device::capability::CalModeState state;
};
struct RebaseCommitted {
    friend bool operator==(const RebaseCommitted&, const RebaseCommitted&) = default;
};
// The failures, each with the error's display text.
struct UpgradeInterrupted {
    std::string text;
    friend bool operator==(const UpgradeInterrupted&, const UpgradeInterrupted&) = default;
};
struct RebasePendingRefusal {
    std::string text;
    friend bool operator==(const RebasePendingRefusal&, const RebasePendingRefusal&) = default;
};
struct RebaseSlotInvalid {
    std::string text;
    friend bool operator==(const RebaseSlotInvalid&, const RebaseSlotInvalid&) = default;
};
struct Failed {
    std::string text;
    friend bool operator==(const Failed&, const Failed&) = default;
};
} // namespace outcome

// In the screen's order of kinds (0 to 12).
using CommandOutcome =
    std::variant<outcome::Done, outcome::SettingsApplied, outcome::ProfileImage, outcome::DumpImage,
                 outcome::UpgradeWritten, outcome::SignalGeneratorState, outcome::CalibrationRead,
                 outcome::CalibrationModeState, outcome::RebaseCommitted,
                 outcome::UpgradeInterrupted, outcome::RebasePendingRefusal,
                 outcome::RebaseSlotInvalid, outcome::Failed>;

// The session's result as the screen sees it. A result that is itself a
// rejection never arrives here (the session reports it as CommandRejected);
// should one come, it reads as a failure with the rejection's text.
[[nodiscard]] CommandOutcome to_command_outcome(dsp_device::session::CommandResult result);

} // namespace merovane::screen::normal_mode
