#include "dsp_protocol/profile/parse_profile.h"
#include "dsp_protocol/profile/serialise_profile.h"
#include "profile_test_helpers.h"
#include "sample_profile.h"
#include "test_image.h"

#include <bit>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace dsp_protocol {
namespace {

using test::nan_f;
using test::section;

using test::TestImage;
using namespace dsp::eq;

DeviceProfile empty_profile(std::size_t outputs = 8) {
    return test::default_sample(FormatVersion::V2, outputs).profile;
}

base::Bytes image_of(const DeviceProfile& profile, FormatVersion version = FormatVersion::V2) {
    auto built = serialise_profile(profile, version, Model::Kestavo8);
    EXPECT_TRUE(built.has_value()) << to_string(built.error());
    return built ? *built : base::Bytes(0x37C00, 0);
}

float f32_at(const base::Bytes& b, std::size_t at) {
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < 4; ++i)
        v |= static_cast<std::uint32_t>(b[at + i]) << (8 * i);
    return std::bit_cast<float>(v);
}

std::vector<float> words_at(const base::Bytes& b, std::size_t at, std::size_t n) {
    std::vector<float> words;
    for (std::size_t i = 0; i < n; ++i)
        words.push_back(f32_at(b, at + 4 * i));
    return words;
}

TEST(SerialiseProfile, ImageIsExactlyTheSlotSize) {
    EXPECT_EQ(image_of(empty_profile()).size(), 228352u);
}

TEST(SerialiseProfile, HeaderBytes) {
    auto profile = empty_profile();
    profile.meta.dac_filter_shape = DacFilterShape::MinimumPhaseSlowRollOffLowDispersion;
    profile.meta.sampling_rate = dsp::SampleRate::Sr192;
    profile.meta.audio_output = AudioOutput::Spdif;
    profile.meta.name = *ProfileName::from_text("Stage");
    auto image = image_of(profile, FormatVersion::V1);
    EXPECT_EQ(image[0], 0);
    EXPECT_EQ(image[1], 7 * 8 + 4 + 1);
    EXPECT_EQ(std::string(image.begin() + 6, image.begin() + 11), "Stage");
    EXPECT_EQ(image_of(profile, FormatVersion::V2)[0], 1);
}

TEST(SerialiseProfile, OutputPartnerBits) {
    auto profile = empty_profile();
    profile.outputs[2].link_partner = 5;
    auto image = image_of(profile);
    EXPECT_EQ(image[TestImage::output(3) + 7] >> 5, 3);
    EXPECT_EQ(image[TestImage::output(2) + 7] >> 5, 5);
    profile.outputs[3].link_partner = 2;
    EXPECT_EQ(image_of(profile)[TestImage::output(3) + 7] >> 5, 2);
}

TEST(SerialiseProfile, BandControlByVersionAndEnable) {
    for (bool enabled : {false, true}) {
        auto profile = empty_profile();
        profile.inputs[0].eq_filters = {Peak{enabled, 1000, 0, 1000}};
        EXPECT_EQ(image_of(profile, FormatVersion::V2)[TestImage::band(0)], enabled ? 0x90 : 0x10);
        EXPECT_EQ(image_of(profile, FormatVersion::V1)[TestImage::band(0)], 0x10);
    }
}

TEST(SerialiseProfile, V1InputSectionsArePairedThenPlain) {
    auto profile = empty_profile();
    profile.inputs[1].eq_filters = {Custom{
        true, {section(1, 2, 3, 4, 5), section(6, 7, 8, 9, 10), section(11, 12, 13, 14, 15)}}};
    auto v1 = image_of(profile, FormatVersion::V1);
    EXPECT_EQ(v1[TestImage::band(0)], 0x37);
    EXPECT_EQ(v1[TestImage::band(0) + 1], 3);
    EXPECT_EQ(words_at(v1, test::input_section_area, 15),
              (std::vector<float>{1, 6, 2, 7, 3, 8, -4, -9, -5, -10, 11, 12, 13, -14, -15}));
    auto v2 = image_of(profile, FormatVersion::V2);
    EXPECT_EQ(words_at(v2, test::input_section_area, 15),
              (std::vector<float>{1, 2, 3, -4, -5, 6, 7, 8, -9, -10, 11, 12, 13, -14, -15}));
}

TEST(SerialiseProfile, OutputSectionForm) {
    auto profile = empty_profile();
    profile.outputs[0].eq_filters = {Custom{true, {section(1, 2, 3, 4, 5)}}};
    auto image = image_of(profile);
    EXPECT_EQ(words_at(image, test::output_section_area, 7),
              (std::vector<float>{1, 2, -4, 3, -5, 0, 0}));
}

