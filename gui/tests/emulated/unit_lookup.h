// What every end-to-end test asks about the physical unit it plugged: its
// identity, its state in the application, whether its profiles are read
// and its shown slot saved, and a message addressed to it; and whether the
// application shows a toast.
// `PluggedKestavo8` asks all of it of one unit, named by its role in a test.
#pragma once

#include "gui/app/state.h"
#include "gui/devices/device_message.h"
#include "gui/devices/devices.h"
#include "gui/screen/editor/profile_slot.h"
#include "gui/vocabulary/message.h"

#include <memory>
#include <string>
#include <string_view>
#include <variant>

namespace merovane::testing {

inline devices::DeviceIdentity kestavo8_identity(std::string_view serial) {
    return devices::DeviceIdentity::physical(*dsp_protocol::parse_serial_number(serial),
                                             dsp_protocol::Model::Kestavo8);
}

inline const screen::normal_mode::DeviceState* unit_state(const app::AppState& s,
                                                          const devices::DeviceIdentity& id) {
    return screen::normal_mode::device_map_get(s.devices->units, id);
}

// All four profiles read (a unit not there has none).
inline bool profiles_read(const app::AppState& s, const devices::DeviceIdentity& id) {
    const auto* unit = unit_state(s, id);
    if (!unit)
        return false;
    for (const auto& slot : unit->profiles.slots)
        if (!std::holds_alternative<screen::normal_mode::slot::Loaded>(slot))
            return false;
    return true;
}

inline app::Message for_unit(const devices::DeviceIdentity& id,
                             screen::normal_mode::NormalModeMessage m) {
    return devices::to_unit(id, std::move(m));
}

// A Kestavo-8 an end-to-end test plugs, known by its serial.
struct PluggedKestavo8 {
    std::string serial;

    devices::DeviceIdentity id() const { return kestavo8_identity(serial); }
    const screen::normal_mode::DeviceState* state(const app::AppState& s) const {
        return unit_state(s, id());
    }
    bool read(const app::AppState& s) const { return profiles_read(s, id()); }
    // Read, and no command under way.
    bool ready(const app::AppState& s) const { return read(s) && !state(s)->pending; }
    // Nothing under way or open, and the shown slot as the unit holds it.
    bool idle_and_saved(const app::AppState& s) const {
        const auto* unit = state(s);
        if (!unit || unit->busy || unit->pending || unit->modal)
            return false;
        const auto* loaded = std::get_if<screen::normal_mode::slot::Loaded>(
            &unit->profiles.at(unit->profiles.shown_slot));
        return loaded && !screen::normal_mode::profile_has_unapplied_changes(loaded->editor);
    }
    app::Message message(screen::normal_mode::NormalModeMessage m) const {
        return for_unit(id(), std::move(m));
    }
};

inline bool has_toast(const app::AppState& s, std::string_view text) {
    for (const auto& t : s.toasts)
        if (t.text == text)
            return true;
    return false;
}

} // namespace merovane::testing
