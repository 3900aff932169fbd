/*
 * Builds synthetic poll frames byte by byte and checks what parse_dsp_poll_data makes of them.
 * Tests call frame(), sometimes overwrite single bytes at fixed offsets, and compare the decoded
 * fields, the status and the error text. The frame length selects the layout of the tail, while
 * damage to the ADSP part is reported through the status and leaves the rest of the result usable.
 * The S/PDIF helpers, the ADSP decoder and the debug texts are also called directly. No state is
 * shared, because frame() builds a new vector per call.
 */
#include "dsp_protocol/telemetry.h"

#include <gtest/gtest.h>
#include <vector>

namespace dsp_protocol {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Shifts out the low byte first: 96'000 is 0x00017700, so the bytes pushed are 00, 77, 01, 00.
void append_le32(Bytes& b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// A frame of `length` bytes (at least 20), laid out field by field; the ADSP
// part has recognisable values so that an offset slip shows.
Bytes frame(std::size_t length, bool magic = true) {
    // Byte 1 is the volume (7) and byte 2 the active profile (3). Tests read both back, and one
    // zeroes byte 2 to provoke a settings error.
    Bytes b = {0, 7, 3, 2, 0, 6, 1, 4, 0, 0}; // settings
    append_le32(b, 96'000);                   // 10: USB rate
    append_le32(b, 24);                       // 14: resolution
    if (magic) {
        b.push_back(0xC1); // 18: magic, little-endian
        b.push_back(0xAF);
    } else {
        b.push_back(0xAF);
        b.push_back(0xC1);
    }
    // ADSP part from frame offset 20.
    append_le32(b, 0x01020304); // block number
    append_le32(b, 5'000'000);  // total cycles
    append_le32(b, 1'000'000);  // fir cycles
    append_le32(b, 2'000'000);  // iir cycles
    b.push_back(0x81);          // 36: flags, bits 0 and 7
    for (int i = 0; i < 32; ++i)
        b.push_back(static_cast<std::uint8_t>(0xA0 + i)); // 37: block_a
    for (int i = 0; i < 8; ++i)
        b.push_back(static_cast<std::uint8_t>(0xB0 + i)); // 69: block_b
    b.push_back(0x1A);                                    // 77: receiver: rate bit 1, locked, valid
    b.push_back(0x12); // 78: cs0: bit 1 (non-audio), bit 2 clear (protected), emphasis 2
    b.push_back(0x05); // 79: cs1: category 5
    // The low nibble is the source and the high nibble the channel, so 0x3A splits into 10 and 3.
    // The next byte is split the same way.
    b.push_back(0x3A); // 80: cs2: source 10, channel 3
    b.push_back(0x23); // 81: cs3: freq bits 3 (32 kHz), accuracy 2
    b.push_back(0x01); // 82: cs4: 24-bit
    b.push_back(0x80); // 83: temperature 0x0C80 = 3200 -> 25.0 °C
    b.push_back(0x0C);
    for (int i = 0; i < 8; ++i)
        b.push_back(static_cast<std::uint8_t>(0xC0 + i)); // 85: block_c
    // Byte 93 onward: lock-loss counter and UART counters depending on length.
    if (length == 104)
        b.push_back(42);
    // The UART block takes 10 bytes. It starts at 93 in a 103-byte frame and at 94 in a 104-byte
    // one, where the lock-loss counter comes first.
    append_le32(b, 1000); // accepted
    append_le32(b, 7);    // rejected
    b.push_back(0xDE);
    b.push_back(0xAD);
    // Everything above is written whatever the length, and this cuts the frame to size. frame(93)
    // loses exactly the 10 UART bytes, and frame(60) ends in the middle of block_a.
    b.resize(length, 0);
    return b;
}

TEST(Telemetry, ShortFramesAndBadSettingsAreErrors) {
    // One byte below the minimum of 20, which is where the ADSP part would begin.
    auto r = parse_dsp_poll_data(Bytes(19, 0));
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error(), "DspPollData expects at least 20 bytes of data to parse, found 19");
    EXPECT_EQ(parse_dsp_poll_data(Bytes{}).error(),
              "DspPollData expects at least 20 bytes of data to parse, found 0");

    Bytes b = frame(104);
    // Zero is no valid profile. Unlike a bad ADSP part, a bad settings byte fails the whole parse,
    // even though the rest of the frame is good.
    b[2] = 0;
    EXPECT_EQ(parse_dsp_poll_data(b).error(), "invalid active profile");
}

// 93 is the smallest length with a whole ADSP part: 20 bytes ahead of it plus 73 of its own. The
// last byte of block_c, at offset 92, proves that the part is read to its end.
TEST(Telemetry, Frame93HasNoUartAndNoLockLoss) {
    auto r = parse_dsp_poll_data(frame(93));
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->status, AdspFrameStatus{AdspFrameStatus::Ok{}});
    ASSERT_TRUE(r->data.adsp.has_value());
    EXPECT_FALSE(r->data.adsp->lockloss_count.has_value());
    EXPECT_FALSE(r->data.uart.has_value());
    EXPECT_EQ(r->data.adsp->block_c[7], 0xC7);
}

TEST(Telemetry, Frame103HasUartAt93) {
    auto r = parse_dsp_poll_data(frame(103));
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->status, AdspFrameStatus{AdspFrameStatus::Ok{}});
    EXPECT_FALSE(r->data.adsp->lockloss_count.has_value());
    ASSERT_TRUE(r->data.uart.has_value());
    EXPECT_EQ(r->data.uart->accepted, 1000U);
    EXPECT_EQ(r->data.uart->rejected, 7U);
    // The outer parentheses keep the macro from splitting its arguments at the comma inside the
    // braces. The same holds for the other braced values in these tests.
    EXPECT_EQ(r->data.uart->last_rejected, (std::array<std::uint8_t, 2>{0xDE, 0xAD}));
}

