// ProfileEdit: the edits the profile panels emit (settings, input rows,
// output rows) and what applying one to an editor does, mirrors on linked
// channels included. State changes only; the caller carries out the asks.
#pragma once

#include "dsp/sample_rate.h"
#include "dsp_protocol/profile/device_profile.h"
#include "gui/filter_editor/crossover_update.h"
#include "gui/filter_editor/eq_filters_update.h"
#include "gui/filter_editor/fir_update.h"
#include "gui/screen/editor/profile_editor.h"
#include "gui_widget/spin_box_value.h"

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

namespace merovane::screen::editor {

using gui_widget::SpinBoxChange;

namespace settings_edit {
struct Name {
    std::string text;
    friend bool operator==(const Name&, const Name&) = default;
};
struct SampleRate {
    dsp::SampleRate rate = dsp::SampleRate::Sr96;
    friend bool operator==(const SampleRate&, const SampleRate&) = default;
};
struct AudioOutput {
    dsp_protocol::AudioOutput output = dsp_protocol::AudioOutput::Analogue;
    friend bool operator==(const AudioOutput&, const AudioOutput&) = default;
};
struct DacFilterShape {
    dsp_protocol::DacFilterShape shape = dsp_protocol::DacFilterShape::MinimumPhase;
    friend bool operator==(const DacFilterShape&, const DacFilterShape&) = default;
};
struct UndoChanges {
    friend bool operator==(const UndoChanges&, const UndoChanges&) = default;
};
struct Save {
    friend bool operator==(const Save&, const Save&) = default;
};
} // namespace settings_edit
using ProfileSettingsEdit =
    std::variant<settings_edit::Name, settings_edit::SampleRate, settings_edit::AudioOutput,
                 settings_edit::DacFilterShape, settings_edit::UndoChanges, settings_edit::Save>;

// Which filter editor a row's button opens.
enum class FilterEditorKind : std::uint8_t { Eq = 0, Fir = 1, Crossover = 2 };

namespace field_edit {
struct SetLink {
    bool linked = false;
    friend bool operator==(const SetLink&, const SetLink&) = default;
};
struct LinkTo {
    std::uint64_t partner = 0;
    friend bool operator==(const LinkTo&, const LinkTo&) = default;
};
struct ToggleMute {
    friend bool operator==(const ToggleMute&, const ToggleMute&) = default;
};
struct ToggleInvert {
    friend bool operator==(const ToggleInvert&, const ToggleInvert&) = default;
};
struct OpenEditor {
    FilterEditorKind kind = FilterEditorKind::Eq;
    friend bool operator==(const OpenEditor&, const OpenEditor&) = default;
};
struct Gain {
    SpinBoxChange change;
    friend bool operator==(const Gain&, const Gain&) = default;
};
struct Delay {
    SpinBoxChange change;
    friend bool operator==(const Delay&, const Delay&) = default;
};
struct Name {
    std::string text;
    friend bool operator==(const Name&, const Name&) = default;
};
// The "Left" (false) or "Right" (true) source button.
struct ToggleSource {
    bool right = false;
    friend bool operator==(const ToggleSource&, const ToggleSource&) = default;
};
struct SetAnalogueMode {
    AnalogueMode mode = AnalogueMode::Xlr;
    friend bool operator==(const SetAnalogueMode&, const SetAnalogueMode&) = default;
};
// The filter-editor window's panes on the channel; applied with the
// application's file-dialog flag by `apply_filter_edit` (filter_edit.h).
struct EqFilters {
    filter_editor::EqFiltersMessage message;
    friend bool operator==(const EqFilters&, const EqFilters&) = default;
};
struct Fir {
    filter_editor::FirEditorMessage message;
    friend bool operator==(const Fir&, const Fir&) = default;
};
struct Crossover {
    filter_editor::CrossoverMessage message;
    friend bool operator==(const Crossover&, const Crossover&) = default;
};
} // namespace field_edit

using InputFieldEdit =
    std::variant<field_edit::SetLink, field_edit::ToggleMute, field_edit::ToggleInvert,
                 field_edit::OpenEditor, field_edit::Gain, field_edit::EqFilters, field_edit::Fir>;
using OutputFieldEdit =
    std::variant<field_edit::Name, field_edit::ToggleSource, field_edit::SetLink,
                 field_edit::LinkTo, field_edit::OpenEditor, field_edit::Gain, field_edit::Delay,
                 field_edit::ToggleMute, field_edit::ToggleInvert, field_edit::SetAnalogueMode,
                 field_edit::EqFilters, field_edit::Fir, field_edit::Crossover>;

namespace profile_edit {
struct Profile {
    ProfileSettingsEdit edit;
    friend bool operator==(const Profile&, const Profile&) = default;
};
struct Input {
    std::size_t channel = 0;
    InputFieldEdit edit;
    friend bool operator==(const Input&, const Input&) = default;
};
struct Output {
    std::size_t channel = 0;
    OutputFieldEdit edit;
    friend bool operator==(const Output&, const Output&) = default;
};
} // namespace profile_edit
using ProfileEdit = std::variant<profile_edit::Profile, profile_edit::Input, profile_edit::Output>;

// What an applied edit asks of its caller.
namespace edit_ask {
struct Nothing {
    friend bool operator==(const Nothing&, const Nothing&) = default;
};
struct Save {
    friend bool operator==(const Save&, const Save&) = default;
};
struct OpenFilterEditor {
    FilterEditorKind kind = FilterEditorKind::Eq;
    bool output = false;
    std::size_t channel = 0;
    friend bool operator==(const OpenFilterEditor&, const OpenFilterEditor&) = default;
};
} // namespace edit_ask
using EditAsk = std::variant<edit_ask::Nothing, edit_ask::Save, edit_ask::OpenFilterEditor>;

// Applies `edit` to `editor`. A channel index past the editor's channels, a
// name the field cannot hold, or a link to the output itself or past the last
// changes nothing; so do the filter panes' edits, which need the
// application's flags (`apply_filter_edit`). "Undo Changes" reverts the editor here.
[[nodiscard]] EditAsk apply_profile_edit(ProfileEditor& editor, const ProfileEdit& edit);

} // namespace merovane::screen::editor
