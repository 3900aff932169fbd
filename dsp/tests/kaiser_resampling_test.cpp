/*
 * Checks three parts of the resampling code: the tabulated half of a Kaiser window, the median,
 * and the search for a dip in a spectrum. Window values are compared with reference numbers, and
 * medians with small hand-made lists. The dip tests build a DipSearch through search_over and call
 * find_spectral_dip, which works through the candidates and keeps its place in the search between
 * calls.
 */
#include "dsp/kaiser_resampling.h"

#include <cmath>
#include <gtest/gtest.h>
#include <thread>

namespace dsp {
namespace {

TEST(KaiserHalfWindow, MatchesTheBesselRatio) {
    const auto& w = kaiser_half_window();
    EXPECT_EQ(w[0], 1.0);
    // scipy.special.i0: 1/i0(8.6); i0(8.6*sqrt(1-0.25))/i0(8.6);
    // i0(8.6*sqrt(1-(100/512)**2))/i0(8.6)
    EXPECT_NEAR(w[512], 0.0013325139979024198, 1e-15);
    EXPECT_NEAR(w[256], 0.34039362244018856, 1e-14);
    EXPECT_NEAR(w[100], 0.855921924009618, 1e-14);
    for (std::size_t i = 1; i < w.size(); ++i)
        EXPECT_LT(w[i], w[i - 1]);
}

TEST(KaiserHalfWindow, IsBuiltOnceForConcurrentFirstUse) {
    const std::array<double, 513>* seen[4] = {};
    std::vector<std::thread> threads;
    // Captures by reference the thread's own slot in seen, so no two threads write the same one;
    // the joins must come before the slots are read.
    for (auto& s : seen)
        threads.emplace_back([&s] { s = &kaiser_half_window(); });
    for (auto& t : threads)
        t.join();
    for (const auto* s : seen)
        EXPECT_EQ(s, &kaiser_half_window());
}

// Picks index n / 2 of the sorted values: 1, 2, 3, 4 gives index 2, hence 3, with no averaging. An
// empty list gives no value.
TEST(Median, TakesTheUpperMiddleInTotalOrder) {
    struct Case {
        std::vector<double> values;
        std::optional<double> want;
    };
    std::vector<Case> cases = {
        {{3, 1, 2, 4}, 3.0},       {{5}, 5.0},
        {{}, std::nullopt},        {{2.0, -1.0, 7.0}, 2.0},
        {{-0.0, 0.0, -1.0}, -0.0}, {{NAN, 1.0, 2.0}, 2.0}, // a positive NaN sorts last
    };
    for (auto& c : cases) {
        const auto got = median(c.values);
        ASSERT_EQ(got.has_value(), c.want.has_value());
        if (got) {
            EXPECT_EQ(*got, *c.want);
            // -0.0 == 0.0 holds, so only the sign bit shows that -0.0 was sorted before 0.0.
            EXPECT_EQ(std::signbit(*got), std::signbit(*c.want));
        }
    }
}

// Fixes the threshold at -60 dB and the bin width at 2 Hz, which the expected results below rely
// on.
DipSearch search_over(std::vector<double> db, std::vector<SpectrumBin> candidates,
                      std::vector<SpectrumBin> maxima) {
    DipSearch s;
    s.spectrum_db = std::move(db);
    s.candidates = std::move(candidates);
    s.maxima = std::move(maxima);
    s.threshold_db = -60.0;
    s.bin_width = 2.0;
    return s;
}

TEST(FindSpectralDip, NeedsTwelveDecibelsOnBothSidesAndALoudNeighbour) {
    std::vector<double> db(2000, -10.0);
    db[999] = -40.0;
    db[1000] = -50.0;
    db[1001] = -40.0;
    // 11.9 dB below the lower maximum: not a dip; the next one is.
    auto s =
        search_over(db, {{500, -21.9}, {1000, -50.0}}, {{100, -10.0}, {800, -10.0}, {1500, -10.0}});
    const auto dip = find_spectral_dip(s);
    ASSERT_TRUE(dip);
    EXPECT_EQ(dip->first, 2000.0f); // bin 1000, symmetric neighbours, 2 Hz bins
    EXPECT_EQ(dip->second, -50.0f);
    // The first call went past both candidates, so the same search has nothing left to return.
    EXPECT_FALSE(find_spectral_dip(s));

    // Both maxima 12 dB above but not above the threshold.
    auto quiet = search_over(db, {{1000, -72.0}}, {{800, -60.0}, {1500, -60.0}});
    // The depth of exactly 12 dB would do; the maxima fail because -60 dB only equals the
    // threshold.
    EXPECT_FALSE(find_spectral_dip(quiet));
    // No maximum on one side.
    auto edge = search_over(db, {{1000, -50.0}}, {{1500, -10.0}});
    EXPECT_FALSE(find_spectral_dip(edge));
}

// The result leans towards the lower neighbour, here bin 11 at -40 dB against -30 dB at bin 9: a
// sixth of a bin up, or about 20.33 Hz.
TEST(FindSpectralDip, RefinesTheFrequencyByAParabola) {
    std::vector<double> db(20, 0.0);
    db[9] = -30.0;
    db[10] = -50.0;
    db[11] = -40.0;
    auto s = search_over(db, {{10, -50.0}}, {{5, 0.0}, {15, 0.0}});
    const auto dip = find_spectral_dip(s);
    ASSERT_TRUE(dip);
    // offset = 0.5 (y[9] - y[11]) / (y[9] - 2 y[10] + y[11]) = 0.5 * 10 / 30
    EXPECT_NEAR(dip->first, (10.0 + 1.0 / 6.0) * 2.0, 1e-5);
}

} // namespace
} // namespace dsp
