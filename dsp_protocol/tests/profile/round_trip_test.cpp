/*
 * Checks that parse_profile and serialise_profile undo each other. The samples pair a hand-written
 * image with the profile it should mean, so each direction is tested against an independent
 * expectation before the two are chained. The parameterised tests run for both format versions;
 * the plain tests at the end pin down what a round trip does not keep: V1 enable flags, unread
 * bits and a partner number that names the output itself.
 */
#include "dsp_protocol/profile/parse_profile.h"
#include "dsp_protocol/profile/serialise_profile.h"
#include "sample_profile.h"
#include "test_image.h"

#include <gtest/gtest.h>

namespace dsp_protocol {
namespace {

// Returns the index of the first differing byte, or the shorter length if the common part is
// equal; equal buffers therefore give their size. Comparing {1, 2, 3} with {1, 9, 3} gives 1. A
// failing test then prints one offset instead of two whole images.
std::size_t first_difference(const base::Bytes& a, const base::Bytes& b) {
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        if (a[i] != b[i])
            return i;
    return a.size() == b.size() ? a.size() : std::min(a.size(), b.size());
}

base::Bytes build(const DeviceProfile& profile, FormatVersion version,
                  Model model = Model::Kestavo8) {
    auto built = serialise_profile(profile, version, model);
    // The streamed text is evaluated only when the check fails, so error() is not called on a
    // result that holds a value. After a failure the caller gets empty bytes and carries on.
    EXPECT_TRUE(built.has_value()) << to_string(built.error());
    return built ? *built : base::Bytes{};
}

class RoundTrip : public ::testing::TestWithParam<FormatVersion> {};

TEST_P(RoundTrip, HandWrittenImageParsesToItsProfile) {
    auto sample = test::rich_sample(GetParam());
    auto parsed = parse_profile(sample.image, Model::Kestavo8);
    ASSERT_TRUE(parsed.has_value()) << to_string(parsed.error());
    EXPECT_EQ(parsed->meta, sample.profile.meta);
    EXPECT_EQ(parsed->inputs, sample.profile.inputs);
    // The size has to be asserted before the loop indexes the outputs. Comparing them one by one
    // names the output that differs.
    ASSERT_EQ(parsed->outputs.size(), 8u);
    for (std::size_t i = 0; i < 8; ++i)
        EXPECT_EQ(parsed->outputs[i], sample.profile.outputs[i]) << "output " << i;
}

TEST_P(RoundTrip, ParsedImageBuildsBackByteIdentical) {
    auto sample = test::rich_sample(GetParam());
    auto parsed = parse_profile(sample.image, Model::Kestavo8);
    ASSERT_TRUE(parsed.has_value()) << to_string(parsed.error());
    auto built = build(*parsed, GetParam());
    // Sizes are compared first because first_difference also returns built.size() when built is
    // merely a shorter prefix of the image.
    ASSERT_EQ(built.size(), sample.image.size());
    EXPECT_EQ(first_difference(built, sample.image), built.size());
}

TEST_P(RoundTrip, BuiltImageParsesToTheSameProfile) {
    auto sample = test::rich_sample(GetParam());
    auto built = build(sample.profile, GetParam());
    auto parsed = parse_profile(built, Model::Kestavo8);
    ASSERT_TRUE(parsed.has_value()) << to_string(parsed.error());
    EXPECT_EQ(*parsed, sample.profile);
}

TEST_P(RoundTrip, DefaultProfileBuildsToTheNearlyZeroImage) {
    for (auto [model, outputs] :
         {std::pair{Model::Kestavo8, std::size_t{8}}, std::pair{Model::Kestavo4, std::size_t{4}}}) {
        auto sample = test::default_sample(GetParam(), outputs);
        auto built = build(sample.profile, GetParam(), model);
        EXPECT_EQ(first_difference(built, sample.image), built.size());
        auto parsed = parse_profile(sample.image, model);
        ASSERT_TRUE(parsed.has_value());
        EXPECT_EQ(*parsed, sample.profile);
    }
}

INSTANTIATE_TEST_SUITE_P(BothVersions, RoundTrip,
                         ::testing::Values(FormatVersion::V1, FormatVersion::V2),
                         [](const auto& info) {
                             // These become test name suffixes, which may hold only letters,
                             // digits and underscores.
                             return info.param == FormatVersion::V1 ? "V1" : "V2";
                         });

// The V2 profile built as V1 loses only its enable flags.
TEST(RoundTrip, V1BuildReadsBackEverythingEnabled) {
    // The two rich samples differ in their profiles only where an enabled flag is false for V2 and
    // true for V1.
    auto v2 = test::rich_sample(FormatVersion::V2).profile;
    auto parsed = parse_profile(build(v2, FormatVersion::V1), Model::Kestavo8);
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(*parsed, test::rich_sample(FormatVersion::V1).profile);
}

// Normalised on rebuild: bits and bytes the parser does not read.
TEST(RoundTrip, UnreadBitsAreNotCarried) {
    auto sample = test::default_sample(FormatVersion::V2);
    auto image = sample.image;
    image[1] |= 0xC0;                               // header flags bits 6-7
    image[2] = 0x55;                                // header bytes 2..5
    // Bits 0, 1, 3 and 4 are left out because they are read: two flags, the link and the FIR
    // enable bit.
    image[test::TestImage::input(0) + 5] |= 0xE4;   // input flags bits 2, 5-7
    image[test::TestImage::input(0) + 10] = 1;      // input header bytes 6..21
    // 0xFD is every bit except bit 1, the FIR enable bit.
    image[test::TestImage::output(0) + 20] |= 0xFD; // output byte 20 other bits
    image[test::TestImage::output(0) + 22] = 9;     // output bytes 21..23
    image[0x37BFF] = 0xAB;                          // the last 16 bytes of the image
    auto parsed = parse_profile(image, Model::Kestavo8);
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(*parsed, sample.profile);
    EXPECT_EQ(build(*parsed, FormatVersion::V2), sample.image);
}

TEST(RoundTrip, NonLinkedPartnerNormalisesToNone) {
    auto profile = test::default_sample(FormatVersion::V2).profile;
    // Output 3 naming itself is stored just like no partner, so the original value cannot come
    // back.
    profile.outputs[3].link_partner = 3;
    auto built = build(profile, FormatVersion::V2);
    EXPECT_EQ(built[test::TestImage::output(3) + 7] >> 5, 3);
    auto parsed = parse_profile(built, Model::Kestavo8);
    ASSERT_TRUE(parsed.has_value());
    EXPECT_FALSE(parsed->outputs[3].link_partner.has_value());
}

} // namespace
} // namespace dsp_protocol
