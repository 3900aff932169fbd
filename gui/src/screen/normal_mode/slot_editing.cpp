/*
 * Offers the slot operations for a slot that keeps two whole profile records, stored for the
 * device's side and edited for the user's. Loading from the device replaces both, loading as
 * edits, copying and resetting a real unit touch only edited, and reverting copies stored over it.
 * As there is no typed text between the two, the functions about unapplied text have nothing to
 * do.
 */
#include "gui/screen/normal_mode/slot_editing.h"

#include "dsp_protocol/default_profile.h"

#include <algorithm>

namespace merovane::screen::normal_mode {

base::Result<dsp_protocol::DeviceProfile, std::vector<ProfileValidationError>>
profile_to_write(const slot::Loaded& loaded, const ProfileSet&) {
    // The edited profile is already a profile record; the editor's own
    // conversion brings the limit and DAC-shape checks with it.
    return loaded.edited;
}

// Points into the slot, so it is valid only until that slot is replaced.
const dsp_protocol::DeviceProfile* profile_on_device(const slot::Loaded& loaded) {
    return &loaded.stored;
}

ProfileSlot profile_editor_from(dsp_protocol::ProfileId, dsp_protocol::DeviceProfile profile) {
    return loaded_slot(std::move(profile));
}

void load_slot_from_profile(ProfileSet& profiles, dsp_protocol::ProfileId slot,
                            dsp_protocol::DeviceProfile profile) {
    profiles.at(slot) = profile_editor_from(slot, std::move(profile));
}

void load_profile_as_edits(slot::Loaded& loaded, const dsp_protocol::DeviceProfile& profile) {
    auto& edited = loaded.edited;
    edited.meta = profile.meta;
    edited.inputs = profile.inputs;
    // Outputs are copied only as far as both profiles have them, so the edited profile keeps its
    // number of outputs; the inputs are taken over whole.
    const std::size_t n = std::min(edited.outputs.size(), profile.outputs.size());
    for (std::size_t i = 0; i < n; ++i)
        edited.outputs[i] = profile.outputs[i];
}

void revert_profile(slot::Loaded& loaded) {
    loaded.edited = loaded.stored;
}

void reset_profile(ProfileSet& profiles, dsp_protocol::ProfileId slot, dsp_protocol::Model model) {
    // On a demo unit the defaults become the stored side as well, so the slot shows no changes
    // afterwards.
    if (profiles.demo) {
        profiles.at(slot) = profile_editor_from(slot, dsp_protocol::default_channels(model));
        return;
    }
    if (auto* loaded = std::get_if<slot::Loaded>(&profiles.at(slot)))
        load_profile_as_edits(*loaded, dsp_protocol::default_channels(model));
}

void copy_profile(slot::Loaded& destination, const slot::Loaded& source) {
    load_profile_as_edits(destination, source.edited);
}

bool has_unapplied_filter_edits(const slot::Loaded&) {
    // The stored/edited pair keeps no typed filter texts.
    return false;
}

void apply_unapplied_filter_edits(slot::Loaded&) {}

void commit_spin_boxes(slot::Loaded&) {}

} // namespace merovane::screen::normal_mode
