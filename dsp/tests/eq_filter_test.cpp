/*
 * Designs equaliser bands and checks them against closed-form gains and phases, evaluating the
 * resulting section cascades at chosen frequencies. Most tests build a band record, run it through
 * the double-precision designer and measure the sections in dB or degrees; others compare
 * coefficients directly, including those of the single-precision path and of the editor's value
 * rows. Band frequencies and gains are integers in tenths, so 10000 is 1000 Hz and 60 is 6 dB, and
 * expectations divide by 10. The tests share no mutable state and can run in any order.
 */
#include "dsp/eq_design.h"
#include "dsp/eq_filter.h"
#include "test_util.h"

#include <gtest/gtest.h>

namespace dsp {
namespace {

using test::cascade_at;
using test::db;
using test::degrees;

// Must agree with the default rate of design() below: sections evaluated at another rate have
// their response at the wrong frequencies.
constexpr double fs96 = 96000.0;

std::vector<Section> design(const EqFilter& f, SampleRate rate = SampleRate::Sr96) {
    return eq_filter_design(f, rate);
}

TEST(EqFilter, PeakHasItsGainAtItsCentreAndUnityFarAway) {
    struct Case {
        std::int16_t gain;
        std::uint16_t q;
        std::uint32_t frequency;
        SampleRate rate;
    };
    const Case cases[] = {{60, 1000, 10000, SampleRate::Sr96},
                          {-120, 5000, 2000, SampleRate::Sr96},
                          {300, 100, 400000, SampleRate::Sr192},
                          {-1200, 50000, 100, SampleRate::Sr192}};
    for (const auto& c : cases) {
        const auto s = design(eq::Peak{true, c.frequency, c.gain, c.q}, c.rate);
        ASSERT_EQ(s.size(), 1u);
        EXPECT_EQ(s[0].a0, 1.0);
        // The cases mix rates, so the response is evaluated at the rate of the case, not at fs96.
        const double fs = sample_rate_hz(c.rate);
        EXPECT_NEAR(db(cascade_at(s, c.frequency / 10.0, fs)), c.gain / 10.0, 1e-6);
        EXPECT_NEAR(db(cascade_at(s, 0.0, fs)), 0.0, 1e-6);
    }
}

TEST(EqFilter, PeakWithZeroGainIsUnity) {
    const auto s = design(eq::Peak{true, 10000, 0, 1000});
    // With a0 normalised to 1, equal numerator and denominator cancel at every frequency. The
    // comparisons are exact, so both sides must come out of the same rounding.
    EXPECT_EQ(s[0].b0, 1.0);
    EXPECT_EQ(s[0].b1, s[0].a1);
    EXPECT_EQ(s[0].b2, s[0].a2);
}

TEST(EqFilter, NotchIsExactlyZeroAtItsFrequency) {
    // The zeros lie on the unit circle at the notch frequency: b0 = b2 and
    // b1 = -2 cos(w) b0.
    const auto s = design(eq::Notch{true, 10000, 2000});
    EXPECT_EQ(s[0].b0, s[0].b2);
    // Compared as a plain magnitude, because a true zero has no finite dB value.
    EXPECT_LT(std::abs(cascade_at(s, 1000.0, fs96)), 1e-12);
    EXPECT_NEAR(db(cascade_at(s, 0.0, fs96)), 0.0, 1e-9);
}

TEST(EqFilter, OrderedShelfHasItsPlateauItsCornerAndItsSectionCount) {
    // At the corner |H|^2 = (1 + 10^(G/10)) / 2 for every order; 9.2554 dB for
    // G = 12: 10*log10((1 + 10**1.2) / 2) = 9.255420...
    const double corner_db = 9.255420;
    for (std::uint8_t order = 0; order <= 7; ++order) {
        for (bool low : {true, false}) {
            for (std::int16_t gain : {std::int16_t{120}, std::int16_t{-120}}) {
                const auto s = design(eq::Shelf{true, 10000, gain, order, low});
                // The index is one less than the filter order: 0 and 1 need one section, 2 and 3
                // two, 7 four.
                ASSERT_EQ(s.size(), static_cast<std::size_t>((order + 2) / 2));
                const double plateau_f = low ? 0.0 : 48000.0;
                const double flat_f = low ? 48000.0 : 0.0;
                // A cut is the reciprocal of the equal boost, so its corner lies at -9.2554 dB.
                // Putting G = -12 into the formula above would give -2.7446 dB instead.
                const double sign = gain > 0 ? 1.0 : -1.0;
                SCOPED_TRACE(testing::Message() << int(order) << low << gain);
                EXPECT_NEAR(db(cascade_at(s, plateau_f, fs96)), gain / 10.0, 1e-9);
                EXPECT_NEAR(db(cascade_at(s, flat_f, fs96)), 0.0, 1e-9);
                const double corner = db(cascade_at(s, 1000.0, fs96));
                EXPECT_NEAR(corner, sign * corner_db, 1e-4);
                // An even index is an odd order, whose unpaired first-order section comes first in
                // the cascade.
                if (order % 2 == 0) {
                    EXPECT_EQ(s[0].b2, 0.0);
                    EXPECT_EQ(s[0].a2, 0.0);
                }
            }
        }
    }
}

TEST(EqFilter, ShelfWithZeroGainHasEqualNumeratorAndDenominator) {
    // Index 4 gives three sections, and each must cancel by itself. The comparison allows a few
    // units in the last place, unlike the exact one for the peak.
    for (const auto& sec : design(eq::Shelf{true, 10000, 0, 4, true})) {
        EXPECT_DOUBLE_EQ(sec.b0, 1.0);
        EXPECT_DOUBLE_EQ(sec.b1, sec.a1);
        EXPECT_DOUBLE_EQ(sec.b2, sec.a2);
    }
}

TEST(EqFilter, SlopeShelvesHaveTheirPlateauAndHalfGainAtTheCorner) {
    // A shelf of slope 1 (and the Q shelf at any Q) passes G/2 dB at its
    // corner frequency, G at its plateau and 0 dB at the other end.
    struct Case {
        EqFilter filter;
        double gain;
        bool low;
    };
    const Case cases[] = {{eq::ShelfRbj{true, 10000, 60, true}, 6.0, true},
                          {eq::ShelfRbj{true, 30000, -90, false}, -9.0, false},
                          {eq::ShelfQ{true, 5000, 120, 2500, true}, 12.0, true},
                          {eq::ShelfQ{true, 100000, -60, 500, false}, -6.0, false}};
    for (const auto& c : cases) {
        const auto s = design(c.filter);
        ASSERT_EQ(s.size(), 1u);
        const double f = std::visit(
            [](const auto& k) {
                // The visitor must compile for every alternative of the variant, so one without a
                // frequency member yields 0.0. The bands listed here take the first branch, such
                // as 30000 giving 3000 Hz.
                if constexpr (requires { k.frequency; })
                    return k.frequency / 10.0;
                return 0.0;
            },
            c.filter);
        EXPECT_NEAR(db(cascade_at(s, c.low ? 0.0 : 48000.0, fs96)), c.gain, 1e-9);
        EXPECT_NEAR(db(cascade_at(s, c.low ? 48000.0 : 0.0, fs96)), 0.0, 1e-9);
        EXPECT_NEAR(db(cascade_at(s, f, fs96)), c.gain / 2.0, 1e-9);
    }
}

TEST(EqFilter, SlopeShelvesWithZeroGainAreTheIdentitySection) {
    // The two ones are b0 and a0. Zero gain must give this plain pass-through, not merely a
    // numerator equal to its denominator as in the ordered shelf.
    const Section identity{1.0, 0.0, 0.0, 1.0, 0.0, 0.0};
    EXPECT_EQ(design(eq::ShelfRbj{true, 10000, 0, true}), std::vector<Section>{identity});
    EXPECT_EQ(design(eq::ShelfQ{true, 10000, 0, 900, false}), std::vector<Section>{identity});
}

TEST(EqFilter, AllPassFormsHaveUnitMagnitudeAndTheirPhaseAtTheBandFrequency) {
    struct Case {
        EqFilter filter;
        double phase_at_band; // degrees
    };
    // (1 - s)/(1 + s) at s = j: -90 degrees; the second-order form
    // (1 - a1 s + s^2)/(1 + a1 s + s^2) at s = j: -180 degrees.
    const Case cases[] = {{eq::AllPassFirstOrder{true, 10000, 1.0f}, -90.0},
                          {eq::AllPassSecondOrder{true, 20000, 1.4142135f, 1.0f}, 180.0},
                          {eq::AllPassQ{true, 10000, 707}, 180.0}};
    for (const auto& c : cases) {
        const auto s = design(c.filter);
        ASSERT_EQ(s.size(), 1u);
        // An all-pass numerator is its denominator reversed, so b2 equals a0, which is 1. The
        // first-order form is held to this too, unlike a first-order shelf section, whose b2 is 0.
        EXPECT_EQ(s[0].b2, 1.0);
        for (double f : {10.0, 100.0, 999.0, 5000.0, 20000.0, 47000.0})
            EXPECT_NEAR(db(cascade_at(s, f, fs96)), 0.0, 1e-9) << f;
        const double fb = std::visit(
            [](const auto& k) {
                if constexpr (requires { k.frequency; })
                    return k.frequency / 10.0;
                return 0.0;
            },
            c.filter);
        // Phases of 180 and -180 degrees are the same angle, and rounding decides which one comes
        // back, so absolute values are compared.
        EXPECT_NEAR(std::fabs(degrees(cascade_at(s, fb, fs96))), std::fabs(c.phase_at_band), 1e-6);
    }
}

TEST(EqFilter, LinkwitzTransformMovesTheLowFrequencyGain) {
    // Gain at 0 Hz is (F0/FP)^2: 30 Hz to 15 Hz gives 20*log10(4) = 12.0412 dB.
    const auto s = design(eq::LinkwitzTransform{true, 300, 150, 707, 500});
    EXPECT_NEAR(db(cascade_at(s, 0.0, fs96)), 12.041199826559248, 1e-6);
    // The gain only approaches 0 dB well above both corner frequencies, hence the looser tolerance
    // than at 0 Hz.
    EXPECT_NEAR(db(cascade_at(s, 20000.0, fs96)), 0.0, 1e-3);
}

TEST(EqFilter, CustomSectionsAreReturnedUnchanged) {
    const auto a = *SecondOrderSection::make(0.5f, 0.1f, 0.2f, -0.3f, 0.4f);
    const auto b = *SecondOrderSection::make(1.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    // Custom sections are already single precision, so this path can return them bit for bit and
    // in order. An empty list is a success with no sections, not a failure.
    const auto out = eq_filter_sections(eq::Custom{true, {a, b}}, SampleRate::Sr96);
    ASSERT_TRUE(out.has_value());
    EXPECT_EQ(*out, (std::vector<SecondOrderSection>{a, b}));
    EXPECT_TRUE(eq_filter_sections(eq::Custom{true, {}}, SampleRate::Sr96)->empty());
}

TEST(EqFilter, SectionCountsMatchTheDesigns) {
    for (std::uint8_t order = 0; order <= 7; ++order) {
        const EqFilter f = eq::Shelf{true, 10000, 30, order, false};
        // The count is asked for without a rate, so it has to follow from the band alone and still
        // match the design.
        EXPECT_EQ(eq_filter_section_count(f), design(f).size());
    }
    EXPECT_EQ(eq_filter_section_count(eq::Peak{}), 1u);
    EXPECT_FALSE(eq_filter_enabled(eq::Notch{false, 10000, 1000}));
}

TEST(EqFilter, NarrowedDesignsStayCloseToTheDoublePrecisionOnes) {
    const EqFilter f = eq::Peak{true, 10000, 60, 1000};
    const auto narrowed = eq_filter_sections(f, SampleRate::Sr192);
    ASSERT_TRUE(narrowed.has_value());
    const auto wide = design(f, SampleRate::Sr192);
    // Exact equality: narrowing is one rounding of each finished double coefficient, not a design
    // computed in float.
    EXPECT_EQ((*narrowed)[0].b0(), static_cast<float>(wide[0].b0));
    EXPECT_EQ((*narrowed)[0].a2(), static_cast<float>(wide[0].a2));
}

TEST(EqKindSections, EditorRowsDesignLikeProfileBands) {
    // One set of values serves every kind, and each kind reads its own fields: the peak ignores
    // order, the ordered shelf ignores q, and the low or high side comes from the type.
    EqKindValues v;
    v.frequency = 12345;
    v.gain = -45;
    v.q = 2300;
    v.order = 5;
    EXPECT_EQ(eq_kind_sections(EqFilterType::Peak, v, SampleRate::Sr96),
              design(eq::Peak{true, 12345, -45, 2300}));
    EXPECT_EQ(eq_kind_sections(EqFilterType::HighShelf, v, SampleRate::Sr192),
              design(eq::Shelf{true, 12345, -45, 5, false}, SampleRate::Sr192));
    EXPECT_EQ(eq_kind_sections(EqFilterType::LowShelfQ, v, SampleRate::Sr96),
              design(eq::ShelfQ{true, 12345, -45, 2300, true}));
    // A row holds b0, b1, b2, a1, a2. The design inserts a0 = 1 in fourth place, so {1, 2, 3, 4,
    // 5} becomes {1, 2, 3, 1, 4, 5}, and the other values set above have no effect.
    v.custom_rows = {{1, 2, 3, 4, 5}, {6, 7, 8, 9, 10}};
    EXPECT_EQ(eq_kind_sections(EqFilterType::Custom, v, SampleRate::Sr96),
              (std::vector<Section>{{1, 2, 3, 1, 4, 5}, {6, 7, 8, 1, 9, 10}}));
    EXPECT_EQ(to_string(EqFilterType::LowShelfQ), "Low Shelf Q");
}

} // namespace
} // namespace dsp
