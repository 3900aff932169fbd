#include "base/log_capture.h"
#include "dsp/fir_response.h"
#include "dsp/kaiser_resampling.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <numbers>
#include <span>
#include <thread>

namespace dsp {
namespace {

using C = std::complex<double>;
constexpr double pi = std::numbers::pi;

// The transform of the taps at f Hz, summed directly.
C dtft(const std::vector<double>& taps, double f, double fs) {
    C sum = 0.0;
    for (std::size_t n = 0; n < taps.size(); ++n)
        sum += taps[n] * std::polar(1.0, -2.0 * pi * f * static_cast<double>(n) / fs);
    return sum;
}

// A 101-tap windowed-sinc low-pass at 5 kHz (96 kHz): smooth once its delay
// is removed.
std::vector<double> lowpass_taps(std::size_t count, double fc, double fs) {
    std::vector<double> h(count);
    const double mid = static_cast<double>(count - 1) / 2.0;
    for (std::size_t n = 0; n < count; ++n) {
        const double t = static_cast<double>(n) - mid;
        const double sinc =
            t == 0.0 ? 1.0 : std::sin(2 * pi * fc / fs * t) / (2 * pi * fc / fs * t);
        const double hann =
            0.5 - 0.5 * std::cos(2 * pi * static_cast<double>(n) / static_cast<double>(count - 1));
        h[n] = 2 * fc / fs * sinc * hann;
    }
    return h;
}

TEST(FftPlans, TransformsLikeTheDefinitionAndKeepsOnePlanPerSize) {
    FftPlans plans;
    std::vector<C> in = {{1, 0}, {2, -1}, {0, 0.5}, {-3, 0}, {0.25, 0.25}, {4, 1}};
    std::vector<C> out(in.size());
    plans.forward(in, out);
    for (std::size_t k = 0; k < in.size(); ++k) {
        C want = 0.0;
        for (std::size_t n = 0; n < in.size(); ++n)
            want += in[n] * std::polar(1.0, -2.0 * pi * static_cast<double>(k * n) / 6.0);
        EXPECT_NEAR(std::abs(out[k] - want), 0.0, 1e-12) << k;
    }
    plans.forward(in, out);
    EXPECT_EQ(plans.plan_count(), 1u);
    plans.prepare(96000);
    EXPECT_EQ(plans.plan_count(), 2u);
}

TEST(FftPlans, RealTransformGivesTheFirstHalfOfTheDefinition) {
    FftPlans plans;
    for (const auto& in : {std::vector<double>{1, -2, 0.5, 3, -0.25, 4},
                           std::vector<double>{0.5, 1, 2, -1, 0, 0, 3, -4}}) {
        const std::size_t n = in.size();
        std::vector<C> out(n / 2 + 1);
        plans.forward_real(in, out);
        for (std::size_t k = 0; k <= n / 2; ++k) {
            C want = 0.0;
            for (std::size_t i = 0; i < n; ++i)
                want += in[i] * std::polar(1.0, -2.0 * pi * static_cast<double>(k * i) /
                                                    static_cast<double>(n));
            EXPECT_NEAR(std::abs(out[k] - want), 0.0, 1e-12) << n << " " << k;
        }
    }
    EXPECT_EQ(plans.plan_count(), 2u);
}

// The largest distance of the bins 0..N/2 of `out` from the DFT of N
// values that are `given` and then zeros, summed directly.
double worst_against_definition(std::span<const double> given, const std::vector<C>& out,
                                std::size_t n) {
    double worst = 0.0;
    for (std::size_t k = 0; k <= n / 2; ++k) {
        C want = 0.0;
        for (std::size_t i = 0; i < given.size(); ++i)
            want += given[i] * std::polar(1.0, -2.0 * pi * static_cast<double>((k * i) % n) /
                                                   static_cast<double>(n));
        worst = std::max(worst, std::abs(out[k] - want));
    }
    return worst;
}

// A padded input is split into shorter transforms by the length of its
// non-zero part: each length picks another split (16, 12, 8, 5, 3, 2, none).
// The split transforms of 960 points are made of 2, 3 and 5 (our own
// transform); those of 1,680 have a factor 7 (KissFFT's).
TEST(FftPlans, RealTransformOfAPaddedInputMatchesTheDefinitionForEverySplit) {
    FftPlans plans;
    std::vector<C> scratch;
    // 480 pairs: divisible by 2, 3, 4, 5, 6, 8, 10, 12, 15, 16; 840 pairs: by
    // every number from 2 to 15 but 9, 11 and 13.
    for (const std::size_t n : {960U, 1680U})
        for (const std::size_t nonzero :
             {1U, 2U, 59U, 60U, 61U, 80U, 96U, 150U, 161U, 300U, 479U, 960U}) {
            std::vector<double> in(n, 0.0);
            for (std::size_t i = 0; i < nonzero; ++i)
                in[i] = std::sin(0.37 * static_cast<double>(i) + 0.2) + 0.1;
            std::vector<C> out(n / 2 + 1);
            plans.forward_real(in, out, scratch);
            EXPECT_LT(worst_against_definition(std::span(in).first(nonzero), out, n), 1e-11)
                << n << " " << nonzero;
            EXPECT_EQ(out[0].imag(), 0.0);
            EXPECT_EQ(out[n / 2].imag(), 0.0);
        }
}

// A padded transform is given only the head of its input: heads of odd
// length, with zeros of their own at the end, long enough to need the whole
// transform, or exactly as long as one split transform's pairs.
TEST(FftPlans, PaddedTransformMatchesTheDefinitionForEveryHeadLength) {
    FftPlans plans;
    std::vector<C> scratch;
    const std::size_t n = 960;
    for (const std::size_t head : {0U, 1U, 59U, 60U, 97U, 120U, 161U, 241U, 500U, 959U, 960U}) {
        std::vector<double> in(head);
        for (std::size_t i = 0; i < head; ++i)
            in[i] = head % 4 == 0 && i + 3 >= head ? 0.0
                                                   : std::cos(0.21 * static_cast<double>(i)) - 0.3;
        std::vector<C> out(n / 2 + 1, C(7.0, 7.0));
        plans.forward_real_padded(in, n, out, scratch);
        EXPECT_LT(worst_against_definition(in, out, n), 1e-11) << head;
        EXPECT_EQ(out[0].imag(), 0.0) << head;
        EXPECT_EQ(out[n / 2].imag(), 0.0) << head;
    }
    std::vector<C> out(n / 2 + 1);
    EXPECT_DEATH(plans.forward_real_padded(std::vector<double>(n + 2, 1.0), n, out, scratch),
                 "at most N");
}

TEST(FftPlans, IsSafeToUseFromSeveralThreads) {
    FftPlans plans;
    std::vector<C> in(1000);
    for (std::size_t i = 0; i < in.size(); ++i)
        in[i] = C(std::sin(0.1 * static_cast<double>(i)), 0.0);
    std::vector<C> reference(in.size());
    plans.forward(in, reference);
    std::vector<std::vector<C>> results(4, std::vector<C>(in.size()));
    std::vector<std::thread> threads;
    for (auto& r : results)
        threads.emplace_back([&plans, &in, &r] {
            for (int i = 0; i < 20; ++i)
                plans.forward(in, r);
        });
    for (auto& t : threads)
        t.join();
    for (const auto& r : results)
        EXPECT_EQ(r, reference);
}

struct FirFixture : testing::Test {
    FftPlans plans;
    std::vector<double> taps = lowpass_taps(101, 5000.0, 96000.0);
};

TEST_F(FirFixture, SpectrumHasOneBinPerHertzWithTheBulkDelayRemoved) {
    const auto s = build_fir_spectrum(taps, SampleRate::Sr96, plans);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->length(), 96000u);
    EXPECT_EQ(s->bins().size(), 48001u);
    EXPECT_EQ(s->delay(), 50u);
    EXPECT_EQ(s->taps(), 101u);
    for (std::size_t k : {0u, 1u, 1000u, 5000u, 47999u, 48000u}) {
        const C want = dtft(taps, static_cast<double>(k), 96000.0) *
                       std::polar(1.0, 2.0 * pi * static_cast<double>(k) * 50.0 / 96000.0);
        EXPECT_NEAR(std::abs(s->bins()[k] - want), 0.0, 1e-9) << k;
    }
    // A symmetric filter shows exactly its bulk delay.
    EXPECT_NEAR(s->estimated_delay(), 50.0, 1e-6);
    EXPECT_FALSE(build_fir_spectrum({}, SampleRate::Sr96, plans));
}

TEST_F(FirFixture, EstimatedDelayFollowsAnOffCentreImpulse) {
    std::vector<double> impulse(21, 0.0);
    impulse[13] = 1.0;
    const auto s = build_fir_spectrum(impulse, SampleRate::Sr96, plans);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->delay(), 10u);
    EXPECT_NEAR(s->estimated_delay(), 13.0, 1e-6);
}

