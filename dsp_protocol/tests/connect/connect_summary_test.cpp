/*
 * Tests the parser of the connect summary, a record of 96 to 113 bytes that also declares its own
 * length. A shared builder produces a valid record, and the tests change individual bytes to check
 * decoded values, error texts and the order in which checks run. Optional parts at the end depend
 * on both the declared and the received length, which the builder therefore takes as separate
 * arguments.
 */
#include "dsp_protocol/connect_summary.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace dsp_protocol {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Kind = ConnectSummaryError::Kind;

// Stores the lowest byte first; the four bytes from `at` must already exist in the buffer.
void write_le32_at(Bytes& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// A 113-byte summary declaring 113 bytes, laid out byte by byte.
Bytes summary(std::size_t received = 113, std::uint8_t declared = 113) {
    // The buffer starts at full size so that every fixed offset below can be written, whatever
    // length the caller asks for.
    Bytes b(113, 0);
    b[0] = 1;
    b[1] = declared;
    b[2] = 0x12;
    b[3] = 0x34;
    b[4] = 0x56;
    b[5] = 0x78;
    b[6] = 2;    // operating mode
    b[7] = 1;    // active profile invalid
    b[8] = 0x21; // encoder version
    b[9] = 7;    // "other"
    // The settings block begins at byte 10, which puts volume 99 at byte 11, active profile 3 at
    // byte 12 and brightness 12 at byte 15.
    const std::uint8_t settings[10] = {1, 99, 3, 2, 1, 12, 2, 5, 0, 1};
    std::copy(std::begin(settings), std::end(settings), b.begin() + 10);
    b[20] = 1;    // bootstream 2 active
    b[21] = 0xFF; // unreadable page
    // Each bootstream has three bytes, a CRC-valid flag and two version numbers: bytes 22 to 24
    // give valid and 1, 9, and bytes 25 to 27 give not valid and 1, 7.
    b[22] = 1;
    b[23] = 1;
    b[24] = 9;
    b[25] = 0;
    b[26] = 1;
    b[27] = 7;
    write_le32_at(b, 28, 0xCAFEBABE);
    // Slot 1: valid V2 named "Live"; slot 2 empty; slot 3 repairable; slot 4 unreadable.
    b[32] = 0;
    // A slot takes 16 bytes: its state, a format byte where 1 means V2, and 14 name bytes. Slot k
    // starts at 32 + 16 * (k - 1), so slot 3 starts at 64.
    b[33] = 1;
    b[34] = 'L';
    b[35] = 'i';
    b[36] = 'v';
    b[37] = 'e';
    b[38] = 0;
    b[39] = 0xFF; // after the first zero: not examined
    b[48] = 1;
    b[64] = 2;
    b[80] = 0xFF;
    b[96] = 1;                  // overview mode
    write_le32_at(b, 97, 0xF5); // bits 0 and 2 set; bits above 3 ignored
    write_le32_at(b, 101, 0x32000);
    write_le32_at(b, 105, 0xDEADBEEF);
    write_le32_at(b, 109, 12);
    // Cutting happens last and leaves the declared length in byte 1 alone, so the two lengths can
    // disagree.
    b.resize(received);
    return b;
}

// An unexpected success is recorded as a failure and returns "decoded", which avoids asking a
// successful result for its error.
std::string error_text(const Bytes& b) {
    auto r = parse_connect_summary(b);
    EXPECT_FALSE(r.has_value());
    return r.has_value() ? std::string("decoded") : r.error().to_string();
}

TEST(ConnectSummary, FullRecordDecodesEveryField) {
    auto r = parse_connect_summary(summary());
    // The assertion stops the test on failure, because the reference below needs a decoded value.
    ASSERT_TRUE(r.has_value()) << r.error().to_string();
    const ConnectSummary& s = *r;
    EXPECT_EQ(s.operating_mode.value, 2);
    EXPECT_TRUE(s.active_profile_invalid);
    EXPECT_EQ(s.encoder_version, std::optional<std::uint8_t>(0x21));
    EXPECT_EQ(s.summary_byte_2, 0x12);
    EXPECT_EQ(s.summary_byte_3, 0x34);
    EXPECT_EQ(s.summary_byte_4, 0x56);
    EXPECT_EQ(s.summary_byte_5, 0x78);
    EXPECT_EQ(s.summary_byte_9, TriState::Other);
    EXPECT_TRUE(s.global_settings.muted);
    EXPECT_EQ(s.global_settings.volume, 99);
    EXPECT_EQ(s.global_settings.active_profile.value(), 3);
    EXPECT_EQ(s.global_settings.display_brightness, 12);
    EXPECT_TRUE(s.global_settings.in_standby);
    EXPECT_EQ(s.boot_meta.active_bootstream, ActiveBootstream::Bootstream2);
    EXPECT_EQ(s.boot_meta.state, BootMetaState::Unreadable);
    EXPECT_TRUE(s.boot_meta.bootstream_1_crc_valid);
    EXPECT_EQ(s.boot_meta.bootstream_1_version, (BootstreamVersion{1, 9}));
    EXPECT_FALSE(s.boot_meta.bootstream_2_crc_valid);
    EXPECT_EQ(s.boot_meta.bootstream_2_version, (BootstreamVersion{1, 7}));
    EXPECT_EQ(s.summary_word_28, 0xCAFEBABEU);

    const auto* valid = std::get_if<SlotState::Valid>(&s.slots[0].value);
    // A null pointer here means slot 1 decoded to another state; stopping protects the
    // dereferences that follow.
    ASSERT_NE(valid, nullptr);
    EXPECT_EQ(valid->name.text(), "Live");
    EXPECT_EQ(valid->name.bytes()[5], 0xFF); // kept as read
    EXPECT_EQ(valid->format_version, FormatVersion::V2);
    EXPECT_EQ(s.slots[1], SlotState{SlotState::Empty{}});
    EXPECT_EQ(s.slots[2], SlotState{SlotState::Repairable{}});
    EXPECT_EQ(s.slots[3], SlotState{SlotState::Unreadable{}});
    EXPECT_EQ(s.slots[0].debug_text(), "Valid { name: \"Live\", format_version: V2 }");
    EXPECT_EQ(s.slots[3].debug_text(), "Unreadable");

    EXPECT_EQ(s.overview_mode, std::optional<bool>(true));
    // 0xF5 ends in binary 0101, which gives true, false, true, false from bit 0 upwards.
    EXPECT_EQ(s.feature_bits, (std::optional<FeatureBits>(FeatureBits{true, false, true, false})));
    EXPECT_EQ(s.factory_fingerprint,
              (std::optional<FactoryFingerprint>(FactoryFingerprint{0x32000, 0xDEADBEEF, 12})));
}

TEST(ConnectSummary, SmallerFieldValues) {
    Bytes b = summary();
    // 0xFF stands for no encoder version, so the field becomes empty rather than 255.
    b[8] = 0xFF;
    b[9] = 1;
    // An unknown bootstream number is reported as Unknown and does not fail the parse, unlike an
    // unknown page state in byte 21.
    b[20] = 5;
    b[21] = 1;
    b[22] = 2; // only 1 is valid
    auto r = parse_connect_summary(b);
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->encoder_version, std::nullopt);
    EXPECT_EQ(r->summary_byte_9, TriState::One);
    EXPECT_EQ(r->boot_meta.active_bootstream, ActiveBootstream::Unknown);
    EXPECT_EQ(r->boot_meta.state, BootMetaState::Legacy);
    EXPECT_FALSE(r->boot_meta.bootstream_1_crc_valid);
    // The same record is reused to reach the zero value of each of these three fields.
    b[9] = 0;
    b[20] = 0;
    b[21] = 0;
    r = parse_connect_summary(b);
    EXPECT_EQ(r->summary_byte_9, TriState::Zero);
    EXPECT_EQ(r->boot_meta.active_bootstream, ActiveBootstream::Bootstream1);
    EXPECT_EQ(r->boot_meta.state, BootMetaState::Committed);
}

