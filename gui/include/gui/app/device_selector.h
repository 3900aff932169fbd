// The order of the device selector: physical units (normal and recovery
// mode) by their printed serial number, a Kestavo-8 before a Kestavo-4 of
// the same serial, then the demo Kestavo-8, then the demo Kestavo-4.
#pragma once

#include "gui/app/state.h"
#include "gui/unit/device_identity.h"

#include <string>
#include <vector>

namespace merovane::app {

[[nodiscard]] std::vector<devices::DeviceIdentity> sorted_device_keys(const AppState& state);

// The entry's text: "Kestavo-8 0123-4567-89AB-CDEF" or "Demo Kestavo-8".
[[nodiscard]] std::string device_entry_text(const devices::DeviceIdentity& identity);

} // namespace merovane::app
