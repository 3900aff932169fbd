// The unit's 10-byte global settings block (volume, mute, active profile,
// source, front panel and output), as the connect summary, every telemetry
// frame and the settings page carry it. Pure decoding; no I/O.
#pragma once

#include "base/bytes.h"
#include "base/result.h"
#include "dsp_protocol/types.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace dsp_protocol {

inline constexpr std::size_t global_settings_length = 10;

// The decoded block; a small copyable value.
struct GlobalSettings {
    bool muted = false;
    std::uint8_t volume = 0;
    ProfileId active_profile = ProfileId::iter()[0];
    std::uint8_t audio_source = 0;
    std::uint8_t volume_mode = 0;
    std::uint8_t display_brightness = 0;
    std::uint8_t display_timeout = 0;
    // An index of the output full-scale voltage step, 0 to 10.
    std::uint8_t full_scale_voltage = 0;
    bool restart_required = false;
    bool in_standby = false;

    friend bool operator==(const GlobalSettings&, const GlobalSettings&) = default;
};

// The bytes of the block the unit constrains, by their offset in the block.
enum class SettingsByte : std::uint8_t {
    ActiveProfile = 2,
    AudioSource = 3,
    VolumeMode = 4,
    DisplayBrightness = 5,
    DisplayTimeout = 6,
    FullScaleVoltage = 7,
    RestartRequired = 8,
    InStandby = 9,
};

// Whether `value` is one the unit defines for that byte of the block; on
// failure, the decoder's text for that byte ("invalid audio source", ...).
// Setting changes use it to refuse a value the unit would store and then
// report back as an undecodable block.
[[nodiscard]] base::Result<void, std::string> check_settings_byte(SettingsByte byte,
                                                                  std::uint8_t value);

// Decodes exactly 10 bytes. Checks the length, then bytes 2 to 9 in order, and
// fails with the text of the first check that fails; bytes 0 and 1 are never
// refused (byte 0 means muted only when it is 1).
[[nodiscard]] base::Result<GlobalSettings, std::string> parse_global_settings(base::ByteSpan bytes);

} // namespace dsp_protocol
