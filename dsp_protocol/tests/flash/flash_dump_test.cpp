/*
 * Tests how a raw flash dump is judged: the state of each profile slot, and the verdict on the
 * primary and backup boot meta pages. Helpers build a dump with four committed default profiles,
 * and the tests then damage chosen bytes. A slot's outcome depends on its commit marker, its
 * contents and a possible backup in the copy zone, while a page's depends on its tag, CRC,
 * settings and finish marker.
 */
#include "dsp_protocol/crc32.h"
#include "dsp_protocol/default_profile.h"
#include "dsp_protocol/flash_dump.h"
#include "dsp_protocol/profile/serialise_profile.h"

#include <gtest/gtest.h>
#include <memory>

namespace dsp_protocol {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The image ends below the commit marker at 0x3EF00, so writing or clearing an image leaves the
// marker as it was.
constexpr std::size_t image_size = 0x37C00;

// The image of the default profile, byte by byte: version 1, analogue, 96 kHz,
// no name, and every output header holding its own index as link partner
// (flags bits 5-7) with source mask 0; every other byte zero.
void write_default_image(Bytes& dump, std::size_t base, std::size_t outputs) {
    // Clearing first matters because the dump starts as 0xFF, and the default image is zero apart
    // from the bytes set below.
    std::fill(dump.begin() + static_cast<std::ptrdiff_t>(base),
              dump.begin() + static_cast<std::ptrdiff_t>(base + image_size), 0);
    dump[base] = 1;
    // Output headers are 24 bytes each, starting at 64, with the flags at offset 7. Output 3
    // therefore writes 0x60 at image offset 143.
    for (std::size_t i = 0; i < outputs; ++i)
        dump[base + 64 + 24 * i + 7] = static_cast<std::uint8_t>(i << 5);
}

// Commit markers of the profile blocks and the copy zone.
std::size_t marker(std::size_t slot) {
    // Slot 1 gives 0x7EF00. The copy zone sits where a fifth slot would be, which puts its marker
    // at 0x17EF00.
    return slot * 0x40000 + 0x3EF00;
}

// A dump whose four slots hold committed default images and whose copy zone
// and boot meta pages are erased.
Bytes dump_bytes(std::size_t outputs = 8) {
    // The dump is six blocks of 0x40000 bytes: block 0, then slots 1 to 4, then the copy zone at
    // 0x140000. Bytes of 0xFF represent erased flash.
    Bytes b(0x180000, 0xFF);
    for (std::size_t slot = 1; slot <= 4; ++slot) {
        write_default_image(b, slot * 0x40000, outputs);
        b[marker(slot)] = 0;
    }
    return b;
}

FlashDump wrap(Bytes bytes) {
    // The result is dereferenced without a test, so the bytes must have the exact dump length.
    return *FlashDump::from_bytes(std::make_shared<const Bytes>(std::move(bytes)));
}

DumpSlotState classify(const Bytes& b, std::uint8_t slot, Model model = Model::Kestavo8) {
    // The bytes are copied for each call, so a test can go on editing its buffer. The null pointer
    // means that no profile was written in this session.
    return classify_dump_slot(wrap(b), model, *ProfileId::from_byte(slot), nullptr);
}

// The flag in Valid tells an untouched default profile (true) from an edited one (false).
const DumpSlotState valid_default{DumpSlotState::Valid{true}};
const DumpSlotState valid_edited{DumpSlotState::Valid{false}};
const DumpSlotState repairable{DumpSlotState::RepairableFromBackup{}};
const DumpSlotState damaged{DumpSlotState::EmptyOrDamaged{}};

TEST(FlashDump, OnlyExactLength) {
    // One byte too few, one too many and a null pointer must all be refused.
    EXPECT_FALSE(FlashDump::from_bytes(std::make_shared<const Bytes>(0x17FFFF)).has_value());
    EXPECT_FALSE(FlashDump::from_bytes(std::make_shared<const Bytes>(0x180001)).has_value());
    EXPECT_FALSE(FlashDump::from_bytes(nullptr).has_value());
    EXPECT_TRUE(FlashDump::from_bytes(std::make_shared<const Bytes>(0x180000)).has_value());
}

TEST(DumpSlot, CommittedDefaultAndEdited) {
    Bytes b = dump_bytes();
    for (std::uint8_t slot = 1; slot <= 4; ++slot)
        EXPECT_EQ(classify(b, slot), valid_default) << int(slot);
    // Slot 2, output 0 gain -10 (0.1 dB) at output header offset 5.
    b[2 * 0x40000 + 64 + 5] = 0xF6;
    b[2 * 0x40000 + 64 + 6] = 0xFF;
    EXPECT_EQ(classify(b, 2), valid_edited);
    EXPECT_EQ(classify(b, 1), valid_default);
}

TEST(DumpSlot, BuiltDefaultImagesAreFactoryDefaults) {
    for (Model model : {Model::Kestavo8, Model::Kestavo4}) {
        for (FormatVersion version : {FormatVersion::V1, FormatVersion::V2}) {
            // Serialised images in both formats must count as default, so the comparison does not
            // depend on the format version or on the image written by hand.
            const Bytes image = serialise_profile(default_channels(model), version, model).value();
            Bytes b = dump_bytes();
            std::copy(image.begin(), image.end(), b.begin() + 0x40000);
            EXPECT_EQ(classify(b, 1, model), valid_default) << static_cast<int>(version);
        }
    }
}

TEST(DumpSlot, ModelDecidesTheDefault) {
    Bytes b = dump_bytes(4);
    EXPECT_EQ(classify(b, 1, Model::Kestavo4), valid_default);
    // The same image read as a Kestavo-8 has outputs 4..7 linked to output 0.
    EXPECT_EQ(classify(b, 1, Model::Kestavo8), valid_edited);
}

TEST(DumpSlot, CommittedButUnparseableIsInvalid) {
    Bytes b = dump_bytes();
    // The commit marker is still 0, so the parse error is reported even though the slot is
    // committed.
    b[1 * 0x40000 + 1] = 0x02; // audio output 2
    const auto state = classify(b, 1);
    const auto* invalid = std::get_if<DumpSlotState::Invalid>(&state.value);
    ASSERT_NE(invalid, nullptr);
    EXPECT_EQ(to_string(invalid->error), "ParseProfileMeta(ParseAudioOutput { raw: 2 })");
}

TEST(DumpSlot, ErasedSlotWithoutBackupIsInvalid) {
    Bytes b = dump_bytes();
    // The fill covers the whole of slot 2, marker included. With the copy zone erased as well, the
    // verdict comes from parsing the slot, which fails on version byte 255.
    std::fill(b.begin() + 0x80000, b.begin() + 0xC0000, 0xFF);
    const auto state = classify(b, 2);
    const auto* invalid = std::get_if<DumpSlotState::Invalid>(&state.value);
    ASSERT_NE(invalid, nullptr);
    EXPECT_EQ(to_string(invalid->error), "ParseProfileMeta(ParseProfileVersion { raw: 255 })");
}

TEST(DumpSlot, ZeroHeadIsNotCommitted) {
    Bytes b = dump_bytes();
    // The marker survives this fill, so the slot shows that a zero marker is not enough when the
    // image's head is all zero.
    std::fill(b.begin() + 0xC0000, b.begin() + 0xC0000 + image_size, 0); // slot 3 zeroed
    ASSERT_EQ(b[marker(3)], 0);
    EXPECT_EQ(classify(b, 3), damaged); // zeros parse
    // A marker that is not 0 is not committed either.
    b = dump_bytes();
    // The image itself is still a good default that parses, so the slot is EmptyOrDamaged and not
    // Invalid.
    b[marker(3)] = 1;
    EXPECT_EQ(classify(b, 3), damaged);
}

// A committed copy in the copy zone naming `slot`.
void write_backup(Bytes& b, std::uint8_t slot) {
    write_default_image(b, 0x140000, 8);
    b[0x17EF00] = 0;
    // The byte after the copy's marker names the slot to which the backup belongs.
    b[0x17EF01] = slot;
}

TEST(DumpSlot, RepairableFromBackupOnlyForTheNamedSlot) {
    Bytes b = dump_bytes();
    std::fill(b.begin() + 0x80000, b.begin() + 0x100000, 0xFF); // slots 2 and 3 torn
    write_backup(b, 3);
    EXPECT_EQ(classify(b, 3), repairable);
    EXPECT_TRUE(std::holds_alternative<DumpSlotState::Invalid>(classify(b, 2).value));
    EXPECT_EQ(classify(b, 1), valid_default); // committed slots ignore the zone

    // Numbers outside 1 to 4 name no slot, so the backup cannot be used for slot 3.
    for (std::uint8_t named : {0, 5, 0xFF}) {
        b[0x17EF01] = named;
        EXPECT_TRUE(std::holds_alternative<DumpSlotState::Invalid>(classify(b, 3).value))
            << int(named);
    }
    // From here each earlier fault is undone before the next is made, so one condition at a time
    // disqualifies the backup: its marker, its version byte and its zeroed head.
    b[0x17EF01] = 3;
    b[0x17EF00] = 1; // the copy itself not committed
    EXPECT_TRUE(std::holds_alternative<DumpSlotState::Invalid>(classify(b, 3).value));
    b[0x17EF00] = 0;
    b[0x140000] = 2; // the copy's version byte
    EXPECT_TRUE(std::holds_alternative<DumpSlotState::Invalid>(classify(b, 3).value));
    b[0x140000] = 1;
    std::fill(b.begin() + 0x140000, b.begin() + 0x140100, 0); // the copy's head zero
    EXPECT_TRUE(std::holds_alternative<DumpSlotState::Invalid>(classify(b, 3).value));
}

TEST(DumpSlot, WrittenThisSessionSkipsTheDump) {
    // An erased dump could not give a valid slot, so the default verdict must come from the
    // profile passed in.
    const Bytes b(0x180000, 0xFF);
    DeviceProfile written;
    EXPECT_EQ(classify_dump_slot(wrap(b), Model::Kestavo8, *ProfileId::from_byte(4), &written),
              valid_default);
}

// A 256-byte page in the current layout, finished, with the right CRC.
Bytes current_page() {
    Bytes p(256, 0);
    for (std::size_t i = 0; i < 250; ++i)
        p[i] = static_cast<std::uint8_t>(i * 3);
    // The tag must be set before the CRC is computed, since the CRC covers bytes 0 to 250. It is
    // stored low byte first in bytes 251 to 254, and the finish marker at 255 lies outside it.
    p[250] = 0xC3;
    const std::uint32_t crc = crc32_ieee(base::ByteSpan(p).first(251));
    for (int i = 0; i < 4; ++i)
        p[251 + i] = static_cast<std::uint8_t>(crc >> (8 * i));
    p[255] = 0;
    return p;
}

// A legacy page (no tag) whose settings bytes 3..8 are in range.
Bytes legacy_page() {
    Bytes p(256, 0);
    // Bytes 6, 7 and 8 sit at the top of their ranges, so the validity test also covers those
    // upper limits from the accepted side.
    p[3] = 2;
    p[4] = 1;
    p[5] = 1;
    p[6] = 15;
    p[7] = 3;
    p[8] = 10;
    p[255] = 0;
    return p;
}

TEST(BootMetaPage, Validity) {
    EXPECT_TRUE(boot_meta_page_valid(current_page()));
    Bytes p = current_page();
    // One flipped bit in the area covered by the CRC must make the page invalid.
    p[100] ^= 1;
    EXPECT_FALSE(boot_meta_page_valid(p));
    p = current_page();
    p[255] = 0xFF; // the finish marker is not part of validity
    EXPECT_TRUE(boot_meta_page_valid(p));

    EXPECT_TRUE(boot_meta_page_valid(legacy_page()));
    // Bytes 3 and 6 are tried on both sides of their ranges, and the others just above their upper
    // limits.
    const std::pair<std::size_t, std::uint8_t> out_of_range[] = {{3, 0}, {3, 5},  {4, 3}, {5, 2},
                                                                 {6, 4}, {6, 16}, {7, 4}, {8, 11}};
    for (auto [offset, value] : out_of_range) {
        // Starting from a fresh page each time keeps the single altered byte the cause of the
        // failure.
        p = legacy_page();
        p[offset] = value;
        EXPECT_FALSE(boot_meta_page_valid(p)) << offset << "=" << int(value);
    }
}

Bytes with_pages(const Bytes& primary, const Bytes& backup) {
    Bytes b = dump_bytes();
    // The primary page is the last 256 bytes of block 0, and the backup the last 256 bytes of the
    // dump.
    std::copy(primary.begin(), primary.end(), b.begin() + 0x3FF00);
    std::copy(backup.begin(), backup.end(), b.begin() + 0x17FF00);
    return b;
}

TEST(BootMetaPages, Verdicts) {
    const Bytes erased(256, 0xFF);
    Bytes bad_crc = current_page();
    // This damages the stored CRC and leaves the tag and finish marker in place, so the page
    // counts as finished but invalid.
    bad_crc[251] ^= 1;
    Bytes unfinished_current = current_page();
    unfinished_current[255] = 0xFF;
    Bytes unfinished_legacy = legacy_page();
    // A marker of 1 is as unfinished as an erased 0xFF; 0 is what marks a page as finished.
    unfinished_legacy[255] = 1;
    Bytes legacy_out_of_range = legacy_page();
    legacy_out_of_range[3] = 9;
    Bytes unfinished_bad_legacy = legacy_out_of_range;
    unfinished_bad_legacy[255] = 0xFF;

    struct Case {
        const char* name;
        Bytes primary;
        Bytes backup;
        BootMetaVerdict verdict;
    };
    // A finished primary without a tag is Legacy even when its settings are out of range. An
    // unfinished primary gives way to a finished, valid backup of either layout; failing that, it
    // is Unfinished if its own contents are valid and Unreadable if not.
    const Case cases[] = {
        {"current primary", current_page(), erased, BootMetaVerdict::Committed},
        {"bad primary, good backup", bad_crc, current_page(), BootMetaVerdict::BackupValid},
        {"bad primary, unfinished backup", bad_crc, unfinished_current,
         BootMetaVerdict::Unreadable},
        // A finished primary with a bad CRC takes only a tagged backup.
        {"bad primary, legacy backup", bad_crc, legacy_page(), BootMetaVerdict::Unreadable},
        {"legacy primary", legacy_page(), erased, BootMetaVerdict::Legacy},
        {"legacy primary out of range", legacy_out_of_range, erased, BootMetaVerdict::Legacy},
        {"unfinished primary, legacy backup", erased, legacy_page(), BootMetaVerdict::BackupValid},
        {"unfinished primary, current backup", unfinished_current, current_page(),
         BootMetaVerdict::BackupValid},
        {"unfinished valid primary, no backup", unfinished_current, erased,
         BootMetaVerdict::Unfinished},
        {"unfinished legacy primary, no backup", unfinished_legacy, erased,
         BootMetaVerdict::Unfinished},
        {"unfinished primary, unfinished backup", unfinished_legacy, unfinished_current,
         BootMetaVerdict::Unfinished},
        {"unfinished invalid primary, no backup", unfinished_bad_legacy, erased,
         BootMetaVerdict::Unreadable},
        {"both erased", erased, erased, BootMetaVerdict::Unreadable},
    };
    for (const auto& c : cases)
        EXPECT_EQ(check_boot_meta_pages(wrap(with_pages(c.primary, c.backup))), c.verdict)
            << c.name;
}

} // namespace
} // namespace dsp_protocol