TEST_F(FirFixture, EstimatedDelayDoesNotDependOnTheFilterLevel) {
    // The bins that carry signal are judged against the loudest one, not
    // against a fixed level: a quiet filter shows the same delay.
    for (const double level : {1.0, 1e-10, 1e-30, 1e12}) {
        std::vector<double> impulse(21, 0.0);
        impulse[13] = level;
        const auto s = build_fir_spectrum(impulse, SampleRate::Sr96, plans);
        ASSERT_TRUE(s);
        EXPECT_NEAR(s->estimated_delay(), 13.0, 1e-6) << level;
    }
    std::vector<double> quiet = taps;
    for (auto& t : quiet)
        t *= 1e-12;
    const auto s = build_fir_spectrum(quiet, SampleRate::Sr96, plans);
    ASSERT_TRUE(s);
    EXPECT_NEAR(s->estimated_delay(), 50.0, 1e-6);
}

// The delay estimate as its definition reads: every 8th pair of the bins
// before the half delay is removed, the phase steps by atan2, the medians in
// total order.
double reference_delay(const std::vector<double>& taps, std::size_t n) {
    FftPlans plans;
    std::vector<double> padded(taps);
    padded.resize(n, 0.0);
    std::vector<C> bins(n / 2 + 1);
    plans.forward_real(padded, bins);
    double peak = 0.0;
    for (const C& b : bins)
        if (std::norm(b) > peak)
            peak = std::norm(b);
    std::vector<double> weak;
    std::vector<double> strong;
    for (std::size_t k = 0; k + 1 < bins.size(); k += 8) {
        const double p0 = std::norm(bins[k]);
        const double p1 = std::norm(bins[k + 1]);
        if (!(p0 > peak * 1e-18 && p1 > peak * 1e-18))
            continue;
        const double step = std::arg(bins[k + 1] * std::conj(bins[k]));
        weak.push_back(step);
        if (p0 >= peak * 1e-6 && p1 >= peak * 1e-6)
            strong.push_back(step);
    }
    const auto a = median(weak);
    if (!a)
        return 0.0;
    const double scale = static_cast<double>(n) / (-2.0 * pi);
    const auto b = median(strong);
    if (!b || !(std::fabs(*a - *b) * std::fabs(scale) >
                std::max(1.0, 0.05 * std::max(std::fabs(*a * scale), std::fabs(*b * scale)))))
        return *a * scale;
    double loudest = 0.0;
    for (const double t : taps)
        loudest = std::max(loudest, std::fabs(t));
    for (std::size_t i = 0; i < taps.size(); ++i)
        if (std::fabs(taps[i]) > 1e-6 * loudest)
            return std::min(*a * scale, static_cast<double>(i));
    return std::min(*a * scale, 0.0);
}

