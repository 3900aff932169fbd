/*
 * Judges a raw flash dump: whether a profile slot is committed, damaged or repairable from the
 * copy zone, and which of the two boot meta pages can be used. FlashDump::from_bytes fixes the
 * total size, and the later reads at fixed offsets rely on that. Slots are judged by marker bytes
 * together with parse_profile, pages by a CRC or by value ranges, depending on their tag byte.
 */
#include "dsp_protocol/flash_dump.h"

#include "dsp_protocol/crc32.h"
#include "dsp_protocol/default_profile.h"
#include "dsp_protocol/global_settings.h"
#include "dsp_protocol/profile/image_layout.h"
#include "dsp_protocol/profile/parse_profile.h"

#include <algorithm>

namespace dsp_protocol {

namespace {

// A block whose first 256 bytes are all zero was never written, whatever its marker says.
bool head_all_zero(base::ByteSpan bytes, std::size_t at) {
    const auto head = bytes.subspan(at, 256);
    return std::all_of(head.begin(), head.end(), [](std::uint8_t b) { return b == 0; });
}

// Erased flash reads 0xFF, so it fails both byte tests; an all-zero block passes them and is
// caught by the head test.
bool committed_image(base::ByteSpan bytes, std::size_t base, std::size_t marker) {
    return bytes[marker] == 0 && bytes[base] <= 1 && !head_all_zero(bytes, base);
}

// The copy zone names one slot, so at most one slot can be repaired from it.
bool backup_for(base::ByteSpan bytes, ProfileId slot) {
    const std::uint8_t named = bytes[flash::copy_zone_slot];
    return committed_image(bytes, flash::copy_zone_offset, flash::copy_zone_marker) &&
           ProfileId::from_byte(named).has_value() && named == slot.value();
}

// Bytes 3..8 of a legacy page are the settings block's bytes 2..7.
bool legacy_ranges_hold(base::ByteSpan page) {
    constexpr SettingsByte checked[] = {
        SettingsByte::ActiveProfile,  SettingsByte::AudioSource,
        SettingsByte::VolumeMode,     SettingsByte::DisplayBrightness,
        SettingsByte::DisplayTimeout, SettingsByte::FullScaleVoltage,
    };
    for (SettingsByte byte : checked)
        if (!check_settings_byte(byte, page[static_cast<std::size_t>(byte) + 1]).has_value())
            return false;
    return true;
}

bool tagged(base::ByteSpan page) {
    return page[250] == flash::boot_meta_tag;
}
bool finished(base::ByteSpan page) {
    return page[255] == 0;
}

// The CRC covers bytes 0 to 250, tag included, and sits in 251 to 254. Byte 255, the finished
// marker, stays outside it.
bool crc_matches(base::ByteSpan page) {
    return crc32_ieee(page.first(251)) == base::ByteReader(page).u32_at(251).value();
}

} // namespace

std::optional<FlashDump> FlashDump::from_bytes(std::shared_ptr<const base::Bytes> bytes) {
    if (!bytes || bytes->size() != size)
        return std::nullopt;
    return FlashDump(std::move(bytes));
}

DumpSlotState classify_dump_slot(const FlashDump& dump, Model model, ProfileId slot,
                                 const DeviceProfile* written_this_session) {
    if (written_this_session != nullptr)
        return {DumpSlotState::Valid{true}};
    const base::ByteSpan bytes = dump.bytes();
    // Slot values are used unshifted: slot 2 starts at 2 × block_size.
    const std::size_t base = slot.value() * FlashDump::block_size;
    auto parsed = parse_profile(bytes.subspan(base, image::size), model);

    // The marker decides first, so a committed image that does not parse is Invalid even when the
    // copy zone names this slot.
    if (committed_image(bytes, base, base + flash::commit_marker_offset)) {
        if (!parsed)
            return {DumpSlotState::Invalid{std::move(parsed).error()}};
        return {DumpSlotState::Valid{*parsed == default_channels(model)}};
    }
    if (backup_for(bytes, slot))
        return {DumpSlotState::RepairableFromBackup{}};
    if (!parsed)
        return {DumpSlotState::Invalid{std::move(parsed).error()}};
    return {DumpSlotState::EmptyOrDamaged{}};
}

bool boot_meta_page_valid(base::ByteSpan page) {
    if (page.size() != flash::boot_meta_page_size)
        return false;
    return tagged(page) ? crc_matches(page) : legacy_ranges_hold(page);
}

BootMetaVerdict check_boot_meta_pages(const FlashDump& dump) {
    const auto primary =
        dump.bytes().subspan(flash::primary_boot_meta_page, flash::boot_meta_page_size);
    const auto backup =
        dump.bytes().subspan(flash::backup_boot_meta_page, flash::boot_meta_page_size);
    // A finished primary settles the matter unless its CRC fails; then the backup must be
    // finished, tagged and matching, and a legacy backup does not count.
    if (finished(primary)) {
        if (!tagged(primary))
            return BootMetaVerdict::Legacy;
        if (crc_matches(primary))
            return BootMetaVerdict::Committed;
        return finished(backup) && tagged(backup) && crc_matches(backup)
                   ? BootMetaVerdict::BackupValid
                   : BootMetaVerdict::Unreadable;
    }
    // With an unfinished primary, a legacy backup is accepted too, and a good backup wins over a
    // primary that would itself pass.
    if (finished(backup) && boot_meta_page_valid(backup))
        return BootMetaVerdict::BackupValid;
    return boot_meta_page_valid(primary) ? BootMetaVerdict::Unfinished
                                         : BootMetaVerdict::Unreadable;
}

} // namespace dsp_protocol
