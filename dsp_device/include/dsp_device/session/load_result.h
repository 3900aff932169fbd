// What the device load learned about a unit: its settings, slots and
// calibration in normal mode, or a copy of its flash in recovery mode.
#pragma once

#include "dsp_device/capability/calibration.h"
#include "dsp_protocol/connect_summary.h"
#include "dsp_protocol/flash_dump.h"
#include "dsp_protocol/global_settings.h"

#include <array>
#include <cstdint>
#include <optional>
#include <variant>

namespace dsp_device::session {

struct LoadedUnit {
    // Absent when the unit has no connect summary.
    std::optional<dsp_protocol::ConnectSummary> connect_summary;
    // Read only together with the connect summary.
    std::optional<capability::CalibrationData> calibration;
    dsp_protocol::GlobalSettings global_settings;
    // Slot 1 first; none: not known (no connect summary), which counts as
    // readable for the background reads.
    std::array<std::optional<dsp_protocol::SlotState>, 4> slots{};
    // 4, 3 or 1 from the summary's byte 9; none without a summary.
    std::optional<std::uint8_t> telemetry_presence;
};

struct RecoveryLoad {
    dsp_protocol::FlashDump dump;
    // Absent when the summary could not be read or the unit has none.
    std::optional<dsp_protocol::BootMeta> boot_meta;
};

using LoadResult = std::variant<LoadedUnit, RecoveryLoad>;

} // namespace dsp_device::session
