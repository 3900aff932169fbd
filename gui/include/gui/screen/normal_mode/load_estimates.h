// The advisory processing-load estimates of the shown profile tab: the
// edited profile and the profile the unit holds, each a report or the
// reason there is none. Recomputed after every profile change; the
// on-device one only when what the unit holds may have changed.
#pragma once

#include "dsp_protocol/types/model.h"
#include "dsp_protocol/types/profile_id.h"
#include "sharc_cycles/estimate.h"

#include <cstdint>
#include <variant>

namespace merovane::screen::normal_mode {

struct ProfileSet;

enum class NoEstimate : std::uint8_t {
    // The edited values do not convert into a profile.
    NotConvertible = 0,
    // The slot has no profile from the unit.
    NoDeviceProfile = 1,
    // The slot is not loaded.
    NotLoaded = 2,
};

using LoadEstimate = std::variant<sharc_cycles::LoadReport, NoEstimate>;

struct DspLoadEstimates {
    LoadEstimate edited = NoEstimate::NotLoaded;
    LoadEstimate on_device = NoEstimate::NotLoaded;
    dsp_protocol::ProfileId slot = dsp_protocol::ProfileId::iter()[0];
};

// The headroom threshold of the advisory estimate.
inline constexpr double advisory_headroom = 0.85;

// Both estimates of the shown slot, with margins applied. Cannot fail.
// `known`, when given, are the estimates made before an edit of the slots'
// values, which leaves what each slot holds on the unit alone: its
// on-device estimate of the same slot is taken instead of made again.
[[nodiscard]] DspLoadEstimates estimate_dsp_load(const ProfileSet& profiles,
                                                 dsp_protocol::Model model,
                                                 const DspLoadEstimates* known = nullptr);

} // namespace merovane::screen::normal_mode