// Noise-like taps, the same on every run.
std::vector<double> noise_taps(std::size_t count, double level, std::uint32_t seed) {
    std::vector<double> taps(count);
    std::uint32_t state = seed;
    for (auto& t : taps) {
        state = state * 1664525U + 1013904223U;
        t = level * (static_cast<double>(state >> 8) / 16777216.0 - 0.5);
    }
    return taps;
}

TEST_F(FirFixture, EstimatedDelayIsTheMedianPhaseStepOfTheDefinition) {
    // Phase steps of every sign and size (noise), all nearly equal (linear
    // phase), a few large against many tiny ones (a faint filter that
    // underflows), and both medians disagreeing.
    auto disagreeing = lowpass_taps(401, 500.0, 96000.0);
    disagreeing[5] += 1e-4;
    auto faint = lowpass_taps(101, 5000.0, 96000.0);
    for (auto& t : faint)
        t *= 1e-160;
    for (const auto& list : {noise_taps(300, 1.0, 7), noise_taps(4000, 1e-3, 11), taps,
                             lowpass_taps(1001, 20000.0, 96000.0), disagreeing, faint}) {
        const auto s = build_fir_spectrum(list, SampleRate::Sr96, plans);
        ASSERT_TRUE(s);
        EXPECT_NEAR(s->estimated_delay(), reference_delay(list, 96000), 1e-7) << list.size();
    }
}

