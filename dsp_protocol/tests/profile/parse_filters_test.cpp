/*
 * Feeds hand-built images to parse_profile and checks what it decodes from the tap, band and
 * stored-section areas. Each test makes a TestImage, with 0 for V1 or 1 for V2, sets channel
 * counts, writes raw records, and compares the profile or the error. Records lie back to back with
 * no channel index, so the counts of earlier channels, and the section counts of earlier bands,
 * decide where the next records start. Many tests plant several faults at once, because parsing
 * stops at one error and the order of checks decides which one is seen.
 */
#include "dsp_protocol/profile/parse_profile.h"
#include "profile_test_helpers.h"
#include "test_image.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <string>

namespace dsp_protocol {
namespace {

using test::inf_f;
using test::nan_f;
using test::parse_error_text;
using test::section;

using test::TestImage;

// Uses EXPECT because a fatal assertion cannot be used in a function that returns a value. A
// refused image is therefore recorded as a failure and the caller goes on with an empty default
// profile. The error is read only when the expectation fails, since the streamed message is not
// evaluated otherwise.
DeviceProfile parse_ok(const TestImage& image, Model model = Model::Kestavo8) {
    auto parsed = parse_profile(image.bytes, model);
    EXPECT_TRUE(parsed.has_value()) << to_string(parsed.error());
    return parsed ? *parsed : DeviceProfile{};
}

TEST(ParseTaps, StoredLastTapFirst) {
    TestImage image(1);
    // Taps take four bytes each and the channels follow one another, so input 1 starts at 0x100 +
    // 3 * 4 = 0x10C. The output taps have their own area at 0x10100; output 0 has none, so output
    // 1 starts right there.
    image.input_counts(0, 3, 0).input_counts(1, 2, 0);
    image.f32(0x100, 1.0f).f32(0x104, 2.0f).f32(0x108, 3.0f).f32(0x10C, 4.0f).f32(0x110, 5.0f);
    image.output_counts(1, 2, 0).f32(0x10100, -1.0f).f32(0x10104, -2.0f);
    auto profile = parse_ok(image);
    EXPECT_EQ(profile.inputs[0].fir.taps, (std::vector<float>{3.0f, 2.0f, 1.0f}));
    EXPECT_EQ(profile.inputs[1].fir.taps, (std::vector<float>{5.0f, 4.0f}));
    EXPECT_TRUE(profile.outputs[0].fir.taps.empty());
    EXPECT_EQ(profile.outputs[1].fir.taps, (std::vector<float>{-2.0f, -1.0f}));
}

TEST(ParseTaps, NonFiniteTapsAreRefused) {
    for (float bad : {nan_f, inf_f, -inf_f}) {
        TestImage image(1);
        image.input_counts(0, 3, 0).f32(0x100, 1.0f).f32(0x104, 2.0f).f32(0x108, bad);
        EXPECT_EQ(parse_error_text(image.bytes),
                  "ParseInputChannels(ParseInputChannel(ParseFirFilter(NonFiniteCoefficient)))");
    }
    TestImage image(1);
    // Outputs 0 to 6 claim no taps, so the single tap of output 7 is the first one in the output
    // area.
    image.output_counts(7, 1, 0).f32(0x10100, nan_f);
    EXPECT_EQ(parse_error_text(image.bytes),
              "ParseOutputChannels(ParseOutputChannel(ParseFirFilter(NonFiniteCoefficient)))");
}

TEST(ParseTaps, LargestFiniteFloatIsAccepted) {
    TestImage image(1);
    const float max = std::numeric_limits<float>::max();
    image.input_counts(0, 2, 0).f32(0x100, max).f32(0x104, -max);
    auto profile = parse_ok(image);
    EXPECT_EQ(profile.inputs[0].fir.taps, (std::vector<float>{-max, max}));
}

// Fills `count` consecutive band headers with valid disabled Peaks that
// claim no sections.
void fill_peaks(TestImage& image, std::size_t first, std::size_t count) {
    // After the band index, peak() takes the control byte, frequency, gain and Q. The records must
    // be valid because the parser decodes each band that a channel counts.
    for (std::size_t i = first; i < first + count; ++i)
        image.peak(i, 0x00, 1000, 0, 1000);
}

TEST(ParseLimits, SideTotalsAreCheckedBeforeAnyRecord) {
    struct Case {
        const char* what;
        void (*edit)(TestImage&);
        const char* text;
    };
    // The limits apply to the sum over a side: 60 bands and 16,384 taps for inputs, 288 bands and
    // 36,864 taps for outputs. Each failing total is one above its limit, as in 7 * 5000 + 1865 =
    // 36,865. When bands and taps are both over, the band error is the one reported.
    const Case cases[] = {
        {"input bands 30 + 31",
         [](TestImage& t) { t.input_counts(0, 0, 30).input_counts(1, 0, 31); },
         "ParseInputChannels(BiquadBandLimitExceeded { requested: 61 })"},
        {"band limit before tap limit", [](TestImage& t) { t.input_counts(0, 16385, 61); },
         "ParseInputChannels(BiquadBandLimitExceeded { requested: 61 })"},
        {"input taps 16,385",
         [](TestImage& t) { t.input_counts(0, 16000, 0).input_counts(1, 385, 0); },
         "ParseInputChannels(FirCoefficientCountLimitExceeded { requested: 16385 })"},
        {"output taps 36,865",
         [](TestImage& t) {
             for (std::size_t i = 0; i < 7; ++i)
                 t.output_counts(i, 5000, 0);
             t.output_counts(7, 1865, 0);
         },
         "ParseOutputChannels(FirCoefficientCountLimitExceeded { requested: 36865 })"},
        {"output bands 289",
         [](TestImage& t) { t.output_counts(0, 0, 255).output_counts(1, 0, 34); },
         "ParseOutputChannels(BiquadBandLimitExceeded { requested: 289 })"},
        {"limits before a bad tap of the same side",
         [](TestImage& t) { t.input_counts(0, 1, 61).f32(0x100, nan_f); },
         "ParseInputChannels(BiquadBandLimitExceeded { requested: 61 })"},
    };
    for (const auto& c : cases) {
        TestImage image(1);
        c.edit(image);
        EXPECT_EQ(parse_error_text(image.bytes), c.text) << c.what;
    }
}

TEST(ParseLimits, FullSidesParse) {
    // Every total sits exactly on its limit: 16,000 + 384 input taps, 30 + 30 input bands, 36,864
    // output taps and 200 + 88 output bands. Band headers form one run across both sides, so the
    // outputs' headers begin at index 60, right after those of the inputs.
    TestImage image(1);
    image.input_counts(0, 16000, 30).input_counts(1, 384, 30);
    fill_peaks(image, 0, 60);
    image.output_counts(0, 36864, 200).output_counts(5, 0, 88);
    fill_peaks(image, 60, 288);
    auto profile = parse_ok(image);
    EXPECT_EQ(profile.inputs[0].eq_filters.size(), 30u);
    EXPECT_EQ(profile.inputs[1].fir.taps.size(), 384u);
    EXPECT_EQ(profile.outputs[0].fir.taps.size(), 36864u);
    EXPECT_EQ(profile.outputs[5].eq_filters.size(), 88u);
}

// The low four bits of the control byte are the filter type. In V2 bit 7 is the enabled flag and
// bits 4 to 6 count the stored sections, so 0x90 means enabled with one section and 0x17 means
// disabled with one. In V1 all four upper bits are the count, so 0x90 claims nine sections, and
// 0x17 decodes as enabled although bit 7 is clear.
TEST(ParseBands, ControlByteByVersion) {
    // V2: 0x8E is type 14.
    {
        TestImage image(1);
        image.input_counts(0, 0, 1).u8(TestImage::band(0), 0x8E);
        EXPECT_EQ(parse_error_text(image.bytes),
                  "ParseInputChannels(ParseInputChannel(ParseEqFilters(ParseBandHeader("
                  "InvalidFilterType { raw: 14 }))))");
    }
    // V2: 0x90 is an enabled Peak on one section; the Custom after it takes
    // the second stored section.
    {
        TestImage image(1);
        image.input_counts(0, 0, 2).peak(0, 0x90, 1000, -30, 700).u8(TestImage::band(1), 0x17);
        image.input_words(0, {9, 9, 9, 9, 9}).input_words(1, {1, 2, 3, 4, 5});
        auto profile = parse_ok(image);
        ASSERT_EQ(profile.inputs[0].eq_filters.size(), 2u);
        EXPECT_EQ(profile.inputs[0].eq_filters[0],
                  dsp::EqFilter(dsp::eq::Peak{true, 1000, -30, 700}));
        EXPECT_EQ(profile.inputs[0].eq_filters[1],
                  dsp::EqFilter(dsp::eq::Custom{false, {section(1, 2, 3, -4, -5)}}));
    }
    // V1: 0x90 is an (enabled) Peak on nine sections.
    {
        TestImage image(0);
        image.output_counts(0, 0, 2).peak(0, 0x90, 1000, 0, 1000).u8(TestImage::band(1), 0x17);
        // Sections 0 to 8 belong to the Peak and must be stepped over. If the parser skipped fewer
        // than nine, the Custom would come back filled with 9s instead of the values stored at
        // index 9.
        for (std::size_t i = 0; i < 9; ++i)
            image.output_words(i, {9, 9, 9, 9, 9});
        image.output_words(9, {1, 2, 3, 4, 5});
        auto profile = parse_ok(image);
        ASSERT_EQ(profile.outputs[0].eq_filters.size(), 2u);
        EXPECT_EQ(profile.outputs[0].eq_filters[0],
                  dsp::EqFilter(dsp::eq::Peak{true, 1000, 0, 1000}));
        EXPECT_EQ(profile.outputs[0].eq_filters[1],
                  dsp::EqFilter(dsp::eq::Custom{true, {section(1, 2, 4, -3, -5)}}));
    }
}

TEST(ParseBands, CustomTakesItsSectionsAndOthersSkipTheirs) {
    TestImage image(1);
    // Peak claiming 2 sections, Custom of 3 (byte 1 disagreeing), Custom of 1.
    image.output_counts(1, 0, 3).peak(0, 0xA0, 500, 0, 500);
    // The count comes from the control byte: 0xB7 gives three sections even though the next byte
    // says 5.
    image.u8(TestImage::band(1), 0xB7).u8(TestImage::band(1) + 1, 5);
    image.u8(TestImage::band(2), 0x97);
    // Section i starts with i + 1, so a decoded section reveals its stored index. The Peak claims
    // indices 0 and 1, the first Custom takes 2 to 4 and so begins with 3, and the second takes
    // index 5 and begins with 6. Dividing by powers of two keeps the floats exact, which lets the
    // sections be compared for equality.
    for (std::size_t i = 0; i < 6; ++i) {
        const auto v = static_cast<float>(i + 1);
        image.output_words(i, {v, v / 2, v / 4, v / 8, v / 16, 0, 0});
    }
    auto profile = parse_ok(image);
    const auto& filters = profile.outputs[1].eq_filters;
    ASSERT_EQ(filters.size(), 3u);
    const auto& custom = std::get<dsp::eq::Custom>(filters[1]);
    ASSERT_EQ(custom.sections.size(), 3u);
    EXPECT_EQ(custom.sections[0], section(3, 1.5f, 3.0f / 8, -0.75f, -3.0f / 16));
    EXPECT_EQ(custom.sections[2], section(5, 2.5f, 5.0f / 8, -1.25f, -5.0f / 16));
    EXPECT_EQ(std::get<dsp::eq::Custom>(filters[2]).sections,
              (std::vector<dsp::SectionF32>{section(6, 3, 0.75f, -1.5f, -0.375f)}));
}

TEST(ParseBands, StoredSectionForms) {
    TestImage image(1);
    image.input_counts(1, 0, 1).u8(TestImage::band(0), 0x97).input_words(0, {1, 2, 3, 4, 5});
    image.output_counts(0, 0, 1).u8(TestImage::band(1), 0x97);
    image.output_words(0, {1, 2, 3, 4, 5, 0, 0});
    auto profile = parse_ok(image);
    // Input sections are stored as b0, b1, b2, -a1, -a2, so the last two words come back with
    // their signs turned. The output order below differs, and swapping the two layouts would
    // exchange b2 with a feedback term.
    EXPECT_EQ(std::get<dsp::eq::Custom>(profile.inputs[1].eq_filters[0]).sections[0],
              section(1, 2, 3, -4, -5));
    // b0, b1, -a1, b2, -a2.
    EXPECT_EQ(std::get<dsp::eq::Custom>(profile.outputs[0].eq_filters[0]).sections[0],
              section(1, 2, 4, -3, -5));
}

TEST(ParseBands, OutputPaddingWordsAreNotRead) {
    TestImage image(1);
    image.output_counts(0, 0, 1).u8(TestImage::band(0), 0x97);
    // An output section has seven words, of which the first five are coefficients. NaN or infinity
    // in a coefficient is refused, so a successful parse proves that the last two words were left
    // alone.
    image.output_words(0, {1, 2, 3, 4, 5, nan_f, inf_f});
    auto profile = parse_ok(image);
    EXPECT_EQ(std::get<dsp::eq::Custom>(profile.outputs[0].eq_filters[0]).sections.size(), 1u);
}

TEST(ParseBands, V1InputPairsAreInterleavedAcrossBands) {
    TestImage image(0);
    // Input 1: a Custom of one section, then a Custom of two. The three
    // sections A, B, C: A and B stored interleaved, C plain.
    image.input_counts(0, 0, 0).input_counts(1, 0, 2);
    image.u8(TestImage::band(0), 0x17).u8(TestImage::band(1), 0x27);
    // The first two records form one run of ten words: the even positions hold A (10 to 14) and
    // the odd positions hold B (20 to 24). The pair crosses a band boundary, since A belongs to
    // the first Custom and B to the second. Pairing therefore follows the channel's section
    // sequence and not the bands. C has no partner and is stored in plain order.
    image.input_words(0, {10, 20, 11, 21, 12});
    image.input_words(1, {22, 13, 23, 14, 24});
    image.input_words(2, {30, 31, 32, 33, 34});
    auto profile = parse_ok(image);
    const auto& filters = profile.inputs[1].eq_filters;
    ASSERT_EQ(filters.size(), 2u);
    EXPECT_EQ(std::get<dsp::eq::Custom>(filters[0]).sections,
              (std::vector<dsp::SectionF32>{section(10, 11, 12, -13, -14)}));
    EXPECT_EQ(std::get<dsp::eq::Custom>(filters[1]).sections,
              (std::vector<dsp::SectionF32>{section(20, 21, 22, -23, -24),
                                            section(30, 31, 32, -33, -34)}));
}

TEST(ParseBands, V1PairsRestartForEachChannel) {
    TestImage image(0);
    // Input 0 has one section (plain); input 1's pair starts at section 1.
    image.input_counts(0, 0, 1).input_counts(1, 0, 1);
    image.u8(TestImage::band(0), 0x17).u8(TestImage::band(1), 0x27);
    // If pairing ran on across channels, sections 0 and 1 would be taken as a pair and input 0
    // would begin 1, 3, 5 instead of 1, 2, 3. Its odd section stays plain, and input 1 starts a
    // new pair at section 1.
    image.input_words(0, {1, 2, 3, 4, 5});
    image.input_words(1, {10, 20, 11, 21, 12});
    image.input_words(2, {22, 13, 23, 14, 24});
    auto profile = parse_ok(image);
    EXPECT_EQ(std::get<dsp::eq::Custom>(profile.inputs[0].eq_filters[0]).sections[0],
              section(1, 2, 3, -4, -5));
    EXPECT_EQ(std::get<dsp::eq::Custom>(profile.inputs[1].eq_filters[0]).sections,
              (std::vector<dsp::SectionF32>{section(10, 11, 12, -13, -14),
                                            section(20, 21, 22, -23, -24)}));
}

TEST(ParseBands, EveryKindDecodes) {
    TestImage image(1);
    // Thirteen bands follow, and each control byte claims zero sections, so no stored sections
    // have to be written for them.
    image.output_counts(0, 0, 13);
    std::size_t b = 0;
    // The Peak sits on the lowest accepted frequency, gain and Q (100, -1200, 100) and the Notch
    // on the highest frequency and Q (400,000 and 50,000). The refusal cases further down try the
    // values one step outside.
    image.peak(b++, 0x80, 100, -1200, 100);
    image.u8(TestImage::band(b), 0x81)
        .u24(TestImage::band(b) + 1, 400000)
        .u16(TestImage::band(b) + 4, 50000);
    ++b;
    image.u8(TestImage::band(b), 0x82)
        .u24(TestImage::band(b) + 1, 2000)
        .u8(TestImage::band(b) + 4, 7)
        .i16(TestImage::band(b) + 5, 300);
    ++b;
    image.u8(TestImage::band(b), 0x03)
        .u24(TestImage::band(b) + 1, 3000)
        .u8(TestImage::band(b) + 4, 0)
        .i16(TestImage::band(b) + 5, -5);
    ++b;
    // For type 4 the byte after the control byte picks the order: 0 gives a first-order all-pass,
    // 1 a second-order one. The NaN lies where the second coefficient would be, so it shows that
    // the first-order form does not read that field.
    image.u8(TestImage::band(b), 0x84)
        .u8(TestImage::band(b) + 1, 0)
        .u24(TestImage::band(b) + 2, 4000)
        .f32(TestImage::band(b) + 5, 0.5f)
        .f32(TestImage::band(b) + 9, nan_f);
    ++b;
    image.u8(TestImage::band(b), 0x84)
        .u8(TestImage::band(b) + 1, 1)
        .u24(TestImage::band(b) + 2, 4100)
        .f32(TestImage::band(b) + 5, 0.25f)
        .f32(TestImage::band(b) + 9, 2.0f);
    ++b;
    image.u8(TestImage::band(b), 0x88)
        .u24(TestImage::band(b) + 1, 5000)
        .i16(TestImage::band(b) + 4, 60);
    ++b;
    image.u8(TestImage::band(b), 0x89)
        .u24(TestImage::band(b) + 1, 5100)
        .i16(TestImage::band(b) + 4, -60);
    ++b;
    image.u8(TestImage::band(b), 0x8A)
        .u24(TestImage::band(b) + 1, 6000)
        .u16(TestImage::band(b) + 4, 707);
    ++b;
    // The record holds frequency, Q, second frequency, second Q, whereas LinkwitzTransform lists
    // both frequencies before both Qs. That is why the expected value reads 300, 150, 707, 500.
    image.u8(TestImage::band(b), 0x8B)
        .u24(TestImage::band(b) + 1, 300)
        .u16(TestImage::band(b) + 4, 707)
        .u24(TestImage::band(b) + 6, 150)
        .u16(TestImage::band(b) + 9, 500);
    ++b;
    image.u8(TestImage::band(b), 0x8C)
        .u24(TestImage::band(b) + 1, 7000)
        .i16(TestImage::band(b) + 4, 10)
        .u16(TestImage::band(b) + 6, 900);
    ++b;
    image.u8(TestImage::band(b), 0x8D)
        .u24(TestImage::band(b) + 1, 7100)
        .i16(TestImage::band(b) + 4, -10)
        .u16(TestImage::band(b) + 6, 901);
    ++b;
    // A Custom that claims no sections is accepted and decodes to an empty list.
    image.u8(TestImage::band(b), 0x87);
    auto profile = parse_ok(image);
    using namespace dsp::eq;
    // The closing flag of the shelf types tells the two of a pair apart: false for types 2, 8 and
    // 12, true for types 3, 9 and 13. The second shelf is the one disabled band, because its
    // control byte is 0x03.
    const std::vector<dsp::EqFilter> expected{
        Peak{true, 100, -1200, 100},
        Notch{true, 400000, 50000},
        Shelf{true, 2000, 300, 7, false},
        Shelf{false, 3000, -5, 0, true},
        AllPassFirstOrder{true, 4000, 0.5f},
        AllPassSecondOrder{true, 4100, 0.25f, 2.0f},
        ShelfRbj{true, 5000, 60, false},
        ShelfRbj{true, 5100, -60, true},
        AllPassQ{true, 6000, 707},
        LinkwitzTransform{true, 300, 150, 707, 500},
        ShelfQ{true, 7000, 10, 900, false},
        ShelfQ{true, 7100, -10, 901, true},
        Custom{true, {}},
    };
    EXPECT_EQ(profile.outputs[0].eq_filters, expected);
}

// One band's refusals; each case's header may also hold faults of later
// checks, which must not be the ones reported.
TEST(ParseBands, ParameterRefusalsInCheckOrder) {
    struct Case {
        const char* what;
        void (*edit)(TestImage&);
        const char* inner;
    };
    // The edits are plain function pointers, so their lambdas may capture nothing. They can still
    // use b because it is a compile-time constant.
    constexpr std::size_t b = TestImage::band(0);
    // Fields are checked in a fixed order for each kind: frequency, gain, Q for a Peak; frequency,
    // slope, gain for a shelf. The first case breaks all three Peak fields (99, 400, 5) and must
    // report the frequency. For crossovers the arguments after the control byte are shape,
    // frequency, slope and the shape's parameter, checked in that order. A bad shape is reported
    // without the ParseCrossoverParams wrapper, because the rest cannot be interpreted until the
    // shape is known.
    const Case cases[] = {
        {"Peak frequency 99", [](TestImage& t) { t.peak(0, 0x80, 99, 400, 5); },
         "ParseFrequency { raw: 99 }"},
        {"Peak frequency 400,001", [](TestImage& t) { t.peak(0, 0x80, 400001, 0, 1000); },
         "ParseFrequency { raw: 400001 }"},
        {"Peak gain before Q", [](TestImage& t) { t.peak(0, 0x80, 1000, 301, 5); },
         "ParseGain { raw: 301 }"},
        {"Peak Q 50,001", [](TestImage& t) { t.peak(0, 0x80, 1000, 0, 50001); },
         "ParseQFactor { raw: 50001 }"},
        {"Peak Q 99", [](TestImage& t) { t.peak(0, 0x80, 1000, 0, 99); },
         "ParseQFactor { raw: 99 }"},
        {"High shelf slope 8 before its gain",
         [](TestImage& t) { t.u8(b, 0x82).u24(b + 1, 1000).u8(b + 4, 8).i16(b + 5, 999); },
         "ParseSlope { raw: 8 }"},
        {"Low shelf gain",
         [](TestImage& t) { t.u8(b, 0x83).u24(b + 1, 1000).u8(b + 4, 7).i16(b + 5, -1201); },
         "ParseGain { raw: -1201 }"},
        {"All-pass frequency before coefficient",
         [](TestImage& t) { t.u8(b, 0x84).u24(b + 2, 50).f32(b + 5, nan_f); },
         "ParseFrequency { raw: 50 }"},
        {"All-pass first coefficient",
         [](TestImage& t) { t.u8(b, 0x84).u24(b + 2, 1000).f32(b + 5, inf_f); },
         "ParseFinitef32(ParseFiniteFloatError)"},
        {"Second-order all-pass second coefficient",
         [](TestImage& t) {
             t.u8(b, 0x84).u8(b + 1, 1).u24(b + 2, 1000).f32(b + 5, 1).f32(b + 9, nan_f);
         },
         "ParseFinitef32(ParseFiniteFloatError)"},
        {"Notch Q", [](TestImage& t) { t.u8(b, 0x81).u24(b + 1, 1000).u16(b + 4, 0); },
         "ParseQFactor { raw: 0 }"},
        {"RBJ shelf gain", [](TestImage& t) { t.u8(b, 0x88).u24(b + 1, 1000).i16(b + 4, 301); },
         "ParseGain { raw: 301 }"},
        {"All-pass Q", [](TestImage& t) { t.u8(b, 0x8A).u24(b + 1, 1000).u16(b + 4, 50001); },
         "ParseQFactor { raw: 50001 }"},
        {"Linkwitz Q before second frequency",
         [](TestImage& t) { t.u8(b, 0x8B).u24(b + 1, 1000).u16(b + 4, 1).u24(b + 6, 1); },
         "ParseQFactor { raw: 1 }"},
        {"Linkwitz second frequency",
         [](TestImage& t) {
             t.u8(b, 0x8B).u24(b + 1, 1000).u16(b + 4, 700).u24(b + 6, 1).u16(b + 9, 1);
         },
         "ParseFrequency { raw: 1 }"},
        {"Linkwitz second Q",
         [](TestImage& t) {
             t.u8(b, 0x8B).u24(b + 1, 1000).u16(b + 4, 700).u24(b + 6, 1000).u16(b + 9, 1);
         },
         "ParseQFactor { raw: 1 }"},
        {"Q shelf gain before Q",
         [](TestImage& t) { t.u8(b, 0x8C).u24(b + 1, 1000).i16(b + 4, 400).u16(b + 6, 1); },
         "ParseGain { raw: 400 }"},
        {"crossover shape 5", [](TestImage& t) { t.crossover(0, 0x85, 5, 10, 99, 0); },
         "ParseCrossoverShape { raw: 5 }"},
        {"crossover frequency before slope",
         [](TestImage& t) { t.crossover(0, 0x85, 1, 99, 9, 0); },
         "ParseCrossoverParams(ParseFrequency { raw: 99 })"},
        {"Linkwitz-Riley slope 4", [](TestImage& t) { t.crossover(0, 0x86, 4, 1000, 4, 0); },
         "ParseCrossoverParams(ParseSlope { raw: 4 })"},
        {"Butterworth slope 8", [](TestImage& t) { t.crossover(0, 0x85, 1, 1000, 8, 0); },
         "ParseCrossoverParams(ParseSlope { raw: 8 })"},
        {"Chebyshev1 ripple 0", [](TestImage& t) { t.crossover(0, 0x85, 2, 1000, 1, 0); },
         "ParseCrossoverParams(ParseChebyRippleError { raw: 0 })"},
        {"Chebyshev1 ripple 501", [](TestImage& t) { t.crossover(0, 0x85, 2, 1000, 1, 501); },
         "ParseCrossoverParams(ParseChebyRippleError { raw: 501 })"},
        {"Chebyshev2 attenuation 199", [](TestImage& t) { t.crossover(0, 0x86, 3, 1000, 1, 199); },
         "ParseCrossoverParams(ParseChebyAttenuationError { raw: 199 })"},
        {"Chebyshev2 attenuation 1201",
         [](TestImage& t) { t.crossover(0, 0x86, 3, 1000, 1, 1201); },
         "ParseCrossoverParams(ParseChebyAttenuationError { raw: 1201 })"},
        {"Bessel normalisation 2", [](TestImage& t) { t.crossover(0, 0x85, 0, 1000, 1, 2); },
         "ParseCrossoverParams(ParseBesselNormalisation { raw: 2 })"},
    };
    for (const auto& c : cases) {
        TestImage image(1);
        // The band is placed on an output because crossovers are allowed there, so all kinds can
        // share one expected set of wrappers.
        image.output_counts(0, 0, 1);
        c.edit(image);
        EXPECT_EQ(parse_error_text(image.bytes),
                  std::string("ParseOutputChannels(ParseOutputChannel(ParseEqFilters(") + c.inner +
                      ")))")
            << c.what;
    }
}

TEST(ParseBands, StructuredFormOfAFilterRefusal) {
    TestImage image(1);
    image.output_counts(0, 0, 1).crossover(0, 0x85, 4, 1000, 4, 0);
    auto parsed = parse_profile(image.bytes, Model::Kestavo8);
    ASSERT_FALSE(parsed.has_value());
    // Compares the nested value itself, so the wrapping types and the raw number must match and
    // not just the printed text.
    EXPECT_EQ(parsed.error(), ProfileParseError{ParseOutputChannels{ParseOutputChannel{
                                  ParseEqFilters{ParseCrossoverParams{ParseSlope{4}}}}}});
}

TEST(ParseBands, RecordOrderWithinAChannel) {
    // Band headers are read before sections.
    {
        TestImage image(1);
        // Band 0 claims the section that holds the NaN, yet the unknown type in band 1 is what
        // gets reported. So the headers of the whole channel are read before its first section.
        image.input_counts(0, 0, 2).peak(0, 0x90, 1000, 0, 1000).u8(TestImage::band(1), 0x0F);
        image.input_words(0, {nan_f, 0, 0, 0, 0});
        EXPECT_EQ(parse_error_text(image.bytes),
                  "ParseInputChannels(ParseInputChannel(ParseEqFilters(ParseBandHeader("
                  "InvalidFilterType { raw: 15 }))))");
    }
    // Sections are read before parameters are checked.
    {
        TestImage image(1);
        // The frequency of 99 is already in the header that was read, but its range is judged
        // after the stored section, whose last word is the NaN.
        image.input_counts(0, 0, 1).peak(0, 0x90, 99, 0, 1000);
        image.input_words(0, {1, 1, 1, 1, nan_f});
        EXPECT_EQ(parse_error_text(image.bytes),
                  "ParseInputChannels(ParseInputChannel(ParseEqFilters(ParseSecondOrderSection("
                  "ParseFinitef32(ParseFiniteFloatError)))))");
    }
    // Taps come before bands.
    {
        TestImage image(1);
        image.input_counts(0, 1, 1).f32(0x100, nan_f).u8(TestImage::band(0), 0x0F);
        EXPECT_EQ(parse_error_text(image.bytes),
                  "ParseInputChannels(ParseInputChannel(ParseFirFilter(NonFiniteCoefficient)))");
    }
    // The first invalid band wins.
    {
        TestImage image(1);
        // Band order outranks field order: band 0 fails on its gain, and the bad frequency of band
        // 1 is never reported, although frequency is the earlier check within a band.
        image.output_counts(0, 0, 2).peak(0, 0x80, 1000, 500, 1000).peak(1, 0x80, 1, 0, 1000);
        EXPECT_EQ(parse_error_text(image.bytes),
                  "ParseOutputChannels(ParseOutputChannel(ParseEqFilters(ParseGain { raw: 500 "
                  "})))");
    }
    // Inputs are decoded entirely before outputs.
    {
        TestImage image(1);
        image.output_counts(0, 1, 0).f32(0x10100, nan_f);
        image.input_counts(1, 0, 1).peak(0, 0x80, 1, 0, 1000);
        EXPECT_EQ(parse_error_text(image.bytes),
                  "ParseInputChannels(ParseInputChannel(ParseEqFilters(ParseFrequency { raw: 1 "
                  "})))");
    }
}

TEST(ParseCrossovers, InputsCannotHoldThem) {
    TestImage image(1);
    // The crossover is valid in itself, so what is refused is its presence on an input. That error
    // names no band and carries no value.
    image.input_counts(0, 0, 2).crossover(0, 0x95, 1, 1000, 0, 0).peak(1, 0x80, 1000, 0, 1000);
    EXPECT_EQ(parse_error_text(image.bytes),
              "ParseInputChannels(ParseInputChannel(CrossoverPresent))");
    // Checked only after every band decoded.
    TestImage bad(1);
    bad.input_counts(0, 0, 2).crossover(0, 0x95, 1, 1000, 0, 0).peak(1, 0x80, 1000, 0, 1);
    EXPECT_EQ(parse_error_text(bad.bytes),
              "ParseInputChannels(ParseInputChannel(ParseEqFilters(ParseQFactor { raw: 1 })))");
    // An invalid crossover reports its own error.
    TestImage invalid(1);
    invalid.input_counts(1, 0, 1).crossover(0, 0x85, 2, 1000, 0, 0);
    EXPECT_EQ(parse_error_text(invalid.bytes),
              "ParseInputChannels(ParseInputChannel(ParseEqFilters(ParseCrossoverParams("
              "ParseChebyRippleError { raw: 0 }))))");
}

TEST(ParseCrossovers, DecodeEveryShape) {
    TestImage image(1);
    // Type 5 fills low_pass and type 6 fills high_pass. The enabled flag still comes from bit 7,
    // so 0x25 gives a disabled crossover that is kept. Parameter 1 selects Phase for the Bessel
    // shape, while the 77 given to Linkwitz-Riley is ignored.
    image.output_counts(0, 0, 2)
        .crossover(0, 0x25, 0, 800, 3, 1)
        .crossover(1, 0xC6, 4, 90000, 3, 77);
    image.output_counts(1, 0, 2)
        .crossover(2, 0x95, 2, 1000, 0, 500)
        .crossover(3, 0xA6, 3, 400000, 7, 1200);
    // Butterworth has no parameter, so even a value far outside the Chebyshev ranges is accepted
    // and the ripple field stays 0.
    image.output_counts(2, 0, 1).crossover(4, 0x95, 1, 100, 0, 0x12345678);
    auto profile = parse_ok(image);
    using dsp::BesselNormalisation;
    using dsp::CrossoverShape;
    EXPECT_EQ(
        profile.outputs[0].low_pass,
        (dsp::Crossover{CrossoverShape::Bessel, 3, BesselNormalisation::Phase, 800, 0, false}));
    // Only the shape's own parameter is read.
    EXPECT_EQ(profile.outputs[0].high_pass,
              (dsp::Crossover{CrossoverShape::LinkwitzRiley, 3, BesselNormalisation::Magnitude,
                              90000, 0, true}));
    EXPECT_EQ(profile.outputs[1].low_pass,
              (dsp::Crossover{CrossoverShape::Chebyshev1, 0, BesselNormalisation::Magnitude, 1000,
                              500, true}));
    EXPECT_EQ(profile.outputs[1].high_pass,
              (dsp::Crossover{CrossoverShape::Chebyshev2, 7, BesselNormalisation::Magnitude, 400000,
                              1200, true}));
    EXPECT_EQ(profile.outputs[2].low_pass,
              (dsp::Crossover{CrossoverShape::Butterworth, 0, BesselNormalisation::Magnitude, 100,
                              0, true}));
    // Crossover bands go to their own fields and are not repeated among the equaliser filters.
    EXPECT_TRUE(profile.outputs[0].eq_filters.empty());
}

TEST(ParseCrossovers, LaterBandOfTheSameSideWins) {
    TestImage image(1);
    // A second low-pass is not an error: the one from band 2 replaces the one from band 0, so 2000
    // remains. The Peak between them is kept as the single equaliser filter.
    image.output_counts(3, 0, 3)
        .crossover(0, 0x95, 1, 1000, 0, 0)
        .peak(1, 0x80, 1000, 0, 1000)
        .crossover(2, 0x95, 1, 2000, 0, 0);
    auto profile = parse_ok(image);
    ASSERT_TRUE(profile.outputs[3].low_pass.has_value());
    EXPECT_EQ(profile.outputs[3].low_pass->frequency, 2000u);
    EXPECT_FALSE(profile.outputs[3].high_pass.has_value());
    EXPECT_EQ(profile.outputs[3].eq_filters.size(), 1u);
}

// Band headers that claim more stored sections than the area holds.
TEST(ParseSections, ClaimsBeyondTheAreaAreRefused) {
    {
        TestImage image(0);
        // V1 Customs of 15 sections: five of them claim 75 of 64.
        image.input_counts(0, 0, 3).input_counts(1, 0, 2);
        for (std::size_t i = 0; i < 5; ++i)
            image.u8(TestImage::band(i), 0xF7);
        EXPECT_EQ(parse_error_text(image.bytes),
                  "ParseInputChannels(ParseInputChannel(ParseEqFilters(ParseSecondOrderSection("
                  "SectionAreaExceeded { requested: 75, capacity: 64 }))))");
    }
    {
        TestImage image(1);
        // V2 Peaks claiming 7 each: 42 of them claim 294 of 292.
        image.output_counts(0, 0, 40).output_counts(6, 0, 2);
        for (std::size_t i = 0; i < 42; ++i)
            image.peak(i, 0xF0, 1000, 0, 1000);
        auto parsed = parse_profile(image.bytes, Model::Kestavo8);
        ASSERT_FALSE(parsed.has_value());
        const ProfileParseError expected{ParseOutputChannels{ParseOutputChannel{
            ParseEqFilters{ParseSecondOrderSection{SectionAreaExceeded{294, 292}}}}}};
        EXPECT_EQ(parsed.error(), expected);
    }
}

TEST(ParseSections, AFullAreaParses) {
    TestImage image(0);
    // 4 x 15 + 4 = 64 input sections.
    image.input_counts(0, 0, 5);
    for (std::size_t i = 0; i < 4; ++i)
        image.u8(TestImage::band(i), 0xF7);
    image.u8(TestImage::band(4), 0x47);
    // V1 pairing reorders these words when they are decoded, but all of them are finite and the
    // test counts sections without looking at coefficients.
    for (std::size_t i = 0; i < 64; ++i)
        image.input_words(i, {1, 0, 0, 0, 0});
    auto profile = parse_ok(image);
    std::size_t total = 0;
    // std::get throws if a filter is not a Custom, so the sum also confirms the kind of each band.
    for (const auto& f : profile.inputs[0].eq_filters)
        total += std::get<dsp::eq::Custom>(f).sections.size();
    EXPECT_EQ(total, 64u);
}

} // namespace
} // namespace dsp_protocol