TEST(SerialiseProfile, CrossoverBandsFollowTheEqFilters) {
    auto profile = empty_profile();
    const Peak peak{true, 10000, 30, 700};
    const dsp::Crossover lr{
        dsp::CrossoverShape::LinkwitzRiley, 3, dsp::BesselNormalisation::Magnitude, 20000, 0, true};
    profile.outputs[4].eq_filters = {peak};
    profile.outputs[4].low_pass = lr;
    auto image = image_of(profile);
    EXPECT_EQ(image[TestImage::output(4) + 2], 2);
    EXPECT_EQ(image[TestImage::band(0)], 0x90);
    EXPECT_EQ(image[TestImage::band(1)], 0xC5);
    EXPECT_EQ(image[TestImage::band(1) + 1], 4);
    auto peak_sections = *dsp::eq_filter_sections(peak, dsp::SampleRate::Sr96);
    auto lr_sections = *dsp::design_crossover(lr, dsp::FilterPass::LowPass, dsp::SampleRate::Sr96);
    ASSERT_EQ(lr_sections.size(), 4u);
    EXPECT_EQ(f32_at(image, test::output_section_area), peak_sections[0].b0());
    EXPECT_EQ(f32_at(image, test::output_section_area + 28 * 4 + 4), lr_sections[3].b1());
    // Nothing after the fifth section.
    EXPECT_EQ(words_at(image, test::output_section_area + 28 * 5, 7),
              (std::vector<float>(7, 0.0f)));
}

TEST(SerialiseProfile, RateChangesOnlyFlagAndDesignedCoefficients) {
    auto profile = test::rich_sample(FormatVersion::V2).profile;
    profile.meta.sampling_rate = dsp::SampleRate::Sr96;
    auto at96 = image_of(profile);
    profile.meta.sampling_rate = dsp::SampleRate::Sr192;
    auto at192 = image_of(profile);
    EXPECT_EQ(at96[1] ^ at192[1], 0x04);
    std::size_t section_bytes_differing = 0;
    for (std::size_t i = 2; i < at96.size(); ++i) {
        if (at96[i] == at192[i])
            continue;
        EXPECT_GE(i, test::input_section_area) << "byte " << i;
        ++section_bytes_differing;
    }
    EXPECT_GT(section_bytes_differing, 0u);
}

TEST(SerialiseProfile, FullAreasFit) {
    auto profile = empty_profile();
    profile.inputs[0].fir.taps.assign(16384, 0.5f);
    profile.outputs[7].fir.taps.assign(36864, 0.25f);
    // 64 input sections: nine Customs of 7 and one of 1.
    std::vector<dsp::SectionF32> seven(7, section(1, 0, 0, 0, 0));
    for (int i = 0; i < 9; ++i)
        profile.inputs[1].eq_filters.push_back(Custom{true, seven});
    profile.inputs[1].eq_filters.push_back(Custom{true, {section(1, 0, 0, 0, 0)}});
    auto built = serialise_profile(profile, FormatVersion::V2, Model::Kestavo8);
    ASSERT_TRUE(built.has_value()) << to_string(built.error());
    auto parsed = parse_profile(*built, Model::Kestavo8);
    ASSERT_TRUE(parsed.has_value()) << to_string(parsed.error());
    EXPECT_EQ(*parsed, profile);
}