TEST_F(FirFixture, DisagreeingDelaysFallBackToTheFirstSignificantTap) {
    // A narrow low-pass with its delay at 200 samples carries the strong bins;
    // a faint tap at 5 rules the weak ones. The two medians disagree, so the
    // estimate is bounded by the first tap above a millionth of the largest.
    auto list = lowpass_taps(401, 500.0, 96000.0);
    list[5] += 1e-4;
    const double largest = *std::max_element(list.begin(), list.end());
    std::size_t first = 0;
    while (std::fabs(list[first]) <= 1e-6 * largest)
        ++first;
    ASSERT_LE(first, 5u);
    const auto s = build_fir_spectrum(list, SampleRate::Sr96, plans);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->estimated_delay(), static_cast<double>(first));
}

TEST_F(FirFixture, TapsBeyondTheTransformAreFoldedAndNeverShown) {
    std::vector<double> folded(96001, 0.0);
    folded[96000] = 1.0; // lands on tap 0
    base::ScopedLogCapture log;
    const auto s = build_fir_spectrum(folded, SampleRate::Sr96, plans);
    ASSERT_TRUE(s);
    EXPECT_TRUE(s->too_long());
    EXPECT_TRUE(s->notches().empty());
    for (std::size_t k : {0u, 1u, 777u, 48000u})
        EXPECT_NEAR(std::abs(s->bins()[k]), 1.0, 1e-9) << k;
    auto copy = *s;
    const Grid g = log_grid(16, {}, SampleRate::Sr96, 20.0f, 20000.0f);
    EXPECT_FALSE(sample_fir_spectrum(copy, g));
    const auto warned = log.capture().with_message(
        "FIR filter is too long to resample truthfully; leaving it off the chart");
    ASSERT_EQ(warned.size(), 1u);
    EXPECT_EQ(warned[0].target, "dsp::fir_spectrum");
}

TEST_F(FirFixture, NotchesBetweenTwoLoudMaximaAreFound) {
    // 1 + z^-6 has zeros at 8, 24 and 40 kHz between maxima at 0, 16, 32 and
    // 48 kHz: DC and the top bin count as maxima, so the outer zeros are
    // notches too.
    const std::vector<double> comb = {1, 0, 0, 0, 0, 0, 1};
    const auto s = build_fir_spectrum(comb, SampleRate::Sr96, plans);
    ASSERT_TRUE(s);
    ASSERT_EQ(s->notches().size(), 3u);
    std::vector<float> at;
    for (const auto& [hz, db] : s->notches()) {
        at.push_back(std::round(hz));
        EXPECT_LT(db, -100.0f);
    }
    std::sort(at.begin(), at.end());
    EXPECT_EQ(at, (std::vector<float>{8000.0f, 24000.0f, 40000.0f}));
}

TEST_F(FirFixture, NotchesComeDeepestFirst) {
    // A low-pass notch below the first ripple has only DC as the maximum
    // below it; three depths in one filter come out deepest first.
    const auto list = lowpass_taps(101, 5000.0, 96000.0);
    const auto s = build_fir_spectrum(list, SampleRate::Sr96, plans);
    ASSERT_TRUE(s);
    ASSERT_GT(s->notches().size(), 2u);
    for (std::size_t i = 1; i < s->notches().size(); ++i)
        EXPECT_LE(s->notches()[i - 1].second, s->notches()[i].second) << i;
}

