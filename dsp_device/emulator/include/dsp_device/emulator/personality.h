// How a unit's firmware release answers the identification requests: which
// requests it knows and how long its connect summary is.
#pragma once

#include "dsp_device/emulator/connect_summary_image.h"
#include "dsp_protocol/types/fw_version.h"

#include <cstdint>
#include <optional>

namespace dsp_device::emulator {

struct Personality {
    dsp_protocol::FwVersion firmware;
    // bcdDevice the unit enumerates with.
    std::uint16_t device_release = 0;
    bool answers_mode = false;           // 0x01
    bool answers_self_reset = false;     // 0xF0
    bool answers_upgrade_status = false; // 0x22
    // The connect summary's declared length; absent when 0x1C is unknown.
    std::optional<std::uint8_t> summary_length;
};

// The personality of a Kestavo-8 firmware row: 1.0, 1.1, 1.4, 1.6, 1.7, 1.8
// or 1.9 (any other version gets the row below it, as the host looks it up).
[[nodiscard]] Personality kestavo8_personality(dsp_protocol::FwVersion firmware);

} // namespace dsp_device::emulator
