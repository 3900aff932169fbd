/*
 * Produces the order and the text of the device list. Physical units come from both the normal and
 * the recovery map, sorted by printed serial number and then by model, and the demo units follow.
 */
#include "gui/app/device_selector.h"

#include "gui/devices/devices.h"

#include <algorithm>
#include <fmt/format.h>

namespace merovane::app {

std::vector<devices::DeviceIdentity> sorted_device_keys(const AppState& state) {
    using devices::DeviceIdentity;
    const devices::Devices& d = *state.devices;
    std::vector<DeviceIdentity> physical;
    for (const auto& [id, unit] : d.units)
        if (!id.is_demo())
            physical.push_back(id);
    // This map is keyed by serial number alone, so the model is taken from the unit to form a full
    // identity.
    for (const auto& [serial, unit] : d.recovery_units)
        physical.push_back(DeviceIdentity::physical(serial, unit.model));
    auto printed = [](const DeviceIdentity& id) {
        return dsp_protocol::format_serial_number(id.serial);
    };
    // Serials are compared as printed text, so the order matches what the user reads. Sorting also
    // puts equal identities side by side, which the removal of duplicates below depends on.
    std::sort(physical.begin(), physical.end(),
              [&](const DeviceIdentity& a, const DeviceIdentity& b) {
                  const auto pa = printed(a);
                  const auto pb = printed(b);
                  if (pa != pb)
                      return pa < pb;
                  return a.model < b.model; // Kestavo8 is 0
              });
    // A unit in both maps is listed once.
    physical.erase(std::unique(physical.begin(), physical.end()), physical.end());
    // Added after the sort, so demo units stay at the end, Kestavo-8 first.
    for (auto model : {dsp_protocol::Model::Kestavo8, dsp_protocol::Model::Kestavo4})
        if (d.units.contains(DeviceIdentity::demo(model)))
            physical.push_back(DeviceIdentity::demo(model));
    return physical;
}

std::string device_entry_text(const devices::DeviceIdentity& identity) {
    if (identity.is_demo())
        return fmt::format("Demo {}", dsp_protocol::to_string(identity.model));
    return fmt::format("{} {}", dsp_protocol::to_string(identity.model),
                       dsp_protocol::format_serial_number(identity.serial));
}

} // namespace merovane::app
