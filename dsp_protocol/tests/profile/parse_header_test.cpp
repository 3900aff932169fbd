/*
 * Checks how parse_profile reads the header and the channel headers of a profile image, and in
 * which order it refuses bad ones. Apart from the length test, each test starts from a default
 * image, patches bytes or words at fixed offsets, parses the result and compares fields, the error
 * value or the error's printed text. Tests that expect success assert it before they look into the
 * result, because a failed parse holds no profile. Raw version byte 0 stands for V1 and 1 for V2,
 * a difference that shows in the FIR enable bits.
 */
#include "dsp_protocol/profile/parse_profile.h"
#include "profile_test_helpers.h"
#include "test_image.h"

#include <gtest/gtest.h>
#include <string>

namespace dsp_protocol {
namespace {

using test::parse_error_text;

using test::TestImage;

TEST(ParseProfile, DefaultImageParses) {
    TestImage image(1);
    auto parsed = parse_profile(image.bytes, Model::Kestavo8);
    ASSERT_TRUE(parsed.has_value()) << to_string(parsed.error());
    EXPECT_EQ(parsed->outputs.size(), 8u);
    // A stored partner number equal to the output's own index means no link partner, so the
    // unpatched image yields none for all eight outputs.
    for (std::size_t i = 0; i < 8; ++i) {
        EXPECT_FALSE(parsed->outputs[i].link_partner.has_value());
        EXPECT_EQ(parsed->outputs[i].source, OutputSource::NoSource);
        EXPECT_TRUE(parsed->outputs[i].fir.enabled);
    }
    EXPECT_EQ(parsed->meta.name.text(), "");
    EXPECT_EQ(parsed->meta.sampling_rate, dsp::SampleRate::Sr96);
}

// The 0xFF fill would also fail the version check, as raw 255, so getting the size error shows
// that the length is tested before the version byte. The lengths tried are empty, one short and
// one over the required 228352.
TEST(ParseProfile, BufferLengthIsCheckedFirst) {
    for (std::size_t length : {std::size_t{0}, std::size_t{228351}, std::size_t{228353}}) {
        base::Bytes bytes(length, 0xFF);
        auto parsed = parse_profile(bytes, Model::Kestavo8);
        ASSERT_FALSE(parsed.has_value());
        EXPECT_EQ(parsed.error(), ProfileParseError{(IncorrectBufferSize{228352, length})});
    }
    EXPECT_EQ(parse_error_text(base::Bytes(228351, 0)),
              "IncorrectBufferSize { expected: 228352, found: 228351 }");
}

// Header and channel header refusals, in check order: each case also holds
// the faults of later checks, which must not be the ones reported.
TEST(ParseProfile, HeaderAndChannelHeaderRefusalsInCheckOrder) {
    struct Case {
        const char* what;
        // A plain function pointer, so the edits in the table have to be lambdas without captures.
        void (*edit)(TestImage&);
        Model model;
        const char* text;
    };
    // In the flags byte, bits 0-1 hold the audio output and bits 3-5 the filter shape. So 0x1B is
    // shape 3 with audio output 3 (3 * 8 + 3) and must report the audio output, while 0x18 is
    // shape 3 with the valid audio output 0 and gets as far as the shape check.
    const Case cases[] = {
        {"version 2 beats bad flags", [](TestImage& t) { t.u8(0, 2).u8(1, 0x03); }, Model::Kestavo8,
         "ParseProfileMeta(ParseProfileVersion { raw: 2 })"},
        {"version 255", [](TestImage& t) { t.u8(0, 255); }, Model::Kestavo8,
         "ParseProfileMeta(ParseProfileVersion { raw: 255 })"},
        {"audio output 2", [](TestImage& t) { t.u8(1, 0x02); }, Model::Kestavo8,
         "ParseProfileMeta(ParseAudioOutput { raw: 2 })"},
        {"audio output 3 beats shape 3", [](TestImage& t) { t.u8(1, 0x1B); }, Model::Kestavo8,
         "ParseProfileMeta(ParseAudioOutput { raw: 3 })"},
        {"shape 3 on a Kestavo-8 beats a bad name", [](TestImage& t) { t.u8(1, 0x18).u8(6, 0xFF); },
         Model::Kestavo8, "ParseProfileMeta(InvalidDacFilterShape)"},
        {"name byte 0xFF before the zero", [](TestImage& t) { t.text(6, "A\xFF"); },
         Model::Kestavo8, "ParseProfileMeta(ParseProfileName(NonAsciiChar(255)))"},
        {"name byte 0x80 as the fourteenth", [](TestImage& t) { t.text(6, "ABCDEFGHIJKLM\x80"); },
         Model::Kestavo8, "ParseProfileMeta(ParseProfileName(NonAsciiChar(128)))"},
        {"bad name beats input gain",
         [](TestImage& t) { t.u8(6, 0x90).i16(TestImage::input(0) + 3, 301); }, Model::Kestavo8,
         "ParseProfileMeta(ParseProfileName(NonAsciiChar(144)))"},
        {"input 0 gain -1201", [](TestImage& t) { t.i16(TestImage::input(0) + 3, -1201); },
         Model::Kestavo8, "ParseInputChannelHeader(ParseGain { raw: -1201 })"},
        {"input 1 gain 301 beats output gain",
         [](TestImage& t) {
             // Both gains are one above the limit and would print the same raw value, so it is the
             // wrapping ParseInputChannelHeader that tells which header was refused.
             t.i16(TestImage::input(1) + 3, 301).i16(TestImage::output(0) + 5, 301);
         },
         Model::Kestavo8, "ParseInputChannelHeader(ParseGain { raw: 301 })"},
        {"output gain 301", [](TestImage& t) { t.i16(TestImage::output(3) + 5, 301); },
         Model::Kestavo8, "ParseOutputChannelHeader(ParseGain { raw: 301 })"},
        {"output gain beats its name",
         [](TestImage& t) {
             // Both faults sit in the same header: the gain at byte 5 is one below the limit, and
             // byte 8 is the first byte of the name.
             t.i16(TestImage::output(0) + 5, -1201).u8(TestImage::output(0) + 8, 0xC0);
         },
         Model::Kestavo8, "ParseOutputChannelHeader(ParseGain { raw: -1201 })"},
        {"output name", [](TestImage& t) { t.text(TestImage::output(7) + 8, "Sub\x80"); },
         Model::Kestavo8, "ParseOutputChannelHeader(ParseChannelName(NonAsciiChar(128)))"},
        {"earlier output first",
         [](TestImage& t) {
             // Output 1 fails at its name, which is checked after the gain, yet it wins over the
             // bad gain of output 2. One output header is therefore checked to its end before the
             // next one is begun. 0xAA prints as 170.
             t.u8(TestImage::output(1) + 8, 0xAA).i16(TestImage::output(2) + 5, 400);
         },
         Model::Kestavo8, "ParseOutputChannelHeader(ParseChannelName(NonAsciiChar(170)))"},
        {"channel headers before filter areas",
         [](TestImage& t) { t.i16(TestImage::output(7) + 5, 500).input_counts(0, 20000, 0); },
         Model::Kestavo8, "ParseOutputChannelHeader(ParseGain { raw: 500 })"},
    };
    // A fresh image for each case keeps the edits from adding up. A mismatch is reported with the
    // case's label and the loop goes on.
    for (const auto& c : cases) {
        TestImage image(1);
        c.edit(image);
        EXPECT_EQ(parse_error_text(image.bytes, c.model), c.text) << c.what;
    }
}

TEST(ParseProfile, StructuredFormOfAHeaderRefusal) {
    TestImage image(1);
    image.i16(TestImage::output(0) + 5, 301);
    auto parsed = parse_profile(image.bytes, Model::Kestavo8);
    ASSERT_FALSE(parsed.has_value());
    // Compares the nested error values themselves, so the raw gain and both wrapping types are
    // checked independently of the print form.
    EXPECT_EQ(parsed.error(), ProfileParseError{ParseOutputChannelHeader{ParseGain{301}}});
}

TEST(ParseProfile, FlagsByteFields) {
    struct Case {
        std::uint8_t flags;
        AudioOutput output;
        dsp::SampleRate rate;
        DacFilterShape shape;
    };
    // Bit 2 selects 192 kHz. 0x3D is 7 * 8 + 4 + 1: shape 7, 192 kHz, S/PDIF. 0x28 is 5 * 8: shape
    // 5, 96 kHz, analogue. 0xC1 also sets bits 6-7, which must not change the result.
    const Case cases[] = {
        {0xC1, AudioOutput::Spdif, dsp::SampleRate::Sr96, DacFilterShape::MinimumPhase},
        {0x04, AudioOutput::Analogue, dsp::SampleRate::Sr192, DacFilterShape::MinimumPhase},
        {0x3D, AudioOutput::Spdif, dsp::SampleRate::Sr192,
         DacFilterShape::MinimumPhaseSlowRollOffLowDispersion},
        {0x28, AudioOutput::Analogue, dsp::SampleRate::Sr96,
         DacFilterShape::MinimumPhaseFastRollOff},
    };
    for (const auto& c : cases) {
        TestImage image(1);
        image.u8(1, c.flags);
        auto parsed = parse_profile(image.bytes, Model::Kestavo8);
        // The cast makes the message show a number; a std::uint8_t would be streamed as a
        // character.
        ASSERT_TRUE(parsed.has_value()) << int(c.flags);
        EXPECT_EQ(parsed->meta.audio_output, c.output);
        EXPECT_EQ(parsed->meta.sampling_rate, c.rate);
        EXPECT_EQ(parsed->meta.dac_filter_shape, c.shape);
    }
}

// The shape that a Kestavo-8 refuses is valid for this model, so the shape check depends on the
// model passed to the parser and not on the image alone.
TEST(ParseProfile, ShapeThreeIsAcceptedOnAKestavo4) {
    TestImage image(1, 4);
    image.u8(1, 0x18);
    auto parsed = parse_profile(image.bytes, Model::Kestavo4);
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(parsed->meta.dac_filter_shape, DacFilterShape::LinearPhaseFastRollOffLowRipple);
    EXPECT_EQ(parsed->outputs.size(), 4u);
}

TEST(ParseProfile, NameBytesAfterTheZeroAreKeptUnchecked) {
    TestImage image(1);
    // The profile name fills bytes 6 to 19. Its text ends at the zero in byte 8, so the 0xFF bytes
    // from 9 on would be refused as non-ASCII if they stood before it. Index 13 of the name is
    // byte 19.
    image.text(6, "AB").u8(8, 0);
    for (std::size_t i = 9; i < 20; ++i)
        image.u8(i, 0xFF);
    // The six letters take bytes 8 to 13 of the header and byte 14 is still zero, which ends the
    // text. Byte 15 is index 7 of the name.
    image.text(TestImage::output(2) + 8, "Woofer").u8(TestImage::output(2) + 15, 0x99);
    auto parsed = parse_profile(image.bytes, Model::Kestavo8);
    ASSERT_TRUE(parsed.has_value()) << to_string(parsed.error());
    EXPECT_EQ(parsed->meta.name.text(), "AB");
    EXPECT_EQ(parsed->meta.name.bytes()[13], 0xFF);
    EXPECT_EQ(parsed->outputs[2].name.text(), "Woofer");
    EXPECT_EQ(parsed->outputs[2].name.bytes()[7], 0x99);
}

TEST(ParseProfile, GainLimitsAreInclusive) {
    TestImage image(1);
    // Gains are in tenths of a dB, so the limits are -120 dB and +30 dB. The refusal cases above
    // use -1201 and 301, the first values outside them.
    image.i16(TestImage::input(0) + 3, -1200).i16(TestImage::input(1) + 3, 300);
    image.i16(TestImage::output(0) + 5, -1200).i16(TestImage::output(1) + 5, 300);
    auto parsed = parse_profile(image.bytes, Model::Kestavo8);
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(parsed->inputs[0].gain, -1200);
    EXPECT_EQ(parsed->inputs[1].gain, 300);
    EXPECT_EQ(parsed->outputs[0].gain, -1200);
    EXPECT_EQ(parsed->outputs[1].gain, 300);
}

TEST(ParseProfile, Kestavo4IgnoresOutputHeadersFourToSeven) {
    TestImage image(1, 4);
    // Fills the whole 24-byte header of each output that this model does not have.
    for (std::size_t i = 4; i < 8; ++i)
        for (std::size_t k = 0; k < 24; ++k)
            image.u8(TestImage::output(i) + k, 0xFF);
    auto parsed = parse_profile(image.bytes, Model::Kestavo4);
    ASSERT_TRUE(parsed.has_value()) << to_string(parsed.error());
    EXPECT_EQ(parsed->outputs.size(), 4u);
    // The same bytes refuse a Kestavo-8 image (gain 0xFFFF is -1, valid).
    EXPECT_EQ(parse_error_text(image.bytes, Model::Kestavo8),
              "ParseOutputChannelHeader(ParseChannelName(NonAsciiChar(255)))");
}

TEST(ParseProfile, InputHeaderFields) {
    TestImage image(1);
    // Bits 0 and 1 are the flags and bit 3 is the link. 0x0B sets all three; 0xE4 sets bits 2, 5,
    // 6 and 7 and leaves those three clear, so a parser that tested the wrong bit would fail on
    // one of the two inputs.
    image.u8(TestImage::input(0) + 5, 0x0B).u8(TestImage::input(1) + 5, 0xE4);
    image.i16(TestImage::input(1) + 3, -35);
    auto parsed = parse_profile(image.bytes, Model::Kestavo8);
    ASSERT_TRUE(parsed.has_value());
    const auto& a = parsed->inputs[0];
    EXPECT_TRUE(a.flag_bit0);
    EXPECT_TRUE(a.flag_bit1);
    EXPECT_TRUE(a.linked);
    const auto& b = parsed->inputs[1];
    EXPECT_FALSE(b.flag_bit0);
    EXPECT_FALSE(b.flag_bit1);
    EXPECT_FALSE(b.linked);
    EXPECT_EQ(b.gain, -35);
}

TEST(ParseProfile, OutputHeaderFields) {
    TestImage image(1);
    const auto at = TestImage::output(2);
    // Partner 5, flag 4, source mask 3 (both inputs), flags 1 and 0.
    image.u16(at + 3, 65535).i16(at + 5, -7).u8(at + 7, (5 << 5) | 0x10 | (3 << 2) | 0x03);
    // Partner 3 on output 3 is the output itself and reads as no partner. In the source mask, 1 is
    // left and 2 is right.
    image.u8(TestImage::output(3) + 7, (3 << 5) | (2 << 2));
    image.u8(TestImage::output(4) + 7, (4 << 5) | (1 << 2));
    auto parsed = parse_profile(image.bytes, Model::Kestavo8);
    ASSERT_TRUE(parsed.has_value());
    const auto& o = parsed->outputs[2];
    EXPECT_EQ(o.link_partner, std::optional<std::uint32_t>(5));
    EXPECT_EQ(o.delay, 65535);
    EXPECT_EQ(o.gain, -7);
    EXPECT_TRUE(o.flag_bit0);
    EXPECT_TRUE(o.flag_bit1);
    EXPECT_TRUE(o.flag_bit4);
    EXPECT_EQ(o.source, OutputSource::LeftPlusRight);
    EXPECT_EQ(parsed->outputs[3].source, OutputSource::Right);
    EXPECT_FALSE(parsed->outputs[3].link_partner.has_value());
    EXPECT_EQ(parsed->outputs[4].source, OutputSource::Left);
    EXPECT_EQ(parsed->outputs[5].source, OutputSource::NoSource);
}

TEST(ParseProfile, FirEnableBitsByVersion) {
    for (std::uint8_t version : {0, 1}) {
        TestImage image(version);
        // Input 0 and output 0 have a tap and their enable bits clear;
        // input 1 and output 1 have no taps and their bits clear.
        image.input_counts(0, 1, 0).u8(TestImage::input(0) + 5, 0).u8(TestImage::input(1) + 5, 0);
        image.output_counts(0, 1, 0)
            .u8(TestImage::output(0) + 20, 0)
            .u8(TestImage::output(1) + 20, 0);
        auto parsed = parse_profile(image.bytes, Model::Kestavo8);
        ASSERT_TRUE(parsed.has_value());
        // V1 has no enable flags, so a FIR with taps reads as enabled there although its bit is
        // clear. In V2 the clear bit disables it.
        const bool v1 = version == 0;
        EXPECT_EQ(parsed->inputs[0].fir.enabled, v1);
        EXPECT_EQ(parsed->outputs[0].fir.enabled, v1);
        // Without taps the FIR reads as enabled in both versions, whatever the bit says.
        EXPECT_TRUE(parsed->inputs[1].fir.enabled);
        EXPECT_TRUE(parsed->outputs[1].fir.enabled);
    }
}

} // namespace
} // namespace dsp_protocol
