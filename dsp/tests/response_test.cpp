/*
 * Checks the path from filter sections to chart data: section_frequencies finds the points worth
 * forcing into a grid, log_grid builds the grid, cascade_response evaluates the sections on it,
 * and response_to_db_phase turns the complex values into decibels and degrees. Expected values
 * come from SciPy, from the direct evaluation in test_util.h, from hand-worked tables or from the
 * calls that reuse nothing. The reusing variants depend on the index list from shared_points,
 * which must be made for the same two grids as the old results passed along with it.
 */
#include "dsp/crossover.h"
#include "dsp/eq_design.h"
#include "dsp/eq_filter.h"
#include "dsp/response.h"
#include "test_util.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace dsp {
namespace {

TEST(CascadeResponse, MatchesScipyOnForcedPoints) {
    // scipy.signal.butter(4, 1000, 'low', fs=96000, output='sos'), then
    // scipy.signal.sosfreqz(sos, worN=[20, 100, 1000, 5000], fs=96000)
    const std::vector<Section> sos = {
        {1.0543593706680553e-06, 2.1087187413361107e-06, 1.0543593706680553e-06, 1.0,
         -1.8819987984354727, 0.8860369483166486},
        {1.0, 2.0, 1.0, 1.0, -1.9469872972295479, 0.9511648910353966}};
    struct Expect {
        double f, re, im;
    };
    // At its 1000 Hz cutoff a fourth-order Butterworth has magnitude 1/sqrt(2) and a lag of 180
    // degrees, hence -0.7071 with an imaginary part of mere rounding size. A relative tolerance
    // would be meaningless for that part, so the comparison is absolute.
    const Expect expected[] = {{100.0, 0.9659818429292558, -0.25860987830945714},
                               {1000.0, -0.7071067811865442, -8.612034432896248e-15},
                               {5000.0, 0.0013406457409804006, 0.0007694213576027671}};
    std::vector<ForcedPoint> forced;
    for (const auto& e : expected)
        forced.push_back({e.f, 2});
    const Grid g = log_grid(16, forced, SampleRate::Sr96, 20.0f, 48000.0f);
    const Response r = cascade_response(sos, g);
    ASSERT_EQ(r.size(), g.size());
    const auto& f = *g.frequencies();
    // 20 Hz is the lower bound: 0.9986354488797066 - 0.052222985751442526j.
    EXPECT_NEAR(r[0].real(), 0.9986354488797066, 1e-9);
    EXPECT_NEAR(r[0].imag(), -0.052222985751442526, 1e-9);
    for (const auto& e : expected) {
        // The grid stores floats, so the wanted frequency is narrowed the same way before the
        // exact search. The assertion after it keeps i from indexing past the end when a forced
        // point is absent.
        const auto it = std::find(f.begin(), f.end(), static_cast<float>(e.f));
        ASSERT_NE(it, f.end());
        const auto i = static_cast<std::size_t>(it - f.begin());
        EXPECT_NEAR(r[i].real(), e.re, 1e-9) << e.f;
        EXPECT_NEAR(r[i].imag(), e.im, 1e-9) << e.f;
    }
}

TEST(CascadeResponse, AgreesWithDirectEvaluationAtEveryPointAndDropsPadding) {
    std::vector<Section> sections =
        eq_filter_design(eq::Peak{true, 12000, 90, 3000}, SampleRate::Sr192);
    const auto lp = design_crossover_sections(
        {CrossoverShape::Chebyshev1, 5, BesselNormalisation::Magnitude, 30000, 100, true},
        FilterPass::LowPass, SampleRate::Sr192);
    sections.insert(sections.end(), lp.begin(), lp.end());
    // The gain is 2 / 2 = 1, so the section leaves the product unchanged only if the evaluation
    // divides by a0; taking a0 as 1 would double every value.
    sections.push_back({2.0, 0.0, 0.0, 2.0, 0.0, 0.0}); // a0 used as stored
    const Grid g = log_grid(37, {}, SampleRate::Sr192, 20.0f, 96000.0f);
    const Response r = cascade_response(sections, g);
    // 37 is not a multiple of 2, 4 or 8, so evaluation in batches of such a width leaves the last
    // one partly filled, and its surplus values must not reach the result.
    ASSERT_EQ(r.size(), 37u);
    for (std::size_t i = 0; i < r.size(); ++i) {
        const auto want = test::cascade_at(sections, (*g.frequencies())[i], 192000.0);
        // The z powers come from the unrounded frequency; the f32 one differs
        // by a few parts in 1e8.
        EXPECT_NEAR(std::abs(r[i] - want), 0.0, 1e-6 * std::max(1.0, std::abs(want))) << i;
    }
}

TEST(CascadeResponse, ReusedOnANewGridEqualsTheWholeEvaluationBitForBit) {
    // A gain step moves a peak's forced points: the new grid shares most
    // points with the old one, and shifts the rest of them along.
    const std::vector<Section> sections =
        eq_filter_design(eq::Peak{true, 1000, 30, 1500}, SampleRate::Sr96);
    const std::vector<Section> stepped =
        eq_filter_design(eq::Peak{true, 1000, 40, 1500}, SampleRate::Sr96);
    const auto forced = [](const std::vector<Section>& s) {
        return section_frequencies(s, SampleRate::Sr96, 1.01);
    };
    const Grid before = log_grid(203, forced(sections), SampleRate::Sr96, 20.0f, 48000.0f);
    const Grid after = log_grid(203, forced(stepped), SampleRate::Sr96, 20.0f, 48000.0f);
    const auto shared = shared_points(after, before);
    ASSERT_EQ(shared.size(), after.size());
    const auto partners = static_cast<std::size_t>(std::count_if(
        shared.begin(), shared.end(), [](std::size_t j) { return j != no_shared_point; }));
    // Both bounds keep the later equality check meaningful: the shared points exercise the
    // carried-over values, and the unshared ones exercise fresh evaluation within the same call.
    EXPECT_GT(partners, after.size() / 2);
    EXPECT_LT(partners, after.size()) << "the stepped points have no partner";
    for (std::size_t i = 0; i < shared.size(); ++i)
        if (shared[i] != no_shared_point) {
            EXPECT_EQ((*after.frequencies())[i], (*before.frequencies())[shared[i]]) << i;
        }

    // The old response uses the same sections as the new one, not the stepped ones. A value can be
    // carried over to a shared frequency only while the coefficients are unchanged, so here only
    // the grid differs.
    const Response on_before = cascade_response(sections, before);
    const Response reused = cascade_response_reusing(sections, after, shared, on_before);
    const Response whole = cascade_response(sections, after);
    ASSERT_EQ(reused.size(), whole.size());
    for (std::size_t i = 0; i < whole.size(); ++i)
        EXPECT_EQ(reused[i], whole[i]) << i;
    const DbPhase db_before = response_to_db_phase(on_before);
    // Entries of shared index the old grid, so the decibel and phase arrays passed here must be
    // those derived from on_before.
    const DbPhase db_reused =
        response_to_db_phase_reusing(reused, shared, db_before.magnitude_db, db_before.phase_deg);
    const DbPhase db_whole = response_to_db_phase(whole);
    EXPECT_EQ(db_reused.magnitude_db, db_whole.magnitude_db);
    EXPECT_EQ(db_reused.phase_deg, db_whole.phase_deg);
    // A grid at another rate shares no point.
    const Grid other = log_grid(203, {}, SampleRate::Sr192, 20.0f, 48000.0f);
    // Equal frequencies are not enough to share a point: the response depends on f / fs, so 20 Hz
    // at 192 kHz is a different place on the unit circle from 20 Hz at 96 kHz.
    const auto none = shared_points(other, before);
    EXPECT_TRUE(
        std::all_of(none.begin(), none.end(), [](std::size_t j) { return j == no_shared_point; }));
}

// A product of no factors is 1, which is exactly 0 dB and 0 degrees, so no tolerance is needed.
TEST(CascadeResponse, EmptyCascadeIsUnity) {
    const Grid g = log_grid(7, {}, SampleRate::Sr96, 20.0f, 20000.0f);
    const Response r = cascade_response({}, g);
    ASSERT_EQ(r.size(), 7u);
    for (const auto& v : r)
        EXPECT_EQ(v, std::complex<double>(1.0, 0.0));
    const DbPhase d = response_to_db_phase(r);
    for (std::size_t i = 0; i < 7; ++i) {
        EXPECT_EQ(d.magnitude_db[i], 0.0f);
        EXPECT_EQ(d.phase_deg[i], 0.0f);
    }
}

TEST(ResponseToDbPhase, ConvertsAndClampsEveryValue) {
    const double inf = INFINITY;
    // Zero maps to the -10000 dB floor, while infinity, NaN and 1e300 map to the 10000 dB ceiling,
    // with phase 0 for each of them. The pair {3e38, 3e38} has modulus 4.24e38, beyond the float
    // range, yet must still give 20 * log10(4.24e38) = 772.55 dB, so the modulus cannot be
    // narrowed before the logarithm.
    const Response r = {{1.0, 0.0},   {0.0, 1.0},  {-1.0, 0.0}, {0.0, 0.0},   {1e300, 0.0},
                        {inf, 0.0},   {0.0, NAN},  {10.0, 0.0}, {1e-30, 0.0}, {0.5, -0.5},
                        {3e38, 3e38}, {-2.0, 0.0}, {0.0, -3.0}};
    const DbPhase d = response_to_db_phase(r);
    ASSERT_EQ(d.magnitude_db.size(), 13u);
    ASSERT_EQ(d.phase_deg.size(), 13u);
    const float want_db[] = {0.0f,  0.0f,    0.0f,     -10000.0f, 10000.0f, 10000.0f, 10000.0f,
                             20.0f, -600.0f, -3.0103f, 772.553f,  6.0206f,  9.5424f};
    const float want_deg[] = {0.0f, 90.0f, 180.0f, 0.0f,  0.0f,   0.0f,  0.0f,
                              0.0f, 0.0f,  -45.0f, 45.0f, 180.0f, -90.0f};
    for (std::size_t i = 0; i < 13; ++i) {
        EXPECT_NEAR(d.magnitude_db[i], want_db[i], 0.05) << i;
        EXPECT_NEAR(d.phase_deg[i], want_deg[i], 1e-3) << i;
    }
}

TEST(SectionFrequencies, MarksComplexPairsWithFlanksAndSkipsRealRoots) {
    const double x = chart_step_ratio(SampleRate::Sr96);
    // A narrow peak: both root pairs sit at the centre frequency.
    const auto narrow = eq_filter_design(eq::Peak{true, 10000, 60, 50000}, SampleRate::Sr96);
    const auto points = section_frequencies(narrow, SampleRate::Sr96, x);
    // Each complex pair yields three points: its own frequency, then the lower and the upper
    // flank. The numerator's pair comes first with tag 2 and the denominator's follows with tag 1,
    // while the flanks carry tag 0. The filter's 10000 comes out as 1000 Hz, so its frequency is
    // given in tenths of a hertz.
    ASSERT_EQ(points.size(), 6u);
    EXPECT_EQ(points[0].tag, 2);
    EXPECT_NEAR(points[0].frequency, 1000.0, 0.5);
    EXPECT_EQ(points[1].tag, 0);
    EXPECT_EQ(points[2].tag, 0);
    EXPECT_EQ(points[3].tag, 1);
    EXPECT_NEAR(points[3].frequency, 1000.0, 0.5);
    // The flanks lie at least one chart step away.
    EXPECT_GE(points[0].frequency - points[1].frequency, (x - 1.0) * points[0].frequency);
    // The flanks are symmetric in hertz, not in ratio. With x near 1.00415 the minimum distance at
    // 1000 Hz is about 4.15 Hz.
    EXPECT_NEAR(points[2].frequency - points[0].frequency,
                points[0].frequency - points[1].frequency, 1e-9);

    // A broad peak: the point is the angle of the numerator's root, found
    // here with the quadratic formula.
    const auto broad = eq_filter_design(eq::Peak{true, 10000, 60, 1000}, SampleRate::Sr96);
    const Section& s = broad[0];
    // The square root is taken on a complex value because a conjugate pair has a negative
    // discriminant, for which the real function would return NaN.
    const std::complex<double> disc =
        std::sqrt(std::complex<double>(s.b1 * s.b1 - 4 * s.b0 * s.b2));
    const double zero_angle = std::arg((-s.b1 + disc) / (2.0 * s.b0));
    const auto broad_points = section_frequencies(broad, SampleRate::Sr96, x);
    ASSERT_FALSE(broad_points.empty());
    EXPECT_NEAR(broad_points[0].frequency, std::fabs(zero_angle) * 96000.0 / (2 * std::numbers::pi),
                1e-6);
    // The flank is the pair's bandwidth |1 - r| fs / 2pi when that is wider.
    const double r = std::sqrt(s.b2 / s.b0);
    // Conjugate roots multiply to their squared modulus, so b2 / b0 is r squared and its square
    // root is the distance of the zeros from the origin.
    EXPECT_NEAR(broad_points[0].frequency - broad_points[1].frequency,
                std::fabs(1.0 - r) * 96000.0 / (2 * std::numbers::pi), 1e-6);

    const auto ap = eq_filter_design(eq::AllPassFirstOrder{true, 10000, 1.0f}, SampleRate::Sr96);
    EXPECT_TRUE(section_frequencies(ap, SampleRate::Sr96, x).empty());
    // The numerator has no roots here and both poles lie at 0, which is real, so no point results
    // even though b0 and b1 are zero.
    EXPECT_TRUE(section_frequencies({{0.0, 0.0, 1.0, 1.0, 0.0, 0.0}}, SampleRate::Sr96, x).empty());
    EXPECT_DOUBLE_EQ(x, 1.004149460304236); // (96000/20)**(1/2047)
    // This is (192000/20)^(1/2047): 2047 equal ratios from 20 Hz up to the sample rate itself, so
    // a higher rate gives a coarser step.
    EXPECT_DOUBLE_EQ(chart_step_ratio(SampleRate::Sr192), 1.00448953906483);
}

} // namespace
} // namespace dsp
