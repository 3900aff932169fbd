/*
 * Prices the DSP load of the profile in the shown slot twice: as edited on screen, and as the unit
 * holds it. Both take the same path, from editor to device profile to workload to cycle estimate,
 * and a step that fails gives a NoEstimate reason instead of a figure. The second price can be
 * taken over from an earlier result, since an edit does not change what the unit holds.
 */
#include "gui/screen/normal_mode/load_estimates.h"

#include "dsp_protocol/workload.h"
#include "gui/screen/editor/profile_slot.h"
#include "gui/screen/normal_mode/device_state.h"
#include "sharc_cycles/calibration.h"

#include <optional>

namespace merovane::screen::normal_mode {
namespace {

// The caller names the reason to return when the estimate fails, which lets both halves share this
// code: NotConvertible for the edited profile, NoDeviceProfile for the stored one.
LoadEstimate priced(const dsp_protocol::DeviceProfile& profile, const ProfileSet& profiles,
                    dsp_protocol::Model model, const sharc_cycles::Calibration& calibration,
                    NoEstimate otherwise) {
    const auto workload =
        dsp_protocol::build_workload(profile, model, profiles.per_channel_enable ? 1 : 0);
    auto report = sharc_cycles::estimate(workload, calibration, false, advisory_headroom);
    if (!report)
        return otherwise;
    return std::move(*report);
}

// What the unit holds: the editor's stored half.
std::optional<dsp_protocol::DeviceProfile> profile_on_device(const editor::ProfileEditor& e,
                                                             const ProfileSet& profiles) {
    // The revert works on a copy, so the edits on screen are kept.
    auto stored = e;
    revert_profile(stored);
    auto profile = editor::profile_from_editor(stored, profiles.model, profiles.firmware);
    if (!profile)
        return std::nullopt;
    return std::move(profile).value();
}

} // namespace

DspLoadEstimates estimate_dsp_load(const ProfileSet& profiles, dsp_protocol::Model model,
                                   const DspLoadEstimates* known) {
    DspLoadEstimates out;
    out.slot = profiles.shown_slot;
    const auto* loaded = std::get_if<slot::Loaded>(&profiles.at(profiles.shown_slot));
    if (!loaded)
        return out;
    const auto calibration = sharc_cycles::calibration_for(model, profiles.firmware);
    auto edited = editor::profile_from_editor(loaded->editor, profiles.model, profiles.firmware);
    out.edited = edited ? priced(*edited, profiles, model, calibration, NoEstimate::NotConvertible)
                        : LoadEstimate(NoEstimate::NotConvertible);
    // Pricing the unit's own profile reverts a copy of the whole editor:
    // with hundreds of filters that is most of an edit's estimate.
    if (known && known->slot == out.slot &&
        !(std::holds_alternative<NoEstimate>(known->on_device) &&
          std::get<NoEstimate>(known->on_device) == NoEstimate::NotLoaded)) {
        // Only the slot and the NotLoaded reason are tested, so the caller must pass null once the
        // stored profile, model or firmware behind the known figure has changed. A known
        // NoDeviceProfile is taken over too.
        out.on_device = known->on_device;
        return out;
    }
    const auto on_device = profile_on_device(loaded->editor, profiles);
    out.on_device =
        on_device ? priced(*on_device, profiles, model, calibration, NoEstimate::NoDeviceProfile)
                  : LoadEstimate(NoEstimate::NoDeviceProfile);
    return out;
}

} // namespace merovane::screen::normal_mode
