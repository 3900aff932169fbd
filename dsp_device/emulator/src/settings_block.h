// The 10-byte global settings block as the unit's firmware lays it out,
// shared by the settings page and the telemetry frame.
#pragma once

#include "base/bytes.h"
#include "dsp_protocol/global_settings.h"

#include <cstdint>

namespace dsp_device::emulator {

[[nodiscard]] inline base::Bytes settings_block(const dsp_protocol::GlobalSettings& s) {
    return {static_cast<std::uint8_t>(s.muted),
            s.volume,
            s.active_profile.value(),
            s.audio_source,
            s.volume_mode,
            s.display_brightness,
            s.display_timeout,
            s.full_scale_voltage,
            static_cast<std::uint8_t>(s.restart_required),
            static_cast<std::uint8_t>(s.in_standby)};
}

} // namespace dsp_device::emulator
