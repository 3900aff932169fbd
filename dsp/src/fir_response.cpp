// FIR spectra: the transform, the cache and the Kaiser-sinc resampling.
#include "dsp/fir_response.h"

#include "base/log.h"
#include "base/panic.h"
#include "dsp/numeric.h"
#include "dsp/kaiser_resampling.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace dsp {

namespace {

constexpr double pi = std::numbers::pi;
constexpr double epsilon = std::numeric_limits<double>::epsilon();
constexpr double floor_db = -400.0;

bool too_long(std::uint64_t length, std::uint64_t taps) {
    return taps != 0 && static_cast<double>(length) / static_cast<double>(taps) < 2.5;
}

std::vector<double> to_db(const std::vector<std::complex<double>>& bins) {
    std::vector<double> out(bins.size());
    for (std::size_t k = 0; k < bins.size(); ++k) {
        const double level = 20.0 * std::log10(std::abs(bins[k]));
        out[k] = level > floor_db ? level : floor_db;
    }
    return out;
}

std::vector<std::pair<float, float>> find_notches(const std::vector<double>& db, double bin_width) {
    DipSearch search;
    search.threshold_db = -60.0;
    search.bin_width = bin_width;
    for (std::size_t k = 1; k + 1 < db.size(); ++k) {
        if (db[k] <= -24.0 && db[k] <= db[k - 1] && db[k] <= db[k + 1])
            search.candidates.push_back({k, db[k]});
        if (db[k] > db[k - 1] && db[k] >= db[k + 1])
            search.maxima.push_back({k, db[k]});
    }
    search.spectrum_db = db;
    std::vector<std::pair<float, float>> notches;
    while (const auto dip = find_spectral_dip(search))
        notches.push_back(*dip);
    return notches;
}

} // namespace

std::optional<FirSpectrum> build_fir_spectrum(const std::vector<double>& taps, SampleRate rate,
                                              FftPlans& plans) {
    const std::size_t n = sample_rate_samples(rate);
    if (taps.empty())
        return std::nullopt;
    if (too_long(n, taps.size()))
        base::warn("dsp::fir_spectrum",
                   "FIR filter is too long to resample truthfully; leaving it "
                   "off the chart",
                   base::field("taps", taps.size()), base::field("length", n));
    if (taps.size() > n)
        return std::nullopt;

    std::vector<std::complex<double>> in(n);
    std::copy(taps.begin(), taps.end(), in.begin());
    std::vector<std::complex<double>> out(n);
    plans.forward(in, out);

    FirSpectrum s;
    s.length = n;
    s.taps = taps.size();
    s.delay = taps.size() / 2;
    s.rate = rate;
    s.bins.resize(n / 2 + 1);
    for (std::size_t k = 0; k <= n / 2; ++k) {
        // k * D reduced modulo N keeps the phase argument small and exact.
        const auto turns = static_cast<double>((static_cast<std::uint64_t>(k) * s.delay) % n);
        s.bins[k] = out[k] * std::polar(1.0, 2.0 * pi * turns / static_cast<double>(n));
    }

    // The residual delay the phase shows, from the median phase step between
    // neighbouring bins that carry signal.
    std::vector<double> steps;
    steps.reserve(s.bins.size());
    for (std::size_t k = 0; k + 1 < s.bins.size(); ++k)
        if (std::abs(s.bins[k]) > 1e-9 && std::abs(s.bins[k + 1]) > 1e-9)
            steps.push_back(std::arg(s.bins[k + 1] * std::conj(s.bins[k])));
    const auto step = median(steps);
    s.estimated_delay =
        static_cast<double>(s.delay) - (step ? *step * static_cast<double>(n) / (2.0 * pi) : 0.0);

    s.notches = find_notches(to_db(s.bins), sample_rate_hz(rate) / static_cast<double>(n));
    return s;
}

