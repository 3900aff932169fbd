#include "dsp/stability.h"

#include <gtest/gtest.h>

namespace dsp {
namespace {

SecondOrderSection sos(float b0, float b1, float b2, float a1, float a2) {
    return *SecondOrderSection::make(b0, b1, b2, a1, a2);
}

TEST(PoleCancelledByZero, JudgesTheDominantPoleAgainstEveryZero) {
    struct Case {
        const char* what;
        SecondOrderSection s;
        bool cancelled;
    };
    const Case cases[] = {
        {"double zero on a double pole at 1", sos(1, -2, 1, -2, 1), true},
        {"poles at +-j, zeros at -1", sos(1, 2, 1, 0, 1), false},
        {"zeros at +-j on poles at +-j", sos(1, 0, 1, 0, 1), true},
        // Poles 0.5 and 1.0001 (dominant), zero at 1.0001 + 1e-4 - tiny.
        {"single zero just inside the bound", sos(0, 1, -1.00019f, -1.5001f, 0.50005f), true},
        // Zero exactly 1e-4 from the pole at 1: not cancelled (strict bound).
        {"single zero exactly at the bound", sos(0, 1, -1.0001f, -1.0f, 0.0f), false},
        // Only the dominant pole counts: the zero sits on the smaller pole 0.5.
        {"zero on the smaller pole", sos(0, 1, -0.5f, -1.5f, 0.5f), false},
        {"first-order all-pass pole at -1 cancelled", sos(0.2f, 1.0f, 0.8f, 0.8f, -0.2f), true},
        {"no zeros at all", sos(0, 0, 1, -2, 1), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(pole_cancelled_by_zero(c.s), c.cancelled) << c.what;
}

TEST(UnstableSections, ReportsPolesOnOrOutsideTheUnitCircleWithTheirPosition) {
    const std::vector<SecondOrderSection> list = {
        sos(1, 0, 0, -1.0f, 0.25f), // stable double pole at 0.5
        sos(1, 0, 0, 0.0f, 0.81f),  // stable, radius 0.9
        sos(1, 0, 0, 0.0f, 1.0f),   // poles at +-j: radius 1, reported
        sos(1, -2, 1, -2, 1),       // cancelled, skipped but counted
        sos(1, 0, 0, -2.5f, 1.0f),  // real poles 2 and 0.5: radius 2
    };
    const auto reports =
        unstable_sections(list, ChannelSide::Output, 1, CrossoverSource{FilterPass::HighPass});
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0].section, 2u);
    EXPECT_DOUBLE_EQ(reports[0].pole_radius, 1.0);
    EXPECT_EQ(reports[1].section, 4u);
    EXPECT_DOUBLE_EQ(reports[1].pole_radius, 2.0);
    EXPECT_EQ(describe(reports[0]), "Output 2 high-pass crossover, section 3");
    EXPECT_TRUE(unstable_sections({}, ChannelSide::Input, 0, EqFilterSource{0}).empty());
}

TEST(UnstableSections, WithoutZerosASectionIsJudgedByItsPoles) {
    const auto reports =
        unstable_sections({sos(0, 0, 1, 0, 1)}, ChannelSide::Input, 0, EqFilterSource{4});
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(describe(reports[0]), "Input 1 filter 5, section 1");
    const UnstableSection low{CrossoverSource{FilterPass::LowPass}, 7, 0, ChannelSide::Output, 1.0};
    EXPECT_EQ(describe(low), "Output 8 low-pass crossover, section 1");
}

} // namespace
} // namespace dsp
