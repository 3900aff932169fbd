// Opening a unit that has loaded in normal mode: its slots and settings, the
// dialog it opens with, and the recovery image it keeps for later.
#pragma once

#include "dsp_device/session/load_result.h"
#include "dsp_device/session/session_event.h"
#include "gui/screen/normal_mode/device_state.h"

#include <span>

namespace merovane::screen::normal_mode {

// The initial slot of an announced slot state; none (the unit gave no
// entry) reads as Reading without a name.
[[nodiscard]] ProfileSlot initial_slot(const std::optional<dsp_protocol::SlotState>& state);

// Builds the unit's state. `continue_upgrade` is set when the unit detached
// after a firmware upgrade was written to it; `carried` is the Kestavo-8
// upgrade sets the application carries (kept for a Kestavo-8 only) and
// `recovery` its recovery image. A factory image the unit's firmware can no
// longer fall back to is planned for rewriting with `recovery`; when nothing
// stands in the way the rewrite is started (busy, dialog and the deferred
// command the caller flushes). Never fails: an inconsistent report becomes
// a dialog and a log line.
[[nodiscard]] DeviceState
open_normal_mode(dsp_protocol::SerialNumber serial, const dsp_device::session::AttachedUnit& unit,
                 const dsp_device::session::LoadedUnit& load, bool continue_upgrade,
                 std::span<const dsp_device::capability::firmware::FirmwareBundle> carried,
                 const std::optional<dsp_device::capability::firmware::RebaseImage>& recovery);

} // namespace merovane::screen::normal_mode
