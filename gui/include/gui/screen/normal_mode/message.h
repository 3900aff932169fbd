// The messages of a unit's normal mode screen and what its update asks the
// application to do. The unit bar, the profile views, the filter editors and
// the dialogs emit these; the device events arrive as them too.
#pragma once

#include "dsp_device/capability/firmware/upgrade_phase.h"
#include "dsp_device/session/command.h"
#include "dsp_device/session/command_rejection.h"
#include "dsp_device/session/poll_health.h"
#include "dsp_protocol/global_settings.h"
#include "dsp_protocol/profile/device_profile.h"
#include "dsp_protocol/telemetry.h"
#include "dsp_protocol/types/profile_id.h"
#include "dsp_protocol/types/serial_number.h"
#include "gui/app/menu_action.h"
#include "gui/file_ops/profile_transfer.h"
#include "gui/screen/normal_mode/command_outcome.h"
#include "gui_widget/spin_box_value.h"

#include <cstdint>
#include <memory>
#include <string>
#include <variant>

namespace merovane::filter_editor {
// The messages of a channel's EQ filters editor and of its FIR editor; the
// filter editors define them. Carried here by shared pointer so that this
// header does not pull the editors in.
struct EqFiltersEditorMessage;
struct FirEditorMessage;
} // namespace merovane::filter_editor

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

// What the crossover pane of an output sends. `side` 0 is the high-pass
// editor, any other value the low-pass one.
namespace crossover {
struct SetShape {
    std::uint8_t side = 0;
    std::uint8_t shape = 0; // 0 none, 1 Bessel, 2 Butterworth, 3 Chebyshev1, 4 Chebyshev2, 5 LR
};
struct Frequency {
    std::uint8_t side = 0;
    gui_widget::SpinBoxChange change;
};
struct SetSlope {
    std::uint8_t side = 0;
    std::uint8_t slope = 0;
};
struct SetLrSlope {
    std::uint8_t side = 0;
    std::uint8_t slope = 0;
};
struct SetBesselNormalisation {
    std::uint8_t side = 0;
    std::uint8_t normalisation = 0;
};
struct ChebyRipple {
    std::uint8_t side = 0;
    gui_widget::SpinBoxChange change;
};
struct ChebyAttenuation {
    std::uint8_t side = 0;
    gui_widget::SpinBoxChange change;
};
struct SetEnabled {
    std::uint8_t side = 0;
    bool enabled = false;
};
struct SelectForChart {
    std::uint8_t side = 0;
    bool selected = false;
};
// The five values of SetChartOptions; a first value of 2 means none.
struct ChangeChartOptions {
    std::uint8_t show_chain = 2;
    std::uint8_t show_phase = 0;
    std::uint8_t show_all_traces = 0;
    std::uint8_t frequency_range = 0;
    std::uint8_t magnitude_range = 0;
};
// Read by the pane itself; no effect on the screen.
struct PaneOnly {};
} // namespace crossover
using CrossoverMessage =
    std::variant<crossover::SetShape, crossover::Frequency, crossover::SetSlope,
                 crossover::SetLrSlope, crossover::SetBesselNormalisation, crossover::ChebyRipple,
                 crossover::ChebyAttenuation, crossover::SetEnabled, crossover::SelectForChart,
                 crossover::ChangeChartOptions, crossover::PaneOnly>;

// Edits of the profile settings of a loaded slot.
namespace profile_edit {
struct Name {
    std::string text;
};
struct SampleRate {
    std::uint8_t value = 0;
};
struct AudioOutput {
    std::uint8_t value = 0;
};
struct DacFilterShape {
    std::uint8_t value = 0;
};
struct Undo {};
struct Save {};
} // namespace profile_edit
using ProfileSettingsEdit =
    std::variant<profile_edit::Name, profile_edit::SampleRate, profile_edit::AudioOutput,
                 profile_edit::DacFilterShape, profile_edit::Undo, profile_edit::Save>;