TEST(Telemetry, Frame104DecodesEveryFieldAtItsOffset) {
    auto r = parse_dsp_poll_data(frame(104));
    ASSERT_TRUE(r.has_value());
    const DspPollData& d = r->data;
    EXPECT_EQ(r->status, AdspFrameStatus{AdspFrameStatus::Ok{}});
    EXPECT_EQ(d.global_settings.volume, 7);
    EXPECT_EQ(d.global_settings.active_profile.value(), 3);
    EXPECT_EQ(d.usb_sample_rate, UsbSampleRate::Hz96000);
    EXPECT_EQ(d.usb_sample_resolution, 24U);
    ASSERT_TRUE(d.adsp.has_value());
    // A reference is enough here because r stays alive until the end of the test.
    const ADSPData& a = *d.adsp;
    EXPECT_EQ(a.block_number, 0x01020304U);
    EXPECT_EQ(a.total_cycles, 5'000'000U);
    EXPECT_EQ(a.fir_cycles, 1'000'000U);
    EXPECT_EQ(a.iir_cycles, 2'000'000U);
    // Bit n of the flags byte lands in element n, so 0x81 sets the first and the last element.
    EXPECT_EQ(a.flags, (std::array<bool, 8>{true, false, false, false, false, false, false, true}));
    // Checking the first and last element of a block catches a wrong start offset as well as a
    // wrong length.
    EXPECT_EQ(a.block_a[0], 0xA0);
    EXPECT_EQ(a.block_a[31], 0xBF);
    EXPECT_EQ(a.block_b[0], 0xB0);
    EXPECT_EQ(a.block_b[7], 0xB7);
    EXPECT_TRUE(a.rate_192k);
    EXPECT_FALSE(a.receiver_enabled);
    EXPECT_TRUE(a.locked);
    EXPECT_TRUE(a.valid);
    EXPECT_FALSE(a.valid_interrupt);
    EXPECT_FALSE(a.lock_interrupt);
    EXPECT_FALSE(a.lock_loss_interrupt);
    EXPECT_EQ(a.audio_type, 1);
    EXPECT_TRUE(a.copy_protected);
    EXPECT_TRUE(a.pre_emphasis);
    EXPECT_EQ(a.mode, 0);
    EXPECT_EQ(a.category, 5);
    EXPECT_EQ(a.source_number, 10);
    EXPECT_EQ(a.channel_number, 3);
    // This is an index from spdif_rate_index, not the raw channel status bits: the raw value 3
    // maps to index 2.
    EXPECT_EQ(a.sampling_frequency, 2); // 32 kHz
    EXPECT_EQ(a.clock_accuracy, 2);
    EXPECT_EQ(a.word_length, 24);
    // The raw value is a signed 16-bit count of 1/128 degree, so 3200 / 128 = 25.0, which a float
    // holds exactly.
    EXPECT_EQ(a.chip_temperature, 25.0F);
    EXPECT_EQ(a.block_c[0], 0xC0);
    EXPECT_EQ(a.lockloss_count, std::optional<std::uint8_t>(42));
    ASSERT_TRUE(d.uart.has_value());
    EXPECT_EQ(d.uart->accepted, 1000U);
    EXPECT_EQ(d.uart->last_rejected, (std::array<std::uint8_t, 2>{0xDE, 0xAD}));
    EXPECT_EQ(fmt_spdif_format(a.audio_type, a.sampling_frequency), "32kHz Non-audio");
}

