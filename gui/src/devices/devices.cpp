/*
 * Looks up which chart settings an editor uses and which identity an attached serial has.
 */
#include "gui/devices/devices.h"

namespace merovane::devices {

config::EditorType chart_editor_type(EditorType type) {
    switch (type) {
    case EditorType::EqFilters:
        return config::EditorType::Eq;
    case EditorType::Fir:
        return config::EditorType::Fir;
    case EditorType::Crossover:
        return config::EditorType::Crossover;
    }
    // A value the switch does not name gets the Eq charts.
    return config::EditorType::Eq;
}

std::optional<DeviceIdentity> Devices::attached_identity(dsp_protocol::SerialNumber serial) const {
    auto it = attached.find(serial);
    if (it == attached.end())
        return std::nullopt;
    // The model comes from the attached entry, so the identity is only as current as that entry.
    return DeviceIdentity::physical(serial, it->second.capabilities.model);
}

} // namespace merovane::devices
