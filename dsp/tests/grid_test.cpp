/*
 * Checks the contents of a grid that log_grid builds from nothing, against closed formulas and
 * precomputed numbers. The tests go from the spacing and the exact bounds, through the blocks of
 * four lanes holding the powers of z, to the merging of forced points by tag. The last ones cover
 * points out of range and ranges that end the process.
 */
#include "dsp/grid.h"

#include <cmath>
#include <gtest/gtest.h>

namespace dsp {
namespace {

TEST(LogGrid, SpacesPointsLogarithmicallyBetweenExactBounds) {
    const Grid g = log_grid(1024, {}, SampleRate::Sr192, 20.0f, 96000.0f);
    ASSERT_EQ(g.size(), 1024u);
    EXPECT_EQ(g.z1().size(), 256u);
    EXPECT_EQ(g.z2().size(), 256u);
    const auto& f = *g.frequencies();
    EXPECT_EQ(f.front(), 20.0f);
    EXPECT_EQ(f.back(), 96000.0f);
    // (96000/20)^(1/1023), from python: 4800**(1/1023)
    EXPECT_DOUBLE_EQ(g.step_ratio(), 1.0083202200755998);
    // Each stored frequency is rounded to f32, which puts a ratio of neighbours off by some 1e-7;
    // 1e-6 leaves room for that.
    for (std::size_t i = 1; i < f.size(); ++i)
        EXPECT_NEAR(f[i] / f[i - 1], 1.0083202200755998, 1e-6);
}

TEST(LogGrid, StoresThePowersOfZForEveryPoint) {
    // Five points need two blocks: a full one, and one with the fifth point and three padding
    // lanes.
    const Grid g = log_grid(5, {}, SampleRate::Sr96, 100.0f, 10000.0f);
    ASSERT_EQ(g.z1().size(), 2u);
    const auto& f = *g.frequencies();
    for (std::size_t i = 0; i < 8; ++i) {
        // Lanes 5 to 7 are padding and are expected to hold the values of point 4.
        const double fi = f[std::min<std::size_t>(i, 4)];
        // The blocks hold z^-1 = cos(theta) - j sin(theta) and its square. Below 16384 Hz f32
        // rounding is at most 0.0005 Hz, which shifts theta by about 3.2e-8 and 2 theta by 6.4e-8,
        // within the 1e-7 allowed.
        const double theta = 2.0 * std::numbers::pi * fi / 96000.0;
        const auto& b1 = g.z1()[i / 4];
        const auto& b2 = g.z2()[i / 4];
        EXPECT_NEAR(b1.re[i % 4], std::cos(theta), 1e-7)
            << i; // the stored f32 frequency is rounded
        EXPECT_NEAR(b1.im[i % 4], -std::sin(theta), 1e-7)
            << i; // the stored f32 frequency is rounded
        EXPECT_NEAR(b2.re[i % 4], std::cos(2 * theta), 1e-7)
            << i; // the stored f32 frequency is rounded
        EXPECT_NEAR(b2.im[i % 4], -std::sin(2 * theta), 1e-7)
            << i; // the stored f32 frequency is rounded
    }
    // Padding lanes repeat the fifth point exactly.
    for (std::size_t lane = 1; lane < 4; ++lane)
        EXPECT_EQ(g.z1()[1].re[lane], g.z1()[1].re[0]);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(g.z1().data()) % 32, 0u);
}

TEST(LogGrid, ForcedPointsReplaceNearbyLogPointsByTag) {
    const Grid plain = log_grid(64, {}, SampleRate::Sr96, 20.0f, 20000.0f);
    const double p10 = (*plain.frequencies())[10];
    const double p20 = (*plain.frequencies())[20];
    const double p30 = (*plain.frequencies())[30];
    const Grid g = log_grid(64,
                            {{p10 * (1.0 + 5e-7), 0},  // within 1e-6 above: replaces
                             {p20 * (1.0 - 5e-7), 1},  // within 1e-6 below: replaces
                             {p30 * (1.0 + 3e-7), 2},  // replaces
                             {p30 * (1.0 + 6e-7), 1},  // merges into the one above and loses
                             {1234.5, 2},              // a new point
                             {1234.5 * 1.0000001, 0}}, // merges into 1234.5 and loses
                            SampleRate::Sr96, 20.0f, 20000.0f);
    const auto& f = *g.frequencies();
    // Of the six forced points three replace log points, two merge and lose, and only 1234.5 is
    // added: 64 + 1. It falls between log points 37 and 38, so indices 10, 20 and 30 keep their
    // places.
    EXPECT_EQ(f.size(), 65u);
    EXPECT_EQ(f[10], static_cast<float>(p10 * (1.0 + 5e-7)));
    EXPECT_EQ(f[20], static_cast<float>(p20 * (1.0 - 5e-7)));
    EXPECT_EQ(f[30], static_cast<float>(p30 * (1.0 + 3e-7)));
    EXPECT_NE(std::find(f.begin(), f.end(), 1234.5f), f.end());
}

TEST(LogGrid, BoundsWinOverForcedPointsAndOutOfRangePointsAreDropped) {
    // The first two points merge into the bounds and the other four are dropped, so the count
    // stays 16. As f32, 20.000001 rounds up to the step above 20, so the exact checks would notice
    // if it won.
    const Grid g = log_grid(
        16,
        {{20.000001, 2}, {19999.999, 2}, {10.0, 2}, {30000.0, 2}, {std::nan(""), 2}, {INFINITY, 2}},
        SampleRate::Sr96, 20.0f, 20000.0f);
    const auto& f = *g.frequencies();
    EXPECT_EQ(f.size(), 16u);
    EXPECT_EQ(f.front(), 20.0f);
    EXPECT_EQ(f.back(), 20000.0f);
}

// Covers a zero bottom, which has no finite ratio to the top, equal bounds and reversed bounds.
TEST(LogGrid, RefusesAnEmptyOrNonPositiveRange) {
    EXPECT_DEATH((void)log_grid(8, {}, SampleRate::Sr96, 0.0f, 20.0f),
                 "a log-spaced grid needs a positive, non-empty range, got 0.0..=20.0");
    EXPECT_DEATH((void)log_grid(8, {}, SampleRate::Sr96, 20.0f, 20.0f), "got 20.0..=20.0");
    EXPECT_DEATH((void)log_grid(8, {}, SampleRate::Sr96, 20.5f, 10.0f), "got 20.5..=10.0");
}

} // namespace
} // namespace dsp
