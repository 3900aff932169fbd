/*
 * Brings the device's global settings into one form, SettingsSnapshot, whether they were reported
 * by the device or read from a flash dump, and turns them into display text. Each value travels as
 * its raw byte with a validity flag, so a bad byte can still be shown as a number. The text
 * functions check ranges again, because reported values are flagged valid without a test.
 * compare_with_defaults joins it all into rows beside the factory values.
 */
#include "gui/screen/recovery_mode/settings_snapshot.h"

#include <array>
#include <fmt/format.h>
#include <string_view>

namespace merovane::screen::recovery_mode {
namespace {

// Two bytes into the page at 0x3FF00; the seven settings bytes follow one another from here.
constexpr std::size_t page_settings = 0x3FF02;

std::string invalid(std::uint8_t raw) {
    return fmt::format("Invalid ({})", raw);
}

SettingReadBack checked(std::uint8_t raw, bool valid) {
    return {raw, valid};
}

// Accepts 0, 3, 6, 9, 12 and 15, one for each of the six brightness names.
bool valid_brightness(std::uint8_t v) {
    return v <= 15 && v % 3 == 0;
}

template <std::size_t N>
std::string by_table(SettingReadBack v, const std::array<std::string_view, N>& table) {
    // The size check keeps the lookup in bounds even when the flag says valid. With the timeouts
    // table 3 gives "120s" and 4 gives "Invalid (4)".
    if (!v.valid || v.value >= N)
        return invalid(v.value);
    return std::string(table[v.value]);
}

constexpr std::array<std::string_view, 4> timeouts{"Never", "30s", "60s", "120s"};
constexpr std::array<std::string_view, 2> volume_modes{"Dynamic", "Fixed"};
constexpr std::array<std::string_view, 3> sources{"USB Audio", "S/PDIF Coaxial", "S/PDIF Optical"};
constexpr std::array<std::string_view, 6> brightness_names{"One",  "Two",  "Three",
                                                           "Four", "Five", "Six"};

} // namespace

// Marks every value as valid without looking at it; the range checks are left to the text
// functions.
SettingsSnapshot snapshot_of(const dsp_protocol::GlobalSettings& g) {
    SettingsSnapshot s;
    s.muted = g.muted;
    s.volume = {g.volume, true};
    s.active_profile = {g.active_profile.value(), true};
    s.audio_source = {g.audio_source, true};
    s.volume_mode = {g.volume_mode, true};
    s.display_brightness = {g.display_brightness, true};
    s.display_timeout = {g.display_timeout, true};
    s.full_scale_voltage = {g.full_scale_voltage, true};
    return s;
}

SettingsSnapshot snapshot_from_dump(const dsp_protocol::FlashDump& dump) {
    // The dump is always a whole flash, far longer than the page.
    const auto page = dump.bytes().subspan(page_settings, 7);
    SettingsSnapshot s;
    // No mute state is taken from the dump, so the volume text shows the stored level.
    s.muted = false;
    // Every byte value counts as a volume, so this one has no range to check.
    s.volume = checked(page[0], true);
    s.active_profile = checked(page[1], page[1] >= 1 && page[1] <= 4);
    s.audio_source = checked(page[2], page[2] <= 2);
    s.volume_mode = checked(page[3], page[3] <= 1);
    s.display_brightness = checked(page[4], valid_brightness(page[4]));
    s.display_timeout = checked(page[5], page[5] <= 3);
    s.full_scale_voltage = checked(page[6], page[6] <= 10);
    return s;
}

std::optional<SettingsSnapshot>
settings_snapshot(const std::optional<dsp_protocol::GlobalSettings>& reported,
                  const dsp_protocol::FlashDump& dump) {
    // Reported settings win, and the dump is then not examined at all.
    if (reported)
        return snapshot_of(*reported);
    switch (dsp_protocol::check_boot_meta_pages(dump)) {
    case dsp_protocol::BootMetaVerdict::Committed:
    case dsp_protocol::BootMetaVerdict::Legacy:
    case dsp_protocol::BootMetaVerdict::Unfinished:
        return snapshot_from_dump(dump);
    case dsp_protocol::BootMetaVerdict::BackupValid:
    case dsp_protocol::BootMetaVerdict::Unreadable:
        // No snapshot is made from a page in either of these states, so the caller gets nullopt
        // and no doubtful values.
        break;
    }
    return std::nullopt;
}

std::string brightness_text(SettingReadBack v) {
    if (!v.valid || !valid_brightness(v.value))
        return invalid(v.value);
    // Dividing by the step of 3 gives the index: 12 becomes 4, which is "Five".
    return std::string(brightness_names[v.value / 3]);
}

std::string timeout_text(SettingReadBack v) {
    return by_table(v, timeouts);
}

std::string volume_mode_text(SettingReadBack v) {
    return by_table(v, volume_modes);
}

std::string full_scale_text(SettingReadBack v) {
    if (!v.valid || v.value > 10)
        return invalid(v.value);
    // 2.00/4.0 V in steps of 0.05/0.1 V, kept in hundredths to stay exact.
    const unsigned low = 200 + 5U * v.value;
    // A value of 3 gives 215 and 43, shown as "2.15/4.3V"; the top value 10 gives "2.50/5.0V".
    const unsigned high = 40 + v.value;
    return fmt::format("{}.{:02}/{}.{}V", low / 100, low % 100, high / 10, high % 10);
}

std::string master_volume_text(bool muted, SettingReadBack volume) {
    const unsigned level = muted ? 0 : volume.value;
    // The level counts half decibels below zero: 60 reads "-30.0dB" and 61 reads "-30.5dB".
    return fmt::format("-{}.{}dB", level / 2, level % 2 == 0 ? 0 : 5);
}

std::string active_profile_text(SettingReadBack v) {
    if (!v.valid || v.value < 1 || v.value > 4)
        return invalid(v.value);
    return fmt::format("Profile {}", v.value);
}

std::string audio_source_text(SettingReadBack v) {
    return by_table(v, sources);
}

// Each factory setting appears twice, as display text and as the raw number to compare with, such
// as "Five" and 12. Change both together, or a row could be flagged as differing while showing two
// equal texts.
std::array<SettingComparison, 7> compare_with_defaults(const SettingsSnapshot& s) {
    auto row = [](std::string label, std::string current, std::string def, bool differs) {
        return SettingComparison{std::move(label), std::move(current), std::move(def), differs};
    };
    // An invalid value counts as different even if its raw byte equals the factory one.
    const auto off = [](SettingReadBack v, std::uint8_t factory) {
        return !v.valid || v.value != factory;
    };
    return {
        row("Display brightness:", brightness_text(s.display_brightness), "Five",
            off(s.display_brightness, 12)),
        row("Display timeout:", timeout_text(s.display_timeout), "120s", off(s.display_timeout, 3)),
        row("Volume mode:", volume_mode_text(s.volume_mode), "Dynamic", off(s.volume_mode, 0)),
        row("Target FS Voltage:", full_scale_text(s.full_scale_voltage), "2.50/5.0V",
            off(s.full_scale_voltage, 10)),
        row("Master volume:", master_volume_text(s.muted, s.volume), "-30.0dB",
            s.muted || off(s.volume, 60)),
        row("Active profile:", active_profile_text(s.active_profile), "Profile 1",
            off(s.active_profile, 1)),
        row("Audio source:", audio_source_text(s.audio_source), "USB Audio",
            off(s.audio_source, 0)),
    };
}

} // namespace merovane::screen::recovery_mode