FirSpectrum* FirSpectrumCache::lookup(const FirTaps& taps, std::size_t tap_count, SampleRate rate,
                                      FftPlans& plans) {
    if (!taps || tap_count == 0)
        return nullptr;
    const auto found = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) {
        return e.taps == taps && e.rate == rate;
    });
    if (found != entries_.end()) {
        std::rotate(found, found + 1, entries_.end());
        return &entries_.back().spectrum;
    }
    const std::size_t count = std::min(tap_count, taps->size());
    const std::vector<double> used(taps->begin(),
                                   taps->begin() + static_cast<std::ptrdiff_t>(count));
    auto spectrum = build_fir_spectrum(used, rate, plans);
    if (!spectrum)
        return nullptr;
    if (entries_.size() == capacity)
        entries_.erase(entries_.begin());
    entries_.push_back({taps, rate, std::move(*spectrum)});
    return &entries_.back().spectrum;
}

std::optional<FirGridSamples> sample_fir_spectrum(FirSpectrum& spectrum, const Grid& grid) {
    if (too_long(spectrum.length, spectrum.taps))
        return std::nullopt;
    if (spectrum.cached_grid && spectrum.cached_grid == grid.frequencies())
        return FirGridSamples{spectrum.cached_samples, spectrum.cached_count,
                              spectrum.estimated_delay};
    if (spectrum.rate != grid.rate())
        base::panic("a spectrum can only be sampled onto a grid at its own sampling rate");

    const auto& w = kaiser_half_window();
    const auto& frequencies = *grid.frequencies();
    const double fs = sample_rate_hz(spectrum.rate);
    const auto n = static_cast<std::int64_t>(spectrum.length);
    const auto half = static_cast<std::int64_t>(spectrum.length / 2);
    const double scale = static_cast<double>(spectrum.length) / fs;
    const double delay = static_cast<double>(spectrum.delay);
    const auto& bins = spectrum.bins;
    if (bins.size() != static_cast<std::size_t>(half) + 1)
        base::panic("a FIR spectrum holds the bins 0 to N/2");

    auto samples = std::make_shared<std::vector<std::complex<double>>>();
    samples->reserve(frequencies.size());
    for (const float fp : frequencies) {
        const double f = fp;
        const double x = f * scale;
        const double floor_x = std::floor(x);
        const auto i0 = saturating_cast<std::int64_t>(floor_x);
        const double t = x - floor_x;
        const double sin_pi_t = std::sin(pi * t);
        std::complex<double> sum = 0.0;
        double weight_sum = 0.0;
        for (int d = -7; d <= 8; ++d) {
            const double u = t - d;
            const double v = std::fabs(u);
            if (v >= 8.0)
                continue;
            const double sinc =
                v < epsilon ? 1.0 : ((d % 2 == 0) ? 1.0 : -1.0) * sin_pi_t / (pi * u);
            const double pos = 64.0 * v;
            const auto j =
                std::min<std::size_t>(saturating_cast<std::size_t>(pos), 511); // 0 <= pos < 512
            const double window = w[j] + (w[j + 1] - w[j]) * (pos - static_cast<double>(j));
            const double weight = window * sinc;
            // Indices stay far from overflow: |i0| is bounded by the grid range.
            std::int64_t k = (i0 + d) % n;
            if (k < 0)
                k += n;
            const std::complex<double> bin = k <= half
                                                 ? bins[static_cast<std::size_t>(k)]
                                                 : std::conj(bins[static_cast<std::size_t>(n - k)]);
            sum += weight * bin;
            weight_sum += weight;
        }
        std::complex<double> sample = std::fabs(weight_sum) > epsilon ? sum / weight_sum : sum;
        sample *= std::polar(1.0, -2.0 * pi * f * delay / fs);
        samples->push_back(sample);
    }

    spectrum.cached_grid = grid.frequencies();
    spectrum.cached_count = samples->size();
    spectrum.cached_samples = std::move(samples);
    return FirGridSamples{spectrum.cached_samples, spectrum.cached_count, spectrum.estimated_delay};
}

std::optional<FirGridSamples> sample_fir_spectrum(FirSpectrumCache& cache, const FirTaps& taps,
                                                  std::size_t tap_count, const Grid& grid,
                                                  FftPlans& plans) {
    FirSpectrum* spectrum = cache.lookup(taps, tap_count, grid.rate(), plans);
    if (spectrum == nullptr)
        return std::nullopt;
    return sample_fir_spectrum(*spectrum, grid);
}

} // namespace dsp