TEST_F(FirFixture, NotchesAreTheDipsOfTheWholeDbSpectrum) {
    // The builder judges by powers; the dips must be the ones the dip
    // search finds over the levels of every bin.
    // Noise and a long filter ripple every few bins: maxima and minima in
    // every word of bins.
    auto combs = std::vector<double>(64, 0.0);
    for (std::size_t i = 0; i < combs.size(); i += 9)
        combs[i] = 1.0;
    const auto rippled = noise_taps(19000, 0.02, 3);
    for (const auto& list :
         {lowpass_taps(101, 5000.0, 96000.0), lowpass_taps(333, 900.0, 96000.0),
          std::vector<double>{1, 0, 0, 0, 0, 0, 1}, combs, noise_taps(40, 0.3, 5), rippled}) {
        const auto s = build_fir_spectrum(list, SampleRate::Sr96, plans);
        ASSERT_TRUE(s);
        DipSearch search;
        for (const auto& bin : s->bins())
            search.spectrum_db.push_back(std::max(20.0 * std::log10(std::abs(bin)), -400.0));
        const auto& db = search.spectrum_db;
        for (std::size_t k = 1; k + 1 < db.size(); ++k) {
            if (db[k] <= -24.0 && db[k] <= db[k - 1] && db[k] <= db[k + 1])
                search.candidates.push_back({k, db[k]});
            if (db[k] >= db[k - 1] && db[k] >= db[k + 1])
                search.maxima.push_back({k, db[k]});
        }
        if (db[0] >= db[1])
            search.maxima.insert(search.maxima.begin(), SpectrumBin{0, db[0]});
        if (db.back() >= db[db.size() - 2])
            search.maxima.push_back(SpectrumBin{db.size() - 1, db.back()});
        std::vector<std::pair<float, float>> want;
        while (const auto dip = find_spectral_dip(search))
            want.push_back(*dip);
        std::stable_sort(want.begin(), want.end(),
                         [](const auto& a, const auto& b) { return a.second < b.second; });
        ASSERT_EQ(s->notches().size(), want.size()) << list.size();
        EXPECT_GT(want.size(), 0u);
        for (std::size_t i = 0; i < want.size(); ++i) {
            EXPECT_NEAR(s->notches()[i].first, want[i].first, 1e-3) << i;
            EXPECT_NEAR(s->notches()[i].second, want[i].second, 1e-3) << i;
        }
    }
}

TEST_F(FirFixture, SamplesMatchTheTransformOnAndBetweenBins) {
    FirSpectrumCache cache;
    const FirTaps shared = std::make_shared<const std::vector<double>>(taps);
    // Whole-hertz points lie on bins; the log points between them are
    // interpolated; 47999.25 Hz reaches past N/2 into the mirrored bins.
    const Grid g =
        log_grid(200, {{1000.0, 2}, {4321.0, 2}, {47999.25, 2}}, SampleRate::Sr96, 20.0f, 48000.0f);
    const auto result = sample_fir_spectrum(cache, shared, taps.size(), g, plans);
    ASSERT_TRUE(result);
    ASSERT_EQ(result->count, g.size());
    const auto& f = *g.frequencies();
    for (std::size_t i = 0; i < f.size(); ++i) {
        const C want = dtft(taps, f[i], 96000.0);
        const bool on_bin = f[i] == std::floor(f[i]);
        EXPECT_NEAR(std::abs((*result->samples)[i] - want), 0.0, on_bin ? 1e-9 : 1e-6) << f[i];
    }
    EXPECT_NEAR(result->estimated_delay, 50.0, 1e-6);

    // Below 7 Hz the kernel reaches below bin 0 (the conjugates of the bins
    // mirrored at 0); from 7 Hz to 47,992 Hz it lies among the stored bins.
    const Grid edges = log_grid(40,
                                {{6.5, 2},
                                 {6.999, 2},
                                 {7.0, 2},
                                 {7.5, 2},
                                 {47991.5, 2},
                                 {47992.0, 2},
                                 {47992.5, 2},
                                 {47999.0, 2}},
                                SampleRate::Sr96, 1.0f, 48000.0f);
    const auto near_edges = sample_fir_spectrum(cache, shared, taps.size(), edges, plans);
    ASSERT_TRUE(near_edges);
    const auto& fe = *edges.frequencies();
    ASSERT_GE(fe.size(), 40u);
    for (std::size_t i = 0; i < fe.size(); ++i) {
        const C want = dtft(taps, fe[i], 96000.0);
        const bool on_bin = fe[i] == std::floor(fe[i]);
        EXPECT_NEAR(std::abs((*near_edges->samples)[i] - want), 0.0, on_bin ? 1e-9 : 1e-6) << fe[i];
    }
}

TEST_F(FirFixture, SamplingTheSameGridAgainSharesTheCachedSamples) {
    FirSpectrumCache cache;
    const FirTaps shared = std::make_shared<const std::vector<double>>(taps);
    const Grid g = log_grid(64, {}, SampleRate::Sr96, 20.0f, 20000.0f);
    const auto first = sample_fir_spectrum(cache, shared, taps.size(), g, plans);
    const auto again = sample_fir_spectrum(cache, shared, taps.size(), g, plans);
    ASSERT_TRUE(first && again);
    EXPECT_EQ(first->samples, again->samples);
    EXPECT_EQ(cache.size(), 1u);

    const Grid same_values = log_grid(64, {}, SampleRate::Sr96, 20.0f, 20000.0f);
    const auto fresh = sample_fir_spectrum(cache, shared, taps.size(), same_values, plans);
    ASSERT_TRUE(fresh);
    EXPECT_NE(fresh->samples, first->samples);
    EXPECT_EQ(*fresh->samples, *first->samples);
}

