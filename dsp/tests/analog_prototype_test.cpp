/*
 * Checks the analogue prototypes by evaluating H(s) from their roots on the imaginary axis and
 * comparing levels in decibels at 0 and 1 rad/s. Butterworth, Bessel and both Chebyshev families
 * are covered, along with the order of the roots and the closed forms for order 1. The index
 * handed to the design functions is one less than the order, so loops from 0 to 7 cover orders 1
 * to 8.
 */
#include "dsp/analog_prototype.h"
#include "test_util.h"

#include <cmath>
#include <gtest/gtest.h>

namespace dsp {
namespace {

// H(s) at s = j*w, evaluated directly from the roots.
std::complex<double> analog_at(const Zpk& zpk, double w) {
    const std::complex<double> s(0.0, w);
    std::complex<double> h = zpk.gain;
    for (const auto& z : zpk.zeros)
        h *= s - z;
    for (const auto& p : zpk.poles)
        h /= s - p;
    return h;
}

using test::db;

TEST(AnalogPrototype, ButterworthAndMagnitudeBesselAreThreeDecibelsDownAtOneRadian) {
    for (OrderIndex i = 0; i <= 7; ++i) {
        const Zpk bw = butterworth_poles(i);
        ASSERT_EQ(bw.poles.size(), i + 1u);
        EXPECT_TRUE(bw.zeros.empty());
        // Half power: 10 log10(1/2) = -3.0103 dB.
        EXPECT_NEAR(db(analog_at(bw, 1.0)), -3.0103, 1e-4) << int(i);
        EXPECT_NEAR(db(analog_at(bw, 0.0)), 0.0, 1e-12);
        const Zpk bes = bessel_poles(i, BesselNormalisation::Magnitude);
        EXPECT_NEAR(db(analog_at(bes, 1.0)), -3.0103, 1e-4) << int(i);
        EXPECT_NEAR(db(analog_at(bes, 0.0)), 0.0, 1e-9) << int(i);
    }
}

TEST(AnalogPrototype, RootsFollowTheConjugateMirroredOrder) {
    // Index 4 is order 5, so position 2 is the middle, real pole and position k mirrors 4 - k.
    const Zpk bw = butterworth_poles(4);
    ASSERT_EQ(bw.poles.size(), 5u);
    EXPECT_GT(bw.poles[0].imag(), 0.0);
    EXPECT_EQ(bw.poles[2], std::complex<double>(-1.0, 0.0));
    // The comparison above treats -0.0 and 0.0 as equal, so the sign of the zero needs its own
    // check.
    EXPECT_TRUE(std::signbit(bw.poles[2].imag()));
    for (std::size_t k = 0; k < 5; ++k)
        EXPECT_NEAR(std::abs(bw.poles[k] - std::conj(bw.poles[4 - k])), 0.0, 1e-15);
    const Zpk bp = bessel_poles(2, BesselNormalisation::Phase);
    EXPECT_TRUE(std::signbit(bp.poles[1].imag()));
    const Zpk bm = bessel_poles(2, BesselNormalisation::Magnitude);
    // The magnitude form carries a positive zero here, unlike the phase form.
    EXPECT_FALSE(std::signbit(bm.poles[1].imag()));
    EXPECT_EQ(bm.poles[0], std::complex<double>(-1.0474091610089349, 0.9992644362806369));
    EXPECT_EQ(bm.poles[2], std::conj(bm.poles[0]));
}

TEST(AnalogPrototype, PhaseBesselHasUnitGainAndUnitPoleProduct) {
    for (OrderIndex i = 0; i <= 7; ++i) {
        const Zpk b = bessel_poles(i, BesselNormalisation::Phase);
        EXPECT_EQ(b.gain, 1.0);
        // The product of the negated poles is the denominator at s = 0, so a product of 1 and a
        // gain of 1 give 0 dB at DC.
        std::complex<double> product = 1.0;
        for (const auto& p : b.poles)
            product *= -p;
        EXPECT_NEAR(product.real(), 1.0, 1e-12);
        EXPECT_NEAR(db(analog_at(b, 0.0)), 0.0, 1e-9);
    }
    // Order 2 is exactly -90 degrees at 1 rad/s.
    EXPECT_NEAR(std::arg(analog_at(bessel_poles(1, BesselNormalisation::Phase), 1.0)),
                -std::numbers::pi / 2.0, 1e-12);
    EXPECT_EQ(bessel_normalisation_from_bits(3), BesselNormalisation::Phase);
    EXPECT_EQ(bessel_normalisation_from_bits(2), BesselNormalisation::Magnitude);
}

TEST(AnalogPrototype, ChebyshevOneRipplesDownToItsRippleWithTheRightDcGain) {
    for (double ripple : {0.01, 1.0, 5.0}) {
        // A ripple of 1 dB gives eps = sqrt(10^0.1 - 1), about 0.509, and a first-order pole near
        // -1.965. The tolerances are divided by eps to scale with that pole.
        const double eps = std::sqrt(std::pow(10.0, 0.1 * ripple) - 1.0);
        const Zpk first = chebyshev1_poles(0, ripple);
        ASSERT_EQ(first.poles.size(), 1u);
        EXPECT_NEAR(first.poles[0].real(), -1.0 / eps, 1e-9 / eps);
        EXPECT_NEAR(first.gain, 1.0 / eps, 1e-9 / eps);
        for (OrderIndex i = 0; i <= 7; ++i) {
            const Zpk c = chebyshev1_poles(i, ripple);
            const double dc = db(analog_at(c, 0.0));
            // Odd i means an even order, whose response starts at the bottom of the ripple; odd
            // orders start at 0 dB.
            EXPECT_NEAR(dc, i % 2 == 1 ? -ripple : 0.0, 1e-9) << int(i);
            EXPECT_NEAR(db(analog_at(c, 1.0)), -ripple, 1e-9) << int(i);
        }
    }
}

TEST(AnalogPrototype, ChebyshevTwoHasImaginaryZerosAndItsStopBandAtOneRadian) {
    for (double attenuation : {20.0, 60.0, 120.0}) {
        // For 20 dB the pole is -1 / sqrt(99), about -0.1005, and |H|^2 at 1 rad/s is (1/99) /
        // (100/99) = 1/100, which is -20 dB.
        const Zpk first = chebyshev2_zpk(0, attenuation);
        EXPECT_TRUE(first.zeros.empty());
        EXPECT_NEAR(first.poles[0].real(), -1.0 / std::sqrt(std::pow(10.0, attenuation / 10) - 1),
                    1e-15);
        EXPECT_NEAR(first.gain, -first.poles[0].real(), 1e-15);
        for (OrderIndex i = 0; i <= 7; ++i) {
            const Zpk c = chebyshev2_zpk(i, attenuation);
            const std::size_t n = i + 1u;
            // An odd order has one zero fewer than poles: order 5 has 4.
            EXPECT_EQ(c.zeros.size(), n % 2 == 0 ? n : n - 1);
            for (const auto& z : c.zeros)
                EXPECT_EQ(z.real(), 0.0);
            EXPECT_NEAR(db(analog_at(c, 0.0)), 0.0, 1e-9);
            EXPECT_NEAR(db(analog_at(c, 1.0)), -attenuation, 1e-6) << int(i);
        }
    }
}

} // namespace
} // namespace dsp
