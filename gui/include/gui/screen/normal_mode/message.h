// The messages of a unit's normal mode screen and what its update asks the
// application to do. The unit bar, the profile views, the filter editors and
// the dialogs emit these; the device events arrive as them too.
#pragma once

#include "base/bytes.h"
#include "dsp_device/capability/firmware/upgrade_phase.h"
#include "dsp_device/session/command.h"
#include "dsp_device/session/command_rejection.h"
#include "dsp_device/session/poll_health.h"
#include "dsp_protocol/global_settings.h"
#include "dsp_protocol/profile/device_profile.h"
#include "dsp_protocol/telemetry.h"
#include "dsp_protocol/types/profile_id.h"
#include "dsp_protocol/types/serial_number.h"
#include "gui/file_ops/profile_transfer.h"
#include "gui/screen/editor/profile_edit.h"
#include "gui/unit/command_outcome.h"
#include "gui/vocabulary/menu_action.h"
#include "gui/vocabulary/unit_command.h"

#include <cstdint>
#include <memory>
#include <string>
#include <variant>

namespace merovane::screen::normal_mode {

// The unit bar's and the profile tabs' buttons: a kind and its argument
// (a slot number 1 to 4 where the kind takes one); AppMenu carries its menu
// action.
enum class ControlsKind : std::uint8_t {
    AppMenu = 0,
    ImportProfile = 1,
    ExportProfile = 2,
    OpenCopyProfile = 3,
    SaveProfile = 4,
    RevertProfile = 5,
    ResetProfile = 6,
    OpenDeviceSettings = 7,
    OpenFirmwareUpgrade = 8,
    OpenTelemetry = 9,
    OpenSignalGenerator = 10,
};
struct ControlsMessage {
    ControlsKind kind = ControlsKind::AppMenu;
    std::uint8_t argument = 0;
    app::MenuAction menu;
};

// What the profile views send.
namespace profile_view {
struct SelectSlot {
    dsp_protocol::ProfileId slot;
};
// "Repair and load" on a damaged slot.
struct RepairProfile {
    dsp_protocol::ProfileId slot;
};
struct Edit {
    dsp_protocol::ProfileId slot;
    editor::ProfileEdit edit;
};
} // namespace profile_view
using EditorMessage =
    std::variant<profile_view::SelectSlot, profile_view::RepairProfile, profile_view::Edit>;

// The messages of the normal-mode dialogs; each is acted on only while its
// own dialog is open.
namespace modal_message {
enum class DeviceSettingsKind : std::uint8_t {
    SetBrightness,
    SetDisplayTimeout,
    SetFullScaleVoltage,
    SelectVolumeMode,
    ApplyVolumeMode,
    SetOverviewMode,
    Close,
    ResendBrightness,
    ResendDisplayTimeout,
};
struct DeviceSettings {
    DeviceSettingsKind kind = DeviceSettingsKind::Close;
    std::uint8_t value = 0;
    friend bool operator==(const DeviceSettings&, const DeviceSettings&) = default;
};
// A target version, or the dialog closed.
struct FirmwareUpgrade {
    bool close = false;
    dsp_protocol::FwVersion target;
    friend bool operator==(const FirmwareUpgrade&, const FirmwareUpgrade&) = default;
};
enum class CopyProfileKind : std::uint8_t { From, To, Apply, Cancel };
struct CopyProfile {
    CopyProfileKind kind = CopyProfileKind::Cancel;
    std::uint8_t slot = 0;
    friend bool operator==(const CopyProfile&, const CopyProfile&) = default;
};
// Setters 0 to 5 carry their value (setter 4 the 32-bit amplitude).
enum class SignalGeneratorKind : std::uint8_t {
    Setter0,
    Setter1,
    Setter2,
    Setter3,
    Amplitude,
    Setter5,
    Enable,
    Disable,
    Close,
};
struct SignalGenerator {
    SignalGeneratorKind kind = SignalGeneratorKind::Close;
    std::uint32_t value = 0;
    friend bool operator==(const SignalGenerator&, const SignalGenerator&) = default;
};
struct UnstableFilters {
    bool save_anyway = false;
    friend bool operator==(const UnstableFilters&, const UnstableFilters&) = default;
};
struct UnappliedChanges {
    bool apply_and_save = false;
    friend bool operator==(const UnappliedChanges&, const UnappliedChanges&) = default;
};
struct ConfirmUpgrade {
    bool confirm = false;
    friend bool operator==(const ConfirmUpgrade&, const ConfirmUpgrade&) = default;
};
struct ProfileTooLarge {
    friend bool operator==(const ProfileTooLarge&, const ProfileTooLarge&) = default;
};
enum class ResetRequiredKind : std::uint8_t { Shown, Retry, Finish, LeaveForNow };
struct ResetRequired {
    ResetRequiredKind kind = ResetRequiredKind::Shown;
    friend bool operator==(const ResetRequired&, const ResetRequired&) = default;
};
} // namespace modal_message
using NormalModeModalMessage = std::variant<
    modal_message::DeviceSettings, modal_message::FirmwareUpgrade, modal_message::CopyProfile,
    modal_message::SignalGenerator, modal_message::UnstableFilters, modal_message::UnappliedChanges,
    modal_message::ConfirmUpgrade, modal_message::ProfileTooLarge, modal_message::ResetRequired>;

namespace message {
struct Controls {
    ControlsMessage controls;
};
// Moving the volume always unmutes (0.5 dB steps of attenuation).
struct SetVolume {
    std::uint8_t level = 0;
};
struct ToggleMute {};
struct ResendVolume {};
struct SetActiveProfile {
    dsp_protocol::ProfileId profile;
};
struct SetAudioSource {
    std::uint8_t source = 0;
};
struct Telemetry {
    std::shared_ptr<const dsp_protocol::DspPollData> frame;
    // The response as received; none when the sender kept no bytes.
    std::shared_ptr<const base::Bytes> response{};
};
struct SettingsChanged {
    dsp_protocol::GlobalSettings settings;
};
struct ProfileRead {
    dsp_protocol::ProfileId slot;
    std::shared_ptr<const dsp_protocol::DeviceProfile> profile;
};
struct ProfileReadFailed {
    dsp_protocol::ProfileId slot;
    std::string error;
};
struct AdspStatus {
    dsp_device::session::PollHealth status;
};
struct TelemetryPresence {
    std::uint8_t value = 0;
};
// The answer to the command stamped with `request`.
struct CommandResult {
    CommandOutcome outcome;
    std::uint64_t request = 0;
};
struct CommandRejected {
    dsp_device::session::CommandRejection reason =
        dsp_device::session::CommandRejection::DeviceGone;
    std::uint64_t request = 0;
};
struct UpgradePhase {
    dsp_device::capability::firmware::UpgradePhase phase;
};
// Sends the command prepared at connect.
struct FlushDeferredCommand {};
struct Modal {
    NormalModeModalMessage message;
};
// The 16 ms tick while the unit shows a progress overlay.
struct AnimationTick {};
struct Editor {
    EditorMessage message;
};
// An import of a profile file into a slot has ended.
struct ProfileImported {
    dsp_protocol::ProfileId slot;
    file_ops::ImportOutcome outcome;
    std::filesystem::path path; // the file read, when one was chosen
};
// "Save Changes" on the shown slot.
struct SaveChanges {};
// Sends the next setting change held back while a profile operation was
// pending.
struct FlushHeldSettings {};
} // namespace message

// In the order of the screen's message kinds 0 to 20, then the screen's own.
using NormalModeMessage =
    std::variant<message::Controls, message::SetVolume, message::ToggleMute, message::ResendVolume,
                 message::SetActiveProfile, message::SetAudioSource, message::Telemetry,
                 message::SettingsChanged, message::ProfileRead, message::ProfileReadFailed,
                 message::AdspStatus, message::TelemetryPresence, message::CommandResult,
                 message::CommandRejected, message::UpgradePhase, message::FlushDeferredCommand,
                 message::Modal, message::AnimationTick, message::Editor, message::ProfileImported,
                 message::SaveChanges, message::FlushHeldSettings>;

// Whether the message can have changed a profile or the shown slot, so the
// unit's load estimates are computed again after it.
[[nodiscard]] bool may_change_profile(const NormalModeMessage& message);
// Whether the message is an edit of a slot's values, which leaves what every
// slot holds on the unit, and the shown slot, as they were.
[[nodiscard]] bool keeps_profiles_on_device(const NormalModeMessage& message);

namespace action {
struct AppMenu {
    app::MenuAction action;
};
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
    std::uint8_t editor_type = 0; // 0 EQ filters, 1 FIR, 2 crossover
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
} // namespace action

using NormalModeAction =
    std::variant<action::AppMenu, action::ExportProfile, action::ProfileImported,
                 action::ProfileCopied, action::OpenFilterEditor, action::SetChartOptions,
                 action::OpenTelemetry, action::Notify, app::UnitCommand>;

} // namespace merovane::screen::normal_mode
