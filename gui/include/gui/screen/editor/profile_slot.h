// ProfileSlot: the state of one of a unit's four profile slots, and the
// operations that move whole profiles into and out of a loaded slot's editor.
// GUI thread only; none of them fails.
#pragma once

#include "dsp_protocol/profile/device_profile.h"
#include "dsp_protocol/types/model.h"
#include "dsp_protocol/types/profile_id.h"
#include "gui/screen/editor/profile_conversion.h"
#include "gui/screen/editor/profile_editor.h"

#include <array>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace merovane::screen::normal_mode {

namespace slot {
// Announced by the unit; its profile is still being read.
struct Reading {
    std::optional<dsp_protocol::ProfileName> name;
};
// Read: the profile in its editor (stored and edited halves).
struct Loaded {
    editor::ProfileEditor editor;
};
struct Empty {};
// The unit keeps a backup copy it can repair the slot from.
struct Damaged {};
// The read failed; the error's display text, and the name a `Reading` slot
// carried.
struct Unreadable {
    std::string error;
    std::optional<dsp_protocol::ProfileName> name;
};
} // namespace slot

using ProfileSlot =
    std::variant<slot::Reading, slot::Loaded, slot::Empty, slot::Damaged, slot::Unreadable>;
using ProfileSlots = std::array<ProfileSlot, 4>;

// The name's bytes before the first zero (all of them when there is none).
[[nodiscard]] std::string profile_name_to_string(const dsp_protocol::ProfileName& name);
[[nodiscard]] std::string channel_name_to_string(const dsp_protocol::ChannelName& name);

// A loaded slot whose editor is built from `profile` (both halves equal).
[[nodiscard]] ProfileSlot profile_editor_from(dsp_protocol::ProfileId slot,
                                              const dsp_protocol::DeviceProfile& profile);
// Replaces the slot, whatever its state, with `profile_editor_from`.
void load_slot_from_profile(ProfileSlots& slots, dsp_protocol::ProfileId slot,
                            const dsp_protocol::DeviceProfile& profile);

// Writes `profile` into the editor's edited values only, channel by channel
// up to the smaller count; the stored values stay, so differences show.
void load_profile_as_edits(editor::ProfileEditor& editor,
                           const dsp_protocol::DeviceProfile& profile);
// "Undo Changes": every edited value := its stored twin.
void revert_profile(editor::ProfileEditor& editor);
// Resets a slot to the model's default profile: a demo unit's slot gets a
// new editor (no changes shown); a physical unit's loaded slot takes the
// default profile as edits (96 kHz, "RCA"), so it shows changes until saved.
// A slot that is not loaded is left alone.
void reset_profile(ProfileSlots& slots, dsp_protocol::ProfileId slot, dsp_protocol::Model model,
                   bool demo);
// The source's edited values onto the destination, channel by channel up to
// the smaller count; the destination's stored values stay.
void copy_profile(editor::ProfileEditor& destination, const editor::ProfileEditor& source);

// Commits every value typed but not entered in the spin boxes of every loaded
// slot, whichever window shows it: what every save, export and unsaved-change
// check does first, so that what the user sees is what is written.
void commit_typed_values(ProfileSlots& slots);

// Commits typed-but-unapplied FIR texts, EQ-row coefficients and custom
// sections; crossovers are not touched.
void apply_unapplied_filter_edits(std::vector<editor::InputChannelEditor>& inputs);
void apply_unapplied_filter_edits(std::vector<editor::OutputChannelEditor>& outputs);
// Any channel holds filter edits that were typed but never applied.
[[nodiscard]] bool has_unapplied_filter_edits(const editor::ProfileEditor& editor);
// Any edited value differs from its stored twin (applied filters included).
[[nodiscard]] bool profile_has_unapplied_changes(const editor::ProfileEditor& editor);
// Whether a save, which commits every typed value first, would write
// something the unit does not hold: an edited value differs from its stored
// twin, or a value typed but not entered would. What enables a Save; the
// tab's "*" and "Undo Changes" follow the committed values alone.
[[nodiscard]] bool profile_has_changes_to_save(const editor::ProfileEditor& editor);

// The limit errors of the editor's current state on a unit of `model` with
// `firmware` (none: unknown), at the editor's edited sampling rate.
[[nodiscard]] std::vector<editor::ProfileLimitError>
check_profile_limits(const editor::ProfileEditor& editor, dsp_protocol::Model model,
                     std::optional<dsp_protocol::FwVersion> firmware);

// One EQ row per band, in order.
[[nodiscard]] std::vector<filter_editor::EqFilterRow>
eq_filter_rows_from_vec(std::vector<dsp::EqFilter> filters);
// Rebuilds a side from a crossover: none sets shape None and enabled, leaving
// the sub-editors; a crossover sets the shape, the switch and every shape's
// sub-editor from its values.
void set_crossover_editor(filter_editor::CrossoverEditor& side,
                          const std::optional<dsp::Crossover>& crossover);

} // namespace merovane::screen::normal_mode
