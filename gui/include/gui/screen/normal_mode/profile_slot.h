// ProfileSlot: the state of one of a unit's four profile slots, and the
// stored/edited pair of a loaded profile.
#pragma once

#include "dsp_protocol/profile/device_profile.h"

#include <optional>
#include <string>
#include <variant>

namespace merovane::screen::normal_mode {

namespace slot {
// Announced by the unit; its profile is still being read.
struct Reading {
    std::optional<dsp_protocol::ProfileName> name;
    friend bool operator==(const Reading&, const Reading&) = default;
};
// Read: what the unit holds (or what was last saved) and what the user
// edits. The profile editor's own records replace `edited` once it exists.
struct Loaded {
    dsp_protocol::DeviceProfile stored;
    dsp_protocol::DeviceProfile edited;
    friend bool operator==(const Loaded&, const Loaded&) = default;
};
struct Empty {
    friend bool operator==(const Empty&, const Empty&) = default;
};
struct Damaged {
    friend bool operator==(const Damaged&, const Damaged&) = default;
};
// The read failed; the error's display text.
struct Unreadable {
    std::string error;
    friend bool operator==(const Unreadable&, const Unreadable&) = default;
};
} // namespace slot

using ProfileSlot =
    std::variant<slot::Reading, slot::Loaded, slot::Empty, slot::Damaged, slot::Unreadable>;

// A loaded slot whose profile is both stored and edited as `profile`.
[[nodiscard]] inline ProfileSlot loaded_slot(dsp_protocol::DeviceProfile profile) {
    return slot::Loaded{profile, std::move(profile)};
}

// The edits differ from what is stored.
[[nodiscard]] inline bool profile_has_unapplied_changes(const slot::Loaded& loaded) {
    return loaded.stored != loaded.edited;
}

// Makes `snapshot` the slot's stored state: the edits that were saved stop
// counting as changes, later edits still do.
inline void mark_profile_saved(slot::Loaded& loaded, dsp_protocol::DeviceProfile snapshot) {
    loaded.stored = std::move(snapshot);
}

} // namespace merovane::screen::normal_mode
