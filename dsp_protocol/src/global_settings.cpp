/*
 * Checks and decodes the global settings block. parse_global_settings applies the rules in table
 * order, stops at the first refusal and fills the struct once all have passed. check_settings_byte
 * also serves callers holding single values, such as the legacy page check of the flash dump.
 */
#include "dsp_protocol/global_settings.h"

#include <array>
#include <string_view>

namespace dsp_protocol {

namespace {

// The table supplies order and message, in_range the limits; a new settings byte needs an entry in
// both.
struct ByteRule {
    SettingsByte byte;
    std::string_view error;
};

// In the order the decoder checks them.
constexpr std::array<ByteRule, 8> byte_rules = {{
    {SettingsByte::ActiveProfile, "invalid active profile"},
    {SettingsByte::AudioSource, "invalid audio source"},
    {SettingsByte::VolumeMode, "invalid volume mode"},
    {SettingsByte::DisplayBrightness, "invalid display brightness"},
    {SettingsByte::DisplayTimeout, "invalid display timeout"},
    {SettingsByte::FullScaleVoltage, "invalid target fullscale voltage"},
    {SettingsByte::RestartRequired, "invalid restart required value"},
    {SettingsByte::InStandby, "invalid in standby value"},
}};

bool in_range(SettingsByte byte, std::uint8_t v) {
    switch (byte) {
    case SettingsByte::ActiveProfile:
        return v >= 1 && v <= 4;
    case SettingsByte::AudioSource:
        return v <= 2;
    case SettingsByte::VolumeMode:
        return v <= 1;
    case SettingsByte::DisplayBrightness:
        // Accepts 0, 3, 6, 9, 12 and 15; 13 is refused.
        return v <= 15 && v % 3 == 0;
    case SettingsByte::DisplayTimeout:
        return v <= 3;
    case SettingsByte::FullScaleVoltage:
        return v <= 10;
    case SettingsByte::RestartRequired:
    case SettingsByte::InStandby:
        return v <= 1;
    }
    return false;
}

} // namespace

base::Result<void, std::string> check_settings_byte(SettingsByte byte, std::uint8_t value) {
    if (in_range(byte, value))
        return {};
    for (const auto& rule : byte_rules)
        if (rule.byte == byte)
            return base::Err(std::string(rule.error));
    return base::Err(std::string("invalid settings byte"));
}

base::Result<GlobalSettings, std::string> parse_global_settings(base::ByteSpan bytes) {
    if (bytes.size() != global_settings_length)
        return base::Err(std::string("GlobalSettings expects 10 bytes of data to parse"));
    // The enumerator's value is the byte's offset. Bytes 0 and 1 have no rule, so no value of
    // theirs is refused.
    for (const auto& rule : byte_rules)
        BASE_TRY(check_settings_byte(rule.byte, bytes[static_cast<std::size_t>(rule.byte)]));

    GlobalSettings s;
    // A value other than 1 reads as not muted.
    s.muted = bytes[0] == 1;
    s.volume = bytes[1];
    // The dereference relies on the active profile rule having let through just 1 to 4.
    s.active_profile = *ProfileId::from_byte(bytes[2]);
    s.audio_source = bytes[3];
    s.volume_mode = bytes[4];
    s.display_brightness = bytes[5];
    s.display_timeout = bytes[6];
    s.full_scale_voltage = bytes[7];
    s.restart_required = bytes[8] == 1;
    s.in_standby = bytes[9] == 1;
    return s;
}

} // namespace dsp_protocol