TEST_F(FirFixture, CacheKeepsTheFourMostRecentlyUsedTapLists) {
    FirSpectrumCache cache;
    std::vector<FirTaps> lists;
    for (int i = 0; i < 5; ++i)
        lists.push_back(std::make_shared<const std::vector<double>>(std::vector<double>{1.0, 0.5}));
    // An entry is recognised by its bins' storage, which a hit returns as is.
    const auto bins_of = [&](int i) {
        return cache.lookup(lists[static_cast<std::size_t>(i)], 2, SampleRate::Sr96, plans)
            ->bins()
            .data();
    };
    for (int i = 0; i < 4; ++i)
        ASSERT_NE(cache.lookup(lists[static_cast<std::size_t>(i)], 2, SampleRate::Sr96, plans),
                  nullptr);
    // Using lists 0 and 1 again makes list 2 the oldest, which a fifth list
    // drops.
    const auto* first = bins_of(0);
    const auto* second = bins_of(1);
    EXPECT_EQ(bins_of(0), first);
    ASSERT_NE(cache.lookup(lists[4], 2, SampleRate::Sr96, plans), nullptr);
    EXPECT_EQ(cache.size(), 4u);
    EXPECT_EQ(bins_of(0), first);
    EXPECT_EQ(bins_of(1), second);
    EXPECT_EQ(cache.lookup(nullptr, 0, SampleRate::Sr96, plans), nullptr);
}

TEST_F(FirFixture, CacheKeysByTheTapCountAsWellAsTheList) {
    FirSpectrumCache cache;
    const FirTaps shared =
        std::make_shared<const std::vector<double>>(std::vector<double>{1, 0.5, 0.25, 0.125});
    const auto* one = cache.lookup(shared, 1, SampleRate::Sr96, plans);
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->taps(), 1u);
    EXPECT_NEAR(std::abs(one->bins()[12000]), 1.0, 1e-12);
    const auto* four = cache.lookup(shared, 4, SampleRate::Sr96, plans);
    ASSERT_NE(four, nullptr);
    EXPECT_EQ(four->taps(), 4u);
    // |H| at 0 Hz is the sum of the taps, 1.875.
    EXPECT_NEAR(std::abs(four->bins()[0]), 1.875, 1e-12);
    EXPECT_NEAR(
        std::abs(four->bins()[12000] - dtft(*shared, 12000.0, 96000.0) *
                                           std::polar(1.0, 2.0 * pi * 12000.0 * 2.0 / 96000.0)),
        0.0, 1e-12);
    EXPECT_EQ(cache.size(), 2u);
    // A count beyond the list uses the whole list: the same key as 4.
    EXPECT_EQ(cache.lookup(shared, 9, SampleRate::Sr96, plans)->bins().data(),
              cache.lookup(shared, 4, SampleRate::Sr96, plans)->bins().data());
    EXPECT_EQ(cache.size(), 2u);
}

// The cache's builds share one workspace: a build after lists of other
// lengths, or at another rate, gives what a build of its own gives.
TEST_F(FirFixture, BuildsInTurnGiveWhatEachGivesAlone) {
    FirSpectrumCache cache;
    const struct {
        std::size_t count;
        SampleRate rate;
    } builds[] = {{101, SampleRate::Sr96},  {301, SampleRate::Sr96}, {101, SampleRate::Sr96},
                  {301, SampleRate::Sr192}, {2, SampleRate::Sr96},   {301, SampleRate::Sr96},
                  {1001, SampleRate::Sr192}};
    for (const auto& b : builds) {
        // A new list each time, so every lookup builds.
        const auto list = std::make_shared<const std::vector<double>>(
            lowpass_taps(b.count, 3000.0, sample_rate_hz(b.rate)));
        const FirSpectrum* shared = cache.lookup(list, b.count, b.rate, plans);
        const auto alone = build_fir_spectrum(*list, b.rate, plans);
        ASSERT_NE(shared, nullptr);
        ASSERT_TRUE(alone);
        EXPECT_EQ(shared->bins(), alone->bins()) << b.count;
        EXPECT_EQ(shared->estimated_delay(), alone->estimated_delay()) << b.count;
        EXPECT_EQ(shared->notches(), alone->notches()) << b.count;
    }
}

