#include "dsp_protocol/section_stability.h"
#include "profile/profile_test_helpers.h"

#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace dsp_protocol {
namespace {

using test::section;

TEST(SectionStability, PolesOnTheUnitCircleAreUnstable) {
    const std::vector s = {section(1, 0, 0, 0, 1)};
    const auto worst = classify_section_stability(s);
    ASSERT_TRUE(worst.has_value());
    EXPECT_EQ(worst->stability, SectionStability::Unstable);
    EXPECT_EQ(worst->radius, 1.0);
    EXPECT_EQ(worst->index, 0U);
}

TEST(SectionStability, JustInsideTheCircleIsMarginal) {
    const std::vector s = {section(1, 0, 0, 0, 0.9999995F)};
    const auto worst = classify_section_stability(s);
    ASSERT_TRUE(worst.has_value());
    EXPECT_EQ(worst->stability, SectionStability::Marginal);
    // Complex poles: the radius is sqrt(a2) of the widened coefficient.
    EXPECT_EQ(worst->radius, std::sqrt(static_cast<double>(0.9999995F)));
}

TEST(SectionStability, RealPolesUseTheLargerRoot) {
    // z^2 - 0.5 z - 0.5 = (z - 1)(z + 0.5): radius 1.
    const std::vector s = {section(1, 0, 0, -0.5F, -0.5F)};
    EXPECT_EQ(classify_section_stability(s)->radius, 1.0);
    // (z - 0.5)(z + 0.2) = z^2 - 0.3 z - 0.1: stable.
    const std::vector t = {section(1, 0, 0, -0.3F, -0.1F)};
    EXPECT_FALSE(classify_section_stability(t).has_value());
}

TEST(SectionStability, ACancelledDominantPoleIsStable) {
    // A zero at z = 1 on the double pole at z = 1.
    const std::vector s = {section(1, -1, 0, -2, 1)};
    EXPECT_FALSE(classify_section_stability(s).has_value());
}

TEST(SectionStability, TheWorstAndOfEqualsTheLaterIsReported) {
    // Radii 1.2 and 1.5 (complex pairs: a2 = r^2).
    const std::vector s = {section(1, 0, 0, 0, 1.44F), section(1, 0, 0, 0, 2.25F)};
    auto worst = classify_section_stability(s);
    ASSERT_TRUE(worst.has_value());
    EXPECT_EQ(worst->index, 1U);
    EXPECT_EQ(worst->radius, 1.5);

    const std::vector equal = {section(1, 0, 0, 0, 2.25F), section(1, 0, 0, 0, 2.25F),
                               section(1, 0, 0, 0, 0.25F)};
    EXPECT_EQ(classify_section_stability(equal)->index, 1U);

    // An unstable section beats a marginal one of larger index and a larger
    // radius only counts within the same class.
    const std::vector mixed = {section(1, 0, 0, 0, 1.21F), section(1, 0, 0, 0, 0.9999995F)};
    EXPECT_EQ(classify_section_stability(mixed)->index, 0U);
    EXPECT_EQ(classify_section_stability(mixed)->stability, SectionStability::Unstable);
}

TEST(SectionStability, EmptyOrAllStableReportsNothing) {
    EXPECT_FALSE(classify_section_stability({}).has_value());
    const std::vector s = {section(1, 0, 0, 0, 0.25F), section(0.5F, 0.1F, 0, -0.2F, 0.01F)};
    EXPECT_FALSE(classify_section_stability(s).has_value());
}

TEST(SectionStability, Texts) {
    EXPECT_EQ(section_label(dsp::EqFilterSource{2}), "filter 3");
    EXPECT_EQ(section_label(dsp::CrossoverSource{dsp::FilterPass::LowPass}), "low-pass crossover");
    EXPECT_EQ(section_label(dsp::CrossoverSource{dsp::FilterPass::HighPass}),
              "high-pass crossover");

    dsp::UnstableSection u;
    u.source = dsp::CrossoverSource{dsp::FilterPass::LowPass};
    u.channel = 2;
    u.section = 1;
    u.side = dsp::ChannelSide::Output;
    EXPECT_EQ(unstable_section_text(u), "Output 3 low-pass crossover, section 2");
    u.source = dsp::EqFilterSource{0};
    u.side = dsp::ChannelSide::Input;
    u.channel = 0;
    u.section = 0;
    EXPECT_EQ(unstable_section_text(u), "Input 1 filter 1, section 1");
}

} // namespace
} // namespace dsp_protocol