TEST(Telemetry, ShortAdspPart) {
    auto r = parse_dsp_poll_data(frame(60));
    ASSERT_TRUE(r.has_value());
    // The status counts only bytes after offset 20: a frame of 60 leaves 40 of the 73 needed.
    EXPECT_EQ(r->status, (AdspFrameStatus{AdspFrameStatus::Short{73, 40}}));
    EXPECT_EQ(r->status.debug_text(), "Short { expected: 73, got: 40 }");
    EXPECT_FALSE(r->data.adsp.has_value());
    EXPECT_FALSE(r->data.uart.has_value());
    // Fields ahead of the ADSP part are still decoded when that part is cut short.
    EXPECT_EQ(r->data.usb_sample_rate, UsbSampleRate::Hz96000);

    r = parse_dsp_poll_data(frame(92));
    EXPECT_EQ(r->status, (AdspFrameStatus{AdspFrameStatus::Short{73, 72}}));
    // With nothing at all after the magic, the status is still Short with 0 bytes, and not Absent.
    r = parse_dsp_poll_data(frame(20));
    EXPECT_EQ(r->status, (AdspFrameStatus{AdspFrameStatus::Short{73, 0}}));
}

TEST(Telemetry, SwappedMagicStillDecodesUart) {
    auto r = parse_dsp_poll_data(frame(104, false));
    ASSERT_TRUE(r.has_value());
    // The two bytes are reported in frame order and in decimal: 0xAF is 175 and 0xC1 is 193.
    EXPECT_EQ(r->status, (AdspFrameStatus{AdspFrameStatus::MagicMismatch{{175, 193}}}));
    EXPECT_EQ(r->status.debug_text(), "MagicMismatch([175, 193])");
    EXPECT_FALSE(r->data.adsp.has_value());
    // The UART block is found without a decoded ADSP part, so its counters survive a wrong magic.
    ASSERT_TRUE(r->data.uart.has_value());
    EXPECT_EQ(r->data.uart->accepted, 1000U);
    EXPECT_EQ(r->data.uart->rejected, 7U);
}

