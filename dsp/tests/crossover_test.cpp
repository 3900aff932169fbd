/*
 * Tests the digital crossover design from several independent sides: section by section against
 * scipy's numbers, against a closed form for order 1, and by the level of the cascade at the
 * corner frequency. Further tests fix the structure that callers see, such as section order, where
 * the gain sits, the section count and the rounding to single precision. The last one covers the
 * stage wrapper around an optional crossover.
 */
#include "dsp/crossover.h"
#include "test_util.h"

#include <gtest/gtest.h>

namespace dsp {
namespace {

using test::cascade_at;
using test::db;

// Pairs crossover settings with the sections scipy gives for them. The Crossover initialisers
// below are positional and use scaled integers: slope 3 is order 4, 10000 is 1000 Hz, and the
// fifth value is 100 for a ripple of 1.0 dB in Chebyshev1 but 400 for an attenuation of 40 dB in
// Chebyshev2.
struct ScipyCase {
    Crossover crossover;
    SampleRate rate;
    FilterPass pass;
    // Rows hold b0, b1, b2, a0, a1, a2, in scipy's order. The gain is already multiplied into the
    // first row.
    std::vector<std::array<double, 6>> sos;
};

// Reference designs computed with scipy 1.10 (zpk2sos pairing "nearest").
const std::vector<ScipyCase> scipy_cases = {
    // scipy.signal.butter(2, 1000, 'low', fs=96000, output='sos')
    {{CrossoverShape::Butterworth, 1, BesselNormalisation::Magnitude, 10000, 0, true},
     SampleRate::Sr96,
     FilterPass::LowPass,
     {
         {0.0010232176384709006, 0.002046435276941801, 0.0010232176384709006, 1.0,
          -1.9075016260460762, 0.9115944965999598},
     }},
    // scipy.signal.butter(4, 1000, 'low', fs=96000, output='sos')
    {{CrossoverShape::Butterworth, 3, BesselNormalisation::Magnitude, 10000, 0, true},
     SampleRate::Sr96,
     FilterPass::LowPass,
     {
         {1.0543593706680553e-06, 2.1087187413361107e-06, 1.0543593706680553e-06, 1.0,
          -1.8819987984354727, 0.8860369483166486},
         {1.0, 2.0, 1.0, 1.0, -1.9469872972295479, 0.9511648910353966},
     }},
    // scipy.signal.butter(2, 1000, 'high', fs=96000, output='sos')
    {{CrossoverShape::Butterworth, 1, BesselNormalisation::Magnitude, 10000, 0, true},
     SampleRate::Sr96,
     FilterPass::HighPass,
     {
         {0.9547740306615091, -1.9095480613230182, 0.9547740306615091, 1.0, -1.9075016260460762,
          0.9115944965999598},
     }},
    // scipy.signal.butter(3, 5000, 'high', fs=192000, output='sos')
    {{CrossoverShape::Butterworth, 2, BesselNormalisation::Magnitude, 50000, 0, true},
     SampleRate::Sr192,
     FilterPass::HighPass,
     {
         {0.848904794350172, -0.848904794350172, 0.0, 1.0, -0.8484368153956132, 0.0},
         {1.0, -2.0, 1.0, 1.0, -1.8246713153204333, 0.8493727733047308},
     }},
    // scipy.signal.butter(8, 10, 'low', fs=192000, output='sos')
    {{CrossoverShape::Butterworth, 7, BesselNormalisation::Magnitude, 100, 0, true},
     SampleRate::Sr192,
     FilterPass::LowPass,
     {
         {5.133634381376045e-31, 1.026726876275209e-30, 5.133634381376045e-31, 1.0,
          -1.999358176454939, 0.9993582835126383},
         {1.0, 2.0, 1.0, 1.0, -1.999455845392232, 0.9994559524551611},
         {1.0, 2.0, 1.0, 1.0, -1.9996363391643708, 0.9996364462369647},
         {1.0, 2.0, 1.0, 1.0, -1.9998722147512589, 0.9998723218364829},
     }},
    // scipy.signal.cheby1(4, 1.0, 2000, 'low', fs=96000, output='sos')
    {{CrossoverShape::Chebyshev1, 3, BesselNormalisation::Magnitude, 20000, 100, true},
     SampleRate::Sr96,
     FilterPass::LowPass,
     {
         {4.2412978278766116e-06, 8.482595655753223e-06, 4.2412978278766116e-06, 1.0,
          -1.910921035582491, 0.9155138249528203},
         {1.0, 2.0, 1.0, 1.0, -1.9476449492523373, 0.9642233343664008},
     }},
    // scipy.signal.cheby1(3, 0.5, 2000, 'high', fs=96000, output='sos')
    {{CrossoverShape::Chebyshev1, 2, BesselNormalisation::Magnitude, 20000, 50, true},
     SampleRate::Sr96,
     FilterPass::HighPass,
     {
         {0.8707159005865801, -0.8707159005865801, 0.0, 1.0, -0.8105680126270972, 0.0},
         {1.0, -2.0, 1.0, 1.0, -1.916396936327516, 0.9308637885460631},
     }},
    // scipy.signal.cheby2(4, 40, 2000, 'low', fs=96000, output='sos')
    {{CrossoverShape::Chebyshev2, 3, BesselNormalisation::Magnitude, 20000, 400, true},
     SampleRate::Sr96,
     FilterPass::LowPass,
     {
         {0.009468331535953415, -0.017857327871746428, 0.009468331535953417, 1.0,
          -1.8710543643663398, 0.876085442302324},
         {1.0, -1.9799687645045574, 0.9999999999999998, 1.0, -1.951860801261427, 0.956158174080539},
     }},
    // scipy.signal.cheby2(5, 60, 500, 'high', fs=192000, output='sos')
    {{CrossoverShape::Chebyshev2, 4, BesselNormalisation::Magnitude, 5000, 600, true},
     SampleRate::Sr192,
     FilterPass::HighPass,
     {
         {0.9439909082993445, -0.9439909082993445, 0.0, 1.0, -0.9649984982164393, 0.0},
         {1.0, -1.9999074995182466, 0.9999999999999998, 1.0, -1.942667852191903,
          0.9439909104618288},
         {1.0, -1.999757839655764, 0.9999999999999999, 1.0, -1.9767361423816598,
          0.9782304406500045},
     }},
    // scipy.signal.bessel(4, 1000, 'low', norm='mag', fs=96000, output='sos')
    {{CrossoverShape::Bessel, 3, BesselNormalisation::Magnitude, 10000, 0, true},
     SampleRate::Sr96,
     FilterPass::LowPass,
     {
         {5.17910318821466e-06, 1.035820637642932e-05, 5.17910318821466e-06, 1.0,
          -1.8276632730628646, 0.8356934090672764},
         {1.0, 2.0, 1.0, 1.0, -1.8676493255822704, 0.8779686590239342},
     }},
    // scipy.signal.bessel(3, 3000, 'high', norm='phase', fs=96000, output='sos')
    {{CrossoverShape::Bessel, 2, BesselNormalisation::Phase, 30000, 0, true},
     SampleRate::Sr96,
     FilterPass::HighPass,
     {
         {0.7889817702734301, -0.7889817702734301, 0.0, 1.0, -0.8106101049836638, 0.0},
         {1.0, -2.0, 1.0, 1.0, -1.727097785850524, 0.7589394039421323},
     }},
    // scipy.signal.bessel(7, 40000, 'low', norm='mag', fs=192000, output='sos')
    {
        {CrossoverShape::Bessel, 6, BesselNormalisation::Magnitude, 400000, 0, true},
        SampleRate::Sr192,
        FilterPass::LowPass,
        {
            {0.0367673458770075, 0.073534691754015, 0.0367673458770075, 1.0, 0.127575187114136,
             0.0},
            {1.0, 2.0, 1.0, 1.0, 0.2820450721941645, 0.05003121153261224},
            {1.0, 2.0, 1.0, 1.0, 0.3767996162353754, 0.1655000288483994},
            {1.0, 1.0, 0.0, 1.0, 0.6050581058162601, 0.4264983001855732},
        },
    },
};

// Sections are compared by index, so the pairing of roots and the order of the sections are fixed
// by this test as well as the overall response. A design with the right response but swapped
// sections would fail.
TEST(DesignCrossover, MatchesScipySectionForSection) {
    for (const auto& c : scipy_cases) {
        const auto s = design_crossover_sections(c.crossover, c.pass, c.rate);
        SCOPED_TRACE(testing::Message() << to_string(c.crossover.shape) << " slope "
                                        << int(c.crossover.slope) << " " << to_string(c.pass));
        // Has to stop the test on a mismatch, since the loop below indexes c.sos by the position
        // in s.
        ASSERT_EQ(s.size(), c.sos.size());
        for (std::size_t i = 0; i < s.size(); ++i) {
            // Rearranged to the column order of the reference rows. The tolerance is absolute,
            // 1e-9, for expected values up to 1 in size and relative above that, so -1.9075 may
            // differ by about 1.9e-9.
            const std::array<double, 6> got = {s[i].b0, s[i].b1, s[i].b2,
                                               s[i].a0, s[i].a1, s[i].a2};
            for (std::size_t j = 0; j < 6; ++j)
                EXPECT_NEAR(got[j], c.sos[i][j], 1e-9 * std::max(1.0, std::fabs(c.sos[i][j])))
                    << "section " << i << " coefficient " << j;
        }
    }
}

TEST(DesignCrossover, ButterworthFirstOrderHasItsClosedForm) {
    const Crossover c{
        CrossoverShape::Butterworth, 0, BesselNormalisation::Magnitude, 12340, 0, true};
    // The bilinear transform s = 4(z - 1) / (z + 1) applied to w / (s + w) gives w(z + 1) / ((4 +
    // w)z - (4 - w)), hence g and a1 below. Frequency 12340 is 1234 Hz; w comes to about 0.1616, g
    // to 0.0388 and a1 to -0.9223. At DC that gives 2g / (1 + a1) = 1.
    const double w = 4.0 * std::tan(std::numbers::pi * 1234.0 / 96000.0);
    const double g = w / (4.0 + w);
    const auto s = design_crossover_sections(c, FilterPass::LowPass, SampleRate::Sr96);
    ASSERT_EQ(s.size(), 1u);
    EXPECT_NEAR(s[0].b0, g, 1e-15);
    EXPECT_NEAR(s[0].b1, g, 1e-15);
    // Exact comparison: a first-order design fills its section with a pole and a zero at the
    // origin, which leaves b2 and a2 at zero.
    EXPECT_EQ(s[0].b2, 0.0);
    EXPECT_EQ(s[0].a0, 1.0);
    EXPECT_NEAR(s[0].a1, -(4.0 - w) / (4.0 + w), 1e-15);
    EXPECT_EQ(s[0].a2, 0.0);
}

TEST(DesignCrossover, ButterworthIsThreeDecibelsDownAtItsCornerAndLinkwitzRileySix) {
    // The stored 25000 is 2500 Hz, the frequency at which the cascade is evaluated. Low-pass and
    // high-pass must show the same level there, at both sample rates.
    for (std::uint8_t slope = 0; slope <= 7; ++slope) {
        for (auto pass : {FilterPass::LowPass, FilterPass::HighPass}) {
            for (auto rate : {SampleRate::Sr96, SampleRate::Sr192}) {
                Crossover c{CrossoverShape::Butterworth,
                            slope,
                            BesselNormalisation::Magnitude,
                            25000,
                            0,
                            true};
                const double fs = sample_rate_hz(rate);
                const auto bw = design_crossover_sections(c, pass, rate);
                EXPECT_EQ(bw.size(), crossover_section_count(c));
                EXPECT_NEAR(db(cascade_at(bw, 2500.0, fs)), -3.0103, 1e-4);
                // The Linkwitz-Riley half runs for slopes 0 to 3 only, the same limit that the
                // range test further down uses for that shape.
                if (slope > 3)
                    continue;
                // Changing the shape in place keeps the other settings identical, so bw must be
                // designed before this line. The section count is then asked for again, as it
                // depends on the shape.
                c.shape = CrossoverShape::LinkwitzRiley;
                const auto lr = design_crossover_sections(c, pass, rate);
                ASSERT_EQ(lr.size(), 2 * bw.size());
                EXPECT_EQ(lr.size(), crossover_section_count(c));
                // A Linkwitz-Riley design is the Butterworth cascade run twice: both halves must
                // equal bw exactly, gain included. Two passes of -3.0103 dB add up to -6.0206 dB
                // at the corner.
                for (std::size_t i = 0; i < bw.size(); ++i) {
                    EXPECT_EQ(lr[i], bw[i]);
                    EXPECT_EQ(lr[i + bw.size()], bw[i]);
                }
                EXPECT_NEAR(db(cascade_at(lr, 2500.0, fs)), -6.0206, 1e-4);
            }
        }
    }
}

TEST(DesignCrossover, OnlyTheFirstSectionCarriesTheGainAndEverySectionHasUnitA0) {
    // These shapes have high-pass zeros all at z = 1, so a section without the gain has the
    // numerator 1, -2, 1. Chebyshev2 places its zeros elsewhere on the unit circle, and
    // Linkwitz-Riley repeats the gain at the start of its second half, so neither fits this
    // pattern.
    for (auto shape :
         {CrossoverShape::Bessel, CrossoverShape::Butterworth, CrossoverShape::Chebyshev1}) {
        const Crossover c{shape, 7, BesselNormalisation::Magnitude, 10000, 100, true};
        const auto s = design_crossover_sections(c, FilterPass::HighPass, SampleRate::Sr96);
        ASSERT_EQ(s.size(), 4u);
        for (std::size_t i = 0; i < s.size(); ++i) {
            EXPECT_EQ(s[i].a0, 1.0);
            // Section 0 is exempt because its numerator is multiplied by the gain. Slope 7 is
            // order 8, which makes the 4 sections asserted above.
            if (i > 0) {
                EXPECT_NEAR(s[i].b0, 1.0, 1e-12);
                EXPECT_NEAR(s[i].b1, -2.0, 1e-12);
            }
        }
    }
}

// The scipy rows for the same settings have a2 of about 0.886 and 0.951, which are pole radii of
// about 0.941 and 0.975. The pair nearer the circle comes second because zpk_to_sections fills the
// cascade from its end.
TEST(DesignCrossover, ButterworthOrderFourPutsTheHighQPairLast) {
    const Crossover c{
        CrossoverShape::Butterworth, 3, BesselNormalisation::Magnitude, 10000, 0, true};
    const auto s = design_crossover_sections(c, FilterPass::LowPass, SampleRate::Sr96);
    ASSERT_EQ(s.size(), 2u);
    // Pole radius sqrt(a2): the pair of Q 1.31 lies nearer the unit circle.
    EXPECT_GT(s[1].a2, s[0].a2);
}

// Exact float equality: the single-precision coefficients must be the double-precision ones
// rounded once, not the result of a separate design in float. Five values are compared because a0
// has no place in the narrow form.
TEST(DesignCrossover, SinglePrecisionFormIsTheNarrowedDesign) {
    const Crossover c{
        CrossoverShape::Chebyshev2, 5, BesselNormalisation::Magnitude, 8000, 800, true};
    const auto wide = design_crossover_sections(c, FilterPass::LowPass, SampleRate::Sr192);
    const auto narrow = *design_crossover(c, FilterPass::LowPass, SampleRate::Sr192);
    ASSERT_EQ(narrow.size(), wide.size());
    for (std::size_t i = 0; i < wide.size(); ++i)
        EXPECT_EQ(
            narrow[i].coefficients(),
            (std::array<float, 5>{static_cast<float>(wide[i].b0), static_cast<float>(wide[i].b1),
                                  static_cast<float>(wide[i].b2), static_cast<float>(wide[i].a1),
                                  static_cast<float>(wide[i].a2)}));
}

TEST(DesignCrossover, EveryShapeAndSlopeInRangeDesignsFiniteSections) {
    // The extremes of every range, at both rates and on both sides.
    for (auto shape :
         {CrossoverShape::Bessel, CrossoverShape::Butterworth, CrossoverShape::Chebyshev1,
          CrossoverShape::Chebyshev2, CrossoverShape::LinkwitzRiley}) {
        // Slope 3 is the top for Linkwitz-Riley, which doubles its Butterworth cascade and so
        // reaches 4 sections there, as many as the other shapes have at slope 7.
        const std::uint8_t max_slope = shape == CrossoverShape::LinkwitzRiley ? 3 : 7;
        // The frequencies are 10 Hz and 40 kHz, the upper one still below the 48 kHz Nyquist limit
        // of the lower rate. The parameter runs over ripples of 0.01 and 5 dB for Chebyshev1 and
        // attenuations of 20 and 120 dB for Chebyshev2; the remaining shapes get that second pair
        // too.
        for (std::uint8_t slope = 0; slope <= max_slope; ++slope)
            for (std::uint32_t f : {100u, 400000u})
                for (std::uint32_t param : shape == CrossoverShape::Chebyshev1
                                               ? std::vector<std::uint32_t>{1, 500}
                                               : std::vector<std::uint32_t>{200, 1200})
                    for (auto rate : {SampleRate::Sr96, SampleRate::Sr192})
                        for (auto pass : {FilterPass::LowPass, FilterPass::HighPass})
                            for (auto norm :
                                 {BesselNormalisation::Magnitude, BesselNormalisation::Phase}) {
                                // Reached 1152 times: 36 combinations of shape and slope, times 2
                                // for the frequency, parameter, rate, pass and normalisation in
                                // turn.
                                const Crossover c{shape, slope, norm, f, param, true};
                                EXPECT_EQ(design_crossover(c, pass, rate)->size(),
                                          crossover_section_count(c));
                            }
    }
}

TEST(DesignCrossoverStage, NoShapeGivesNoStageAndTheFlagPassesThrough) {
    // Two layers are tested: the outer result says whether the design succeeded, the inner
    // optional whether there is a stage. No crossover is a success that holds an empty stage, not
    // an error.
    const auto none =
        design_crossover_stage(std::nullopt, FilterPass::LowPass, SampleRate::Sr96, 1);
    ASSERT_TRUE(none.has_value());
    EXPECT_FALSE(*none);
    const Crossover c{CrossoverShape::Bessel, 3, BesselNormalisation::Phase, 10000, 0, true};
    const auto designed = design_crossover_stage(c, FilterPass::LowPass, SampleRate::Sr96, 7);
    ASSERT_TRUE(designed.has_value());
    const auto& stage = *designed;
    // Must hold before the arrow accesses below, which need a stage to be present.
    ASSERT_TRUE(stage);
    EXPECT_EQ(stage->flag, 7);
    // The stage keeps both precisions, and each must equal what the separate design function
    // returns for the same settings.
    EXPECT_EQ(stage->sections, design_crossover_sections(c, FilterPass::LowPass, SampleRate::Sr96));
    EXPECT_EQ(stage->sections_f32, *design_crossover(c, FilterPass::LowPass, SampleRate::Sr96));
}

} // namespace
} // namespace dsp