TEST(ConnectSummary, ErrorsWithTheirTexts) {
    struct Case {
        std::size_t offset;
        std::uint8_t value;
        Kind kind;
        const char* text;
    };
    // Slot errors name profiles from 1, so offset 64 is reported as Profile 3 and offset 33 as
    // Profile 1. Offset 36 is the third name byte, ahead of the terminating zero at 38, so its
    // non-ASCII value is examined.
    const Case cases[] = {
        {0, 2, Kind::UnsupportedVersion, "connect summary version 2, expected 1"},
        {1, 95, Kind::DeclaredLengthTooShort,
         "connect summary declares 95 bytes, fewer than the 96 this host reads"},
        {6, 3, Kind::InvalidOperatingMode, "operating mode byte 3 is outside 0..=2"},
        {7, 2, Kind::InvalidActiveProfileFlag, "active-profile-invalid byte 2 is neither 0 nor 1"},
        {12, 0, Kind::InvalidGlobalSettings, "global settings block: invalid active profile"},
        {21, 2, Kind::InvalidBootMetaState,
         "ADSP boot meta page state 0x02 is not committed, legacy or unreadable"},
        {21, 0xC3, Kind::InvalidBootMetaState,
         "ADSP boot meta page state 0xC3 is not committed, legacy or unreadable"},
        {64, 5, Kind::InvalidSlotState,
         "Profile 3 reports state 0x05, which is no slot state this firmware defines"},
        {33, 2, Kind::InvalidFormatVersion,
         "Profile 1 reports profile format version 2, which is neither 0 nor 1"},
        {36, 0xE9, Kind::NonAsciiName, "Profile 1 has non-ASCII byte 0xE9 in its name"},
        {96, 2, Kind::InvalidOverviewMode, "overview mode byte 2 is neither 0 nor 1"},
    };
    for (const auto& c : cases) {
        // Each case starts from a fresh valid record, so the single changed byte is what causes
        // the error.
        Bytes b = summary();
        b[c.offset] = c.value;
        auto r = parse_connect_summary(b);
        ASSERT_FALSE(r.has_value()) << c.text;
        EXPECT_EQ(r.error().kind, c.kind) << c.text;
        EXPECT_EQ(r.error().to_string(), c.text);
    }
}