TEST(Telemetry, UsbRateCodes) {
    // Rates outside the six known ones, zero included, become Other and do not fail the parse.
    const std::pair<std::uint32_t, UsbSampleRate> cases[] = {
        {44'100, UsbSampleRate::Hz44100},   {88'200, UsbSampleRate::Hz88200},
        {176'400, UsbSampleRate::Hz176400}, {48'000, UsbSampleRate::Hz48000},
        {96'000, UsbSampleRate::Hz96000},   {192'000, UsbSampleRate::Hz192000},
        {32'000, UsbSampleRate::Other},     {0, UsbSampleRate::Other},
    };
    for (auto [hz, code] : cases) {
        Bytes b = frame(93);
        b[10] = static_cast<std::uint8_t>(hz);
        b[11] = static_cast<std::uint8_t>(hz >> 8);
        b[12] = static_cast<std::uint8_t>(hz >> 16);
        // The highest rate, 192'000 or 0x2EE00, fits in three bytes, so the fourth is zero for
        // every case.
        b[13] = 0;
        EXPECT_EQ(parse_dsp_poll_data(b)->data.usb_sample_rate, code) << hz;
    }
}

TEST(Telemetry, ChannelStatusByteZero) {
    struct Case {
        std::uint8_t cs0;
        std::uint8_t audio_type;
        bool copy_protected;
        bool pre_emphasis;
        std::uint8_t mode;
    };
    // Bit 0 outranks bit 1, so 0x03 gives type 2 just as 0x01 does. Copy protection is the inverse
    // of bit 2. Bits 3 to 5 form the emphasis value: 4 (0x20) and 6 (0x30) count as pre-emphasis,
    // 1 (0x08) and 7 (0x38) do not. The top two bits are the mode.
    const Case cases[] = {
        {0x00, 0, true, false, 0},  {0x01, 2, true, false, 0}, {0x03, 2, true, false, 0},
        {0x04, 0, false, false, 0}, {0x20, 0, true, true, 0},  {0x30, 0, true, true, 0},
        {0x08, 0, true, false, 0},  {0x38, 0, true, false, 0}, {0xC0, 0, true, false, 3},
    };
    for (const auto& c : cases) {
        Bytes b = frame(93);
        b[78] = c.cs0;
        // Copies the data out, because the parse result is a temporary that is gone after this
        // statement.
        const ADSPData a = *parse_dsp_poll_data(b)->data.adsp;
        // The cast makes a failure print a number, since a uint8_t would be streamed as a
        // character.
        EXPECT_EQ(a.audio_type, c.audio_type) << int(c.cs0);
        EXPECT_EQ(a.copy_protected, c.copy_protected) << int(c.cs0);
        EXPECT_EQ(a.pre_emphasis, c.pre_emphasis) << int(c.cs0);
        EXPECT_EQ(a.mode, c.mode) << int(c.cs0);
    }
}

TEST(Telemetry, NegativeTemperatureAndReceiverBits) {
    Bytes b = frame(93);
    b[83] = 0x00; // -256 / 128 = -2.0
    b[84] = 0xFF;
    b[77] = 0xE5; // rate bit 0, enabled, valid interrupt, lock interrupt, lock-loss interrupt
    const ADSPData a = *parse_dsp_poll_data(b)->data.adsp;
    EXPECT_EQ(a.chip_temperature, -2.0F);
    // Either of the two low bits sets rate_192k: bit 0 here, bit 1 in the full-frame test, and
    // neither in the last check below.
    EXPECT_TRUE(a.rate_192k);
    EXPECT_TRUE(a.receiver_enabled);
    EXPECT_FALSE(a.locked);
    EXPECT_FALSE(a.valid);
    EXPECT_TRUE(a.valid_interrupt);
    EXPECT_TRUE(a.lock_interrupt);
    EXPECT_TRUE(a.lock_loss_interrupt);
    b[77] = 0x00;
    EXPECT_FALSE(parse_dsp_poll_data(b)->data.adsp->rate_192k);
}

TEST(Telemetry, SamplingFrequencyTable) {
    const std::uint8_t expected[16] = {3, 6, 6, 2, 0, 6, 1, 6, 4, 6, 7, 6, 5, 6, 8, 6};
    // The high nibble is filled with ones to show that only the low four bits pick the entry.
    for (std::uint8_t bits = 0; bits < 16; ++bits)
        EXPECT_EQ(spdif_rate_index(static_cast<std::uint8_t>(0xF0 | bits)), expected[bits])
            << int(bits);
}

TEST(Telemetry, SpdifFormatTexts) {
    EXPECT_EQ(fmt_spdif_format(0, 3), "44.1kHz lPCM");
    EXPECT_EQ(fmt_spdif_format(0, 0), "22.05kHz lPCM");
    EXPECT_EQ(fmt_spdif_format(1, 8), "192kHz Non-audio");
    EXPECT_EQ(fmt_spdif_format(0, 5), "176.4kHz lPCM");
    // An index outside the rate table yields a text instead of an out-of-range read.
    EXPECT_EQ(fmt_spdif_format(2, 0xFF), "unknown rate unknown type");
    // A professional stream: channel status byte 0 = 0x01.
    Bytes b = frame(93);
    b[78] = 0x01;
    const ADSPData a = *parse_dsp_poll_data(b)->data.adsp;
    EXPECT_EQ(a.audio_type, 2);
    EXPECT_EQ(fmt_spdif_format(a.audio_type, spdif_rate_unknown), "unknown rate unknown type");
}

TEST(Telemetry, AdspDecoderRefusesShortParts) {
    // Called directly, the decoder returns an error for 72 bytes, where the frame parser reports a
    // Short status.
    auto r = parse_adsp_data(Bytes(72, 0), false);
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error(), "ADSPData expects at least 73 bytes of data to parse, found 72");
}

TEST(Telemetry, DebugTexts) {
    EXPECT_EQ(debug_text(std::optional<UartRxStats>{}), "None");
    EXPECT_EQ(debug_text(std::optional<UartRxStats>{UartRxStats{1, 2, {3, 4}}}),
              "Some(UartRxStats { accepted: 1, rejected: 2, last_rejected: [3, 4] })");
    // A default-constructed status is Absent.
    EXPECT_EQ(AdspFrameStatus{}.debug_text(), "Absent");
    EXPECT_EQ(AdspFrameStatus{AdspFrameStatus::Ok{}}.debug_text(), "Ok");
    EXPECT_EQ(AdspFrameStatus{AdspFrameStatus::ParseError{"bad"}}.debug_text(), "ParseError(bad)");
}

} // namespace
} // namespace dsp_protocol