// A message of a channel's EQ filters editor or FIR editor.
struct EqFiltersEdit {
    std::shared_ptr<const filter_editor::EqFiltersEditorMessage> message;
};
struct FirEdit {
    std::shared_ptr<const filter_editor::FirEditorMessage> message;
};

// Edits of one input channel.
namespace input_edit {
struct SetLink {
    bool linked = false;
};
struct ToggleEqFilters {};
struct ToggleFir {};
struct OpenEqEditor {};
struct OpenFirEditor {};
struct Gain {
    gui_widget::SpinBoxChange change;
};
} // namespace input_edit
using InputEdit = std::variant<input_edit::SetLink, input_edit::ToggleEqFilters,
                               input_edit::ToggleFir, input_edit::OpenEqEditor,
                               input_edit::OpenFirEditor, input_edit::Gain, EqFiltersEdit, FirEdit>;

// Edits of one output channel; the first twelve in the order of the
// output's field kinds 0 to 11.
namespace output_edit {
struct Name {
    std::string text;
};
// The source choice as the view sends it; the update maps it from the
// current source.
struct Source {
    std::uint8_t value = 0;
};
struct ToggleLink {
    bool linked = false;
};
struct LinkTo {
    std::uint8_t partner = 0;
};
struct OpenEqEditor {};
struct OpenFirEditor {};
struct OpenCrossoverEditor {};
struct Gain {
    gui_widget::SpinBoxChange change;
};
struct Delay {
    gui_widget::SpinBoxChange change;
};
struct ToggleEqFilters {};
struct ToggleFir {};
struct SetCrossover {
    bool enabled = false;
};
} // namespace output_edit
using OutputEdit =
    std::variant<output_edit::Name, output_edit::Source, output_edit::ToggleLink,
                 output_edit::LinkTo, output_edit::OpenEqEditor, output_edit::OpenFirEditor,
                 output_edit::OpenCrossoverEditor, output_edit::Gain, output_edit::Delay,
                 output_edit::ToggleEqFilters, output_edit::ToggleFir, output_edit::SetCrossover,
                 EqFiltersEdit, FirEdit, CrossoverMessage>;

namespace profile_edit {
struct Input {
    std::uint8_t channel = 0;
    InputEdit edit;
};
struct Output {
    std::uint8_t channel = 0;
    OutputEdit edit;
};
} // namespace profile_edit
using ProfileEdit = std::variant<ProfileSettingsEdit, profile_edit::Input, profile_edit::Output>;

// What the profile views send.
namespace editor {
struct SelectSlot {
    dsp_protocol::ProfileId slot;
};
// "Repair and load" on a damaged slot.
struct RepairProfile {
    dsp_protocol::ProfileId slot;
};
struct Edit {
    dsp_protocol::ProfileId slot;
    ProfileEdit edit;
};
} // namespace editor
using EditorMessage = std::variant<editor::SelectSlot, editor::RepairProfile, editor::Edit>;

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
};
// A target version, or the dialog closed.
struct FirmwareUpgrade {
    bool close = false;
    dsp_protocol::FwVersion target;
};
enum class CopyProfileKind : std::uint8_t { From, To, Apply, Cancel };
struct CopyProfile {
    CopyProfileKind kind = CopyProfileKind::Cancel;
    std::uint8_t slot = 0;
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
};
struct UnstableFilters {
    bool save_anyway = false;
};
struct UnappliedChanges {
    bool apply_and_save = false;
};
struct ConfirmUpgrade {
    bool confirm = false;
};
struct ProfileTooLarge {};
enum class ResetRequiredKind : std::uint8_t { Shown, Retry, Finish, LeaveForNow };
struct ResetRequired {
    ResetRequiredKind kind = ResetRequiredKind::Shown;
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
struct SendCommand {
    dsp_protocol::SerialNumber serial;
    dsp_device::session::Command command;
};
} // namespace action

using NormalModeAction =
    std::variant<action::AppMenu, action::ExportProfile, action::ProfileImported,
                 action::ProfileCopied, action::OpenFilterEditor, action::SetChartOptions,
                 action::OpenTelemetry, action::Notify, action::SendCommand>;

} // namespace merovane::screen::normal_mode
