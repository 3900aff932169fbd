#include "dsp/fft_plans.h"
#include "mixed_radix_fft.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <gtest/gtest.h>
#include <numbers>
#include <vector>

namespace dsp::detail {
namespace {

using C = std::complex<double>;
using L = std::complex<long double>;

std::vector<C> test_input(std::size_t n) {
    std::vector<C> in(n);
    for (std::size_t i = 0; i < n; ++i) {
        const auto x = static_cast<double>(i);
        in[i] = {std::sin(0.37 * x + 0.2) + 0.1, std::cos(1.3 * x) - 0.4 / (x + 1.0)};
    }
    return in;
}

// The largest distance from the DFT summed directly in extended precision,
// against the largest bin.
double relative_error_against_definition(const std::vector<C>& in, const std::vector<C>& out) {
    const std::size_t n = in.size();
    const long double turn = -2.0L * std::numbers::pi_v<long double> / static_cast<long double>(n);
    long double worst = 0.0L;
    long double largest = 0.0L;
    for (std::size_t k = 0; k < n; ++k) {
        L want = 0.0L;
        for (std::size_t i = 0; i < n; ++i)
            want += L(in[i]) * std::polar(1.0L, turn * static_cast<long double>((i * k) % n));
        worst = std::max(worst, std::abs(L(out[k]) - want));
        largest = std::max(largest, std::abs(want));
    }
    return static_cast<double>(worst / largest);
}

TEST(MixedRadixFft, TakesTheSizesMadeOfTwoThreeAndFive) {
    for (const std::size_t n : {1U, 2U, 3U, 5U, 8U, 45U, 19200U, 96000U})
        EXPECT_TRUE(MixedRadixFft::handles(n)) << n;
    for (const std::size_t n : {0U, 7U, 14U, 22050U, 11025U, 97U})
        EXPECT_FALSE(MixedRadixFft::handles(n)) << n;
}

// Every radix alone and after the others, in every position of the passes.
TEST(MixedRadixFft, TransformsLikeTheDefinitionForEveryMixOfRadices) {
    for (const std::size_t n :
         {1U,  2U,  3U,  4U,  5U,  6U,   8U,   9U,   10U,  12U,  15U,  16U,  25U,
          30U, 32U, 60U, 64U, 75U, 120U, 150U, 240U, 375U, 480U, 750U, 1200U}) {
        const MixedRadixFft fft(n);
        const auto in = test_input(n);
        std::vector<C> out(n);
        std::vector<C> work(2 * n);
        fft.transform(in.data(), out.data(), 1, work.data());
        EXPECT_LT(relative_error_against_definition(in, out), 1e-14) << n;
    }
}

// The input may lie in the work buffer, and the bins may go several apart
// into a shared output, leaving the values between alone.
TEST(MixedRadixFft, WritesItsBinsAnyDistanceApartFromAnInputInItsWorkBuffer) {
    const std::size_t n = 60;
    const auto in = test_input(n);
    std::vector<C> direct(n);
    std::vector<C> work(2 * n);
    const MixedRadixFft fft(n);
    fft.transform(in.data(), direct.data(), 1, work.data());
    for (const std::size_t stride : {2U, 5U}) {
        std::copy(in.begin(), in.end(), work.begin());
        std::vector<C> out(n * stride, C(7.0, -7.0));
        fft.transform(work.data(), out.data(), stride, work.data());
        for (std::size_t k = 0; k < out.size(); ++k) {
            if (k % stride == 0)
                EXPECT_EQ(out[k], direct[k / stride]) << stride << " " << k;
            else
                EXPECT_EQ(out[k], C(7.0, -7.0)) << stride << " " << k;
        }
    }
}

// Turning the input as the first pass reads it gives the transform of the
// turned input, bit for bit (each product is the one a caller would form).
TEST(MixedRadixFft, TurnsItsInputAsItReadsIt) {
    for (const std::size_t n : {1U, 4U, 5U, 60U}) {
        const auto in = test_input(n);
        std::vector<C> turns(n);
        std::vector<C> turned(n);
        for (std::size_t i = 0; i < n; ++i) {
            turns[i] = std::polar(1.0, -0.01 * static_cast<double>(i * i));
            turned[i] = {in[i].real() * turns[i].real() - in[i].imag() * turns[i].imag(),
                         in[i].real() * turns[i].imag() + in[i].imag() * turns[i].real()};
        }
        const MixedRadixFft fft(n);
        std::vector<C> work(2 * n);
        std::vector<C> want(n);
        fft.transform(turned.data(), want.data(), 1, work.data());
        std::vector<C> got(n);
        fft.transform(in.data(), turns.data(), got.data(), 1, work.data());
        EXPECT_EQ(got, want) << n;
    }
}

// The 256-bit passes, where the processor has them, give the bins of the
// one-value passes to the bit, for every radix and output stride, turned or
// not.
TEST(MixedRadixFft, GivesTheSameBitsWithTheWidePasses) {
    if (!MixedRadixFft::has_wide_passes())
        GTEST_SKIP() << "this processor has no 256-bit passes";
    for (const std::size_t n : {2U, 6U, 16U, 30U, 64U, 120U, 240U, 750U, 19200U}) {
        const auto in = test_input(n);
        std::vector<C> turns(n);
        for (std::size_t i = 0; i < n; ++i)
            turns[i] = std::polar(1.0, -0.01 * static_cast<double>(i));
        const MixedRadixFft wide(n);
        const MixedRadixFft narrow(n, false);
        std::vector<C> work(2 * n);
        for (const std::size_t stride : {1U, 5U})
            for (const C* turned : std::array<const C*, 2>{nullptr, turns.data()}) {
                std::vector<C> want(n * stride);
                std::vector<C> got(n * stride);
                narrow.transform(in.data(), turned, want.data(), stride, work.data());
                wide.transform(in.data(), turned, got.data(), stride, work.data());
                EXPECT_EQ(got, want) << n << " " << stride;
            }
    }
}

// The chart's split transform at 192 kHz: 19,200 points, against KissFFT.
TEST(MixedRadixFft, AgreesWithKissFftOnTheLongestSplit) {
    const std::size_t n = 19200;
    const auto in = test_input(n);
    std::vector<C> ours(n);
    std::vector<C> work(2 * n);
    MixedRadixFft(n).transform(in.data(), ours.data(), 1, work.data());
    std::vector<C> theirs(n);
    FftPlans plans;
    plans.forward(in, theirs);
    double worst = 0.0;
    double largest = 0.0;
    for (std::size_t k = 0; k < n; ++k) {
        worst = std::max(worst, std::abs(ours[k] - theirs[k]));
        largest = std::max(largest, std::abs(theirs[k]));
    }
    EXPECT_LT(worst / largest, 1e-12);
}

} // namespace
} // namespace dsp::detail
