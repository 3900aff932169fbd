// The unit's global settings as recovery mode reads them back (from the
// unit's report or the flash dump's meta page), each either a valid value
// of its field or the raw byte that is none, and the display texts of the
// recovery screen and the factory-reset comparison.
#pragma once

#include "dsp_protocol/flash_dump.h"
#include "dsp_protocol/global_settings.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace merovane::screen::recovery_mode {

struct SettingReadBack {
    std::uint8_t value = 0;
    bool valid = true;
    friend bool operator==(const SettingReadBack&, const SettingReadBack&) = default;
};

struct SettingsSnapshot {
    bool muted = false;
    SettingReadBack volume;
    SettingReadBack active_profile{1, true};
    SettingReadBack audio_source;
    SettingReadBack volume_mode;
    SettingReadBack display_brightness{12, true};
    SettingReadBack display_timeout{3, true};
    SettingReadBack full_scale_voltage{10, true};
    friend bool operator==(const SettingsSnapshot&, const SettingsSnapshot&) = default;
};

// Every field of a reported settings block, all valid.
[[nodiscard]] SettingsSnapshot snapshot_of(const dsp_protocol::GlobalSettings& settings);

// The settings bytes of the dump's meta page (0x3FF02 to 0x3FF08), each
// marked invalid when out of its range; mute is taken as off.
[[nodiscard]] SettingsSnapshot snapshot_from_dump(const dsp_protocol::FlashDump& dump);

// The reported settings when there are any; else the dump's page when its
// boot-meta state is 0, 1 or 3; else none ("could not be read").
[[nodiscard]] std::optional<SettingsSnapshot>
settings_snapshot(const std::optional<dsp_protocol::GlobalSettings>& reported,
                  const dsp_protocol::FlashDump& dump);

// Display texts; an invalid field reads "Invalid (N)".
[[nodiscard]] std::string brightness_text(SettingReadBack v);
[[nodiscard]] std::string timeout_text(SettingReadBack v);
[[nodiscard]] std::string volume_mode_text(SettingReadBack v);
[[nodiscard]] std::string full_scale_text(SettingReadBack v);
// "-30.0dB"; a muted unit reads "-0.0dB".
[[nodiscard]] std::string master_volume_text(bool muted, SettingReadBack volume);
[[nodiscard]] std::string active_profile_text(SettingReadBack v);
[[nodiscard]] std::string audio_source_text(SettingReadBack v);

// One row of the comparison with the factory defaults.
struct SettingComparison {
    std::string label;
    std::string current;
    std::string factory_default;
    bool differs = false;
};

// The seven rows in the screen's order: brightness, timeout, volume mode,
// full-scale voltage, master volume, active profile, audio source.
[[nodiscard]] std::array<SettingComparison, 7> compare_with_defaults(const SettingsSnapshot& s);

} // namespace merovane::screen::recovery_mode