TEST(ConnectSummary, LengthBounds) {
    // The 95 zero bytes also carry version 0 and declared length 0, so this text shows that the
    // received length is checked first.
    EXPECT_EQ(error_text(Bytes(95, 0)), "connect summary length 95, expected 96 or 113");
    EXPECT_EQ(error_text(Bytes(114, 1)), "connect summary length 114, expected 96 or 113");
    EXPECT_EQ(error_text(Bytes{}), "connect summary length 0, expected 96 or 113");
    // A length of 100 decodes too, so 96 and 113 are the ends of a range and not the sole accepted
    // sizes.
    for (std::size_t n : {96U, 100U, 113U})
        EXPECT_TRUE(parse_connect_summary(summary(n)).has_value()) << n;
}

TEST(ConnectSummary, ChecksRunInOrder) {
    // Several bytes are broken at once, and each repair exposes the next check. The sequence is
    // operating mode, active-profile flag, settings, boot page state, overview mode and then the
    // slots.
    Bytes b = summary();
    b[6] = 3;  // operating mode
    b[7] = 9;  // flag
    b[12] = 0; // settings
    EXPECT_EQ(parse_connect_summary(b).error().kind, Kind::InvalidOperatingMode);
    b[6] = 0;
    EXPECT_EQ(parse_connect_summary(b).error().kind, Kind::InvalidActiveProfileFlag);
    b[7] = 0;
    // The page state is broken while the settings are still bad, so the settings error shows which
    // comes first.
    b[21] = 7;
    EXPECT_EQ(parse_connect_summary(b).error().kind, Kind::InvalidGlobalSettings);
    b[12] = 1;
    b[96] = 9; // the overview byte is checked before the slots
    b[48] = 9;
    EXPECT_EQ(parse_connect_summary(b).error().kind, Kind::InvalidBootMetaState);
    b[21] = 0;
    EXPECT_EQ(parse_connect_summary(b).error().kind, Kind::InvalidOverviewMode);
    // With the overview byte repaired, the bad state already planted in slot 2 is what remains.
    b[96] = 0;
    EXPECT_EQ(parse_connect_summary(b).error().to_string(),
              "Profile 2 reports state 0x09, which is no slot state this firmware defines");
    // A bad slot 4 is not reached when slot 3 already fails.
    b[48] = 1;
    // Slots 3 and 4 are both bad here, and the error must name the lower one.
    b[64] = 5;
    b[80] = 6;
    EXPECT_EQ(parse_connect_summary(b).error().slot, ProfileId::from_byte(3));
    // Within a slot, the format byte before the name.
    b[64] = 0;
    b[65] = 3;
    b[66] = 0x80;
    EXPECT_EQ(parse_connect_summary(b).error().kind, Kind::InvalidFormatVersion);
}

