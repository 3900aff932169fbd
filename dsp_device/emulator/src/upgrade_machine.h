// The emulated upgrade and recovery image handlers, installed by
// install_firmware.
#pragma once

#include "base/bytes.h"
#include "dsp_device/capability/capabilities.h"
#include "dsp_device/emulator/firmware.h"

#include <memory>

namespace dsp_device::emulator {

// Registers 0x05, and by the firmware's capabilities 0x06, 0x1A, and on
// firmware that reports its upgrade status 0x22, 0x24 and 0x23.
void install_upgrade(Unit& unit, const std::shared_ptr<FirmwareState>& state,
                     const capability::Capabilities& caps);

// Whether the unit holds a whole upgrade that a restart installs.
[[nodiscard]] bool upgrade_complete(const EmulatedUpgrade& upgrade);

// Feeds bulk OUT data to an upgrade that expects it; false when no upgrade
// takes the bytes (they are then the profile write's).
bool upgrade_bulk_out(FirmwareState& state, base::ByteSpan data);

// The unit leaves the bus and comes back, at a new address, as a new unit
// running `firmware` with the same identity and the same stored profiles,
// settings, calibration and flash. Runs in a handler (the unit is locked).
void restart_unit(Unit& unit, FirmwareState& state, dsp_protocol::FwVersion firmware);

} // namespace dsp_device::emulator
