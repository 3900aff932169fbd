// What the screen does with a slot's profile as a whole: the profile a save
// writes, the profile the unit holds, replacing a slot, edits that arrive as
// a whole profile (import, reset, copy, undo) and the questions the save
// asks. The screen reaches the slot's editor only through these.
#pragma once

#include "base/result.h"
#include "gui/screen/normal_mode/device_state.h"
#include "gui/screen/normal_mode/log_notation.h"

#include <vector>

namespace merovane::screen::normal_mode {

// The edited values converted into the profile a save writes, or every
// reason why they cannot be written.
[[nodiscard]] base::Result<dsp_protocol::DeviceProfile, std::vector<ProfileValidationError>>
profile_to_write(const slot::Loaded& loaded, const ProfileSet& profiles);

// The profile the slot's editor was built from (what the unit holds).
[[nodiscard]] const dsp_protocol::DeviceProfile* profile_on_device(const slot::Loaded& loaded);

// A fresh loaded slot of `profile`: stored and edited alike.
[[nodiscard]] ProfileSlot profile_editor_from(dsp_protocol::ProfileId slot,
                                              dsp_protocol::DeviceProfile profile);

// Replaces the slot, whatever its state, by a fresh editor of `profile`.
void load_slot_from_profile(ProfileSet& profiles, dsp_protocol::ProfileId slot,
                            dsp_protocol::DeviceProfile profile);

// Writes `profile` into the edited values only; channels pair up to the
// smaller count.
void load_profile_as_edits(slot::Loaded& loaded, const dsp_protocol::DeviceProfile& profile);

// "Undo Changes": edited values := stored values.
void revert_profile(slot::Loaded& loaded);

// Resets the slot to the model's default profile: a demo unit's slot becomes
// a fresh default editor; a physical unit's loaded slot gets the default as
// unsaved edits; any other slot is left alone.
void reset_profile(ProfileSet& profiles, dsp_protocol::ProfileId slot, dsp_protocol::Model model);

// The source's edited values onto the destination's edited values.
void copy_profile(slot::Loaded& destination, const slot::Loaded& source);

// Filter texts typed but not applied, and applying them.
[[nodiscard]] bool has_unapplied_filter_edits(const slot::Loaded& loaded);
void apply_unapplied_filter_edits(slot::Loaded& loaded);

// Commits the typed spin-box texts of the slot's editor.
void commit_spin_boxes(slot::Loaded& loaded);

} // namespace merovane::screen::normal_mode