TEST(ConnectSummary, TailNeedsBothLengths) {
    // Declared 113, 97 received: overview present, tail absent.
    auto r = parse_connect_summary(summary(97, 113));
    // A part is read when both lengths reach its end: 97 bytes for the overview mode and 113 for
    // the tail.
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->overview_mode, std::optional<bool>(true));
    EXPECT_FALSE(r->feature_bits.has_value());
    EXPECT_FALSE(r->factory_fingerprint.has_value());

    // Declared 96, 113 received: neither byte 96 nor the tail is read.
    Bytes b = summary(113, 96);
    // This value would be refused as an overview mode if it were read, so a successful parse
    // proves that it was skipped.
    b[96] = 0xEE;
    r = parse_connect_summary(b);
    ASSERT_TRUE(r.has_value());
    EXPECT_FALSE(r->overview_mode.has_value());
    EXPECT_FALSE(r->feature_bits.has_value());

    // Declared 112: overview yes, tail no.
    r = parse_connect_summary(summary(113, 112));
    EXPECT_TRUE(r->overview_mode.has_value());
    EXPECT_FALSE(r->factory_fingerprint.has_value());

    // 96 bytes received: no overview however much is declared.
    r = parse_connect_summary(summary(96, 113));
    ASSERT_TRUE(r.has_value());
    EXPECT_FALSE(r->overview_mode.has_value());

    // Overview byte 2 with declared and received 97.
    b = summary(97, 97);
    // With both lengths at 97 the overview byte is in reach, so a bad value there fails the parse.
    b[96] = 2;
    EXPECT_EQ(parse_connect_summary(b).error().to_string(),
              "overview mode byte 2 is neither 0 nor 1");
    b[96] = 0;
    EXPECT_EQ(parse_connect_summary(b)->overview_mode, std::optional<bool>(false));
}

TEST(ConnectSummary, NamesStopAtTheFirstZero) {
    Bytes b = summary();
    // Fourteen letters fill the whole name field and leave no zero, so the text must end at the
    // field's edge.
    for (std::size_t i = 0; i < 14; ++i)
        b[34 + i] = static_cast<std::uint8_t>('A' + i);
    auto r = parse_connect_summary(b);
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(std::get<SlotState::Valid>(r->slots[0].value).name.text(), "ABCDEFGHIJKLMN");
    // A leading zero gives an empty name and hides the 0xFF after it, yet the slot stays valid.
    b[34] = 0;
    b[35] = 0xFF;
    r = parse_connect_summary(b);
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(std::get<SlotState::Valid>(r->slots[0].value).name.text(), "");
    EXPECT_EQ(std::get<SlotState::Valid>(r->slots[0].value).format_version, FormatVersion::V2);
    // Non-valid slots never look at their name bytes.
    b[48] = 2;
    // The 0xFF bytes are slot 2's format byte and first name byte, either of which would be
    // refused in a valid slot.
    b[49] = 0xFF;
    b[50] = 0xFF;
    EXPECT_TRUE(parse_connect_summary(b).has_value());
}

} // namespace
} // namespace dsp_protocol