// Profiles the image cannot hold, each refused with its error and text.
TEST(SerialiseProfile, RefusesProfilesTheImageCannotHold) {
    using dsp::ChannelSide;
    struct Case {
        const char* what;
        void (*edit)(DeviceProfile&);
        FormatVersion version;
        SerialiseError error;
        const char* text;
    };
    const Case cases[] = {
        {"four outputs on a Kestavo-8", [](DeviceProfile& p) { p.outputs.resize(4); },
         FormatVersion::V2, OutputCountMismatch{Model::Kestavo8, 8, 4},
         "a Kestavo-8 profile has 8 outputs, not 4"},
        {"non-ASCII profile name",
         [](DeviceProfile& p) {
             p.meta.name = ProfileName({'O', 0xC3, 0xA9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
         },
         FormatVersion::V2, InvalidProfileHeader{ParseProfileName{NonAsciiChar{0xC3}}},
         "the profile header cannot be stored: ParseProfileName(NonAsciiChar(195))"},
        {"shape 3 on a Kestavo-8",
         [](DeviceProfile& p) {
             p.meta.dac_filter_shape = DacFilterShape::LinearPhaseFastRollOffLowRipple;
         },
         FormatVersion::V2, InvalidProfileHeader{InvalidDacFilterShape{}},
         "the profile header cannot be stored: InvalidDacFilterShape"},
        {"audio output outside its enumerators",
         [](DeviceProfile& p) { p.meta.audio_output = static_cast<AudioOutput>(2); },
         FormatVersion::V2, InvalidProfileHeader{ParseAudioOutput{2}},
         "the profile header cannot be stored: ParseAudioOutput { raw: 2 }"},
        {"input gain", [](DeviceProfile& p) { p.inputs[1].gain = 301; }, FormatVersion::V2,
         InvalidChannelHeader{ChannelSide::Input, 1, ParseGain{301}},
         "Input 2 cannot be stored: ParseGain { raw: 301 }"},
        {"output name",
         [](DeviceProfile& p) {
             p.outputs[6].name = ChannelName({'A', 0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
         },
         FormatVersion::V2,
         InvalidChannelHeader{ChannelSide::Output, 6, ParseChannelName{NonAsciiChar{0x80}}},
         "Output 7 cannot be stored: ParseChannelName(NonAsciiChar(128))"},
        {"partner 8", [](DeviceProfile& p) { p.outputs[0].link_partner = 8; }, FormatVersion::V2,
         LinkPartnerOutOfRange{0, 8}, "Output 1 is linked with output index 8, outside 0 to 7"},
        {"NaN tap",
         [](DeviceProfile& p) {
             p.outputs[2].fir.taps = {1, 2, nan_f};
         },
         FormatVersion::V2, NonFiniteTap{ChannelSide::Output, 2, 2},
         "Output 3 FIR tap 3 is not a finite number"},
        {"Peak frequency 99",
         [](DeviceProfile& p) {
             p.inputs[0].eq_filters = {Peak{true, 1000, 0, 1000}, Peak{true, 99, 0, 1000}};
         },
         FormatVersion::V2,
         InvalidFilter{ChannelSide::Input, 0, dsp::EqFilterSource{1}, ParseFrequency{99}},
         "Input 1 filter 2 cannot be stored: ParseFrequency { raw: 99 }"},
        {"frequency beyond 24 bits",
         [](DeviceProfile& p) {
             p.outputs[0].eq_filters = {Notch{true, 0x1000064, 1000}};
         },
         FormatVersion::V2,
         InvalidFilter{ChannelSide::Output, 0, dsp::EqFilterSource{0}, ParseFrequency{0x1000064}},
         "Output 1 filter 1 cannot be stored: ParseFrequency { raw: 16777316 }"},
        {"shelf order 8",
         [](DeviceProfile& p) {
             p.outputs[1].eq_filters = {Shelf{true, 1000, 0, 8, true}};
         },
         FormatVersion::V2,
         InvalidFilter{ChannelSide::Output, 1, dsp::EqFilterSource{0}, ParseSlope{8}},
         "Output 2 filter 1 cannot be stored: ParseSlope { raw: 8 }"},
        {"NaN all-pass coefficient",
         [](DeviceProfile& p) {
             p.outputs[1].eq_filters = {AllPassSecondOrder{true, 1000, 1, nan_f}};
         },
         FormatVersion::V2,
         InvalidFilter{ChannelSide::Output, 1, dsp::EqFilterSource{0}, ParseFinitef32{}},
         "Output 2 filter 1 cannot be stored: ParseFinitef32(ParseFiniteFloatError)"},
        {"Linkwitz-Riley slope 4",
         [](DeviceProfile& p) {
             p.outputs[5].high_pass = dsp::Crossover{dsp::CrossoverShape::LinkwitzRiley,
                                                     4,
                                                     dsp::BesselNormalisation::Magnitude,
                                                     1000,
                                                     0,
                                                     true};
         },
         FormatVersion::V2,
         InvalidFilter{ChannelSide::Output, 5, dsp::CrossoverSource{dsp::FilterPass::HighPass},
                       ParseCrossoverParams{ParseSlope{4}}},
         "Output 6 high-pass crossover cannot be stored: ParseCrossoverParams(ParseSlope { raw: "
         "4 })"},
        {"Chebyshev1 ripple 0",
         [](DeviceProfile& p) {
             p.outputs[0].low_pass = dsp::Crossover{dsp::CrossoverShape::Chebyshev1,
                                                    1,
                                                    dsp::BesselNormalisation::Magnitude,
                                                    1000,
                                                    0,
                                                    true};
         },
         FormatVersion::V2,
         InvalidFilter{ChannelSide::Output, 0, dsp::CrossoverSource{dsp::FilterPass::LowPass},
                       ParseCrossoverParams{ParseChebyRippleError{0}}},
         "Output 1 low-pass crossover cannot be stored: ParseCrossoverParams("
         "ParseChebyRippleError { raw: 0 })"},
        {"eight Custom sections in V2",
         [](DeviceProfile& p) {
             p.outputs[0].eq_filters = {Custom{true, std::vector<dsp::SectionF32>(8)}};
         },
         FormatVersion::V2,
         TooManyFilterSections{ChannelSide::Output, 0, dsp::EqFilterSource{0}, 8, 7},
         "Output 1 filter 1 has 8 sections; this profile format holds at most 7"},
        {"sixteen Custom sections in V1",
         [](DeviceProfile& p) {
             p.inputs[0].eq_filters = {Custom{true, std::vector<dsp::SectionF32>(16)}};
         },
         FormatVersion::V1,
         TooManyFilterSections{ChannelSide::Input, 0, dsp::EqFilterSource{0}, 16, 15},
         "Input 1 filter 1 has 16 sections; this profile format holds at most 15"},
        {"input taps 16,385",
         [](DeviceProfile& p) {
             p.inputs[0].fir.taps.assign(16000, 0.0f);
             p.inputs[1].fir.taps.assign(385, 0.0f);
         },
         FormatVersion::V2,
         AreaCapacityExceeded{ChannelSide::Input, ImageArea::FirTaps, 16385, 16384},
         "the input channels need 16385 FIR taps; the profile holds at most 16384"},
        {"input bands 61",
         [](DeviceProfile& p) {
             p.inputs[0].eq_filters.assign(31, Custom{true, {}});
             p.inputs[1].eq_filters.assign(30, Custom{true, {}});
         },
         FormatVersion::V2, AreaCapacityExceeded{ChannelSide::Input, ImageArea::Bands, 61, 60},
         "the input channels need 61 filter bands; the profile holds at most 60"},
        {"output sections 293",
         [](DeviceProfile& p) {
             for (std::size_t i = 0; i < 8; ++i)
                 p.outputs[i].eq_filters.assign(5, Custom{true, std::vector<dsp::SectionF32>(7)});
             p.outputs[7].eq_filters.push_back(Custom{true, std::vector<dsp::SectionF32>(13 - 7)});
             p.outputs[7].eq_filters.push_back(Custom{true, std::vector<dsp::SectionF32>(7)});
         },
         FormatVersion::V2,
         AreaCapacityExceeded{ChannelSide::Output, ImageArea::Sections, 293, 292},
         "the output channels need 293 filter sections; the profile holds at most 292"},
        {"256 bands on one output",
         [](DeviceProfile& p) {
             p.outputs[3].eq_filters.assign(256, Custom{true, {}});
         },
         FormatVersion::V2, ChannelBandCountOverflow{ChannelSide::Output, 3, 256},
         "Output 4 has 256 filter bands; a channel holds at most 255"},
    };
    for (const auto& c : cases) {
        auto profile = empty_profile();
        c.edit(profile);
        auto built = serialise_profile(profile, c.version, Model::Kestavo8);
        ASSERT_FALSE(built.has_value()) << c.what;
        EXPECT_EQ(built.error(), c.error) << c.what;
        EXPECT_EQ(to_string(built.error()), c.text) << c.what;
    }
}

TEST(SerialiseProfile, Kestavo4ProfilesNeedFourOutputs) {
    auto four = empty_profile(4);
    four.meta.dac_filter_shape = DacFilterShape::LinearPhaseFastRollOffLowRipple;
    auto built = serialise_profile(four, FormatVersion::V2, Model::Kestavo4);
    ASSERT_TRUE(built.has_value());
    EXPECT_EQ((*built)[TestImage::output(4) + 20], 0);
    EXPECT_EQ((*built)[TestImage::output(3) + 20], 0x02);
    auto eight = serialise_profile(empty_profile(8), FormatVersion::V2, Model::Kestavo4);
    ASSERT_FALSE(eight.has_value());
    EXPECT_EQ(eight.error(), SerialiseError{(OutputCountMismatch{Model::Kestavo4, 4, 8})});
}

} // namespace
} // namespace dsp_protocol