// The cache keeps the resampling kernel of its last grid: samples after
// lists of other lengths, grids or rates are those a spectrum of its own
// gives there.
TEST_F(FirFixture, SamplingInTurnGivesWhatEachGivesAlone) {
    FirSpectrumCache cache;
    const Grid g96 = log_grid(300, {{1000.0, 2}}, SampleRate::Sr96, 1.0f, 48000.0f);
    const Grid other96 = log_grid(300, {}, SampleRate::Sr96, 20.0f, 40000.0f);
    const Grid g192 = log_grid(300, {}, SampleRate::Sr192, 20.0f, 96000.0f);
    const struct {
        std::size_t count;
        const Grid& grid;
    } samplings[] = {{101, g96},  {301, g96},  {301, g96},     {101, g96},
                     {101, g192}, {301, g192}, {301, other96}, {301, g96}};
    for (const auto& s : samplings) {
        const auto list = std::make_shared<const std::vector<double>>(
            lowpass_taps(s.count, 3000.0, sample_rate_hz(s.grid.rate())));
        const auto shared = sample_fir_spectrum(cache, list, s.count, s.grid, plans);
        auto alone = build_fir_spectrum(*list, s.grid.rate(), plans);
        ASSERT_TRUE(alone);
        const auto want = sample_fir_spectrum(*alone, s.grid);
        ASSERT_TRUE(shared && want);
        EXPECT_EQ(*shared->samples, *want->samples) << s.count;
    }
}

TEST_F(FirFixture, TooLongIsJudgedByTheCountAskedFor) {
    // The same list, first asked for a short count, then for a count that
    // is too long for the transform.
    FirSpectrumCache cache;
    const Grid g = log_grid(16, {}, SampleRate::Sr96, 20.0f, 20000.0f);
    const auto list = std::make_shared<const std::vector<double>>(40000, 1e-4);
    EXPECT_TRUE(sample_fir_spectrum(cache, list, 100, g, plans));
    base::ScopedLogCapture log;
    EXPECT_FALSE(sample_fir_spectrum(cache, list, 40000, g, plans));
    EXPECT_TRUE(sample_fir_spectrum(cache, list, 100, g, plans));
}

TEST_F(FirFixture, TooLongForTheTransformGivesNothing) {
    // A cache without an owner's target warns under the library's; one
    // whose owner names the module that shows the spectra, under that.
    for (const std::string target : {"", "merovane::screen::filter_editor::derived"}) {
        SCOPED_TRACE(target);
        FirSpectrumCache cache = target.empty() ? FirSpectrumCache{} : FirSpectrumCache{target};
        const Grid g = log_grid(16, {}, SampleRate::Sr96, 20.0f, 20000.0f);
        const auto fits = std::make_shared<const std::vector<double>>(38400, 1e-4);
        EXPECT_TRUE(sample_fir_spectrum(cache, fits, 38400, g, plans));
        base::ScopedLogCapture log;
        const auto too_long = std::make_shared<const std::vector<double>>(38401, 1e-4);
        EXPECT_FALSE(sample_fir_spectrum(cache, too_long, 38401, g, plans));
        const auto warned =
            log.capture().with_message("FIR filter is too long to resample truthfully; leaving it "
                                       "off the chart");
        ASSERT_EQ(warned.size(), 1u);
        EXPECT_EQ(warned[0].target, target.empty() ? "dsp::fir_spectrum" : target);
        EXPECT_EQ(warned[0].level, base::Level::Warn);
    }
}

TEST_F(FirFixture, ASpectrumOnlySamplesOntoAGridOfItsRate) {
    auto s = build_fir_spectrum(taps, SampleRate::Sr96, plans);
    ASSERT_TRUE(s);
    const Grid g = log_grid(16, {}, SampleRate::Sr192, 20.0f, 20000.0f);
    EXPECT_DEATH((void)sample_fir_spectrum(*s, g),
                 "a spectrum can only be sampled onto a grid at its own sampling rate");
}

} // namespace
} // namespace dsp
