// FIR spectra: the transform, the cache and the Kaiser-sinc resampling.
#include "dsp/fir_response.h"

#include "base/log.h"
#include "base/panic.h"
#include "dsp/kaiser_resampling.h"
#include "dsp/numeric.h"
#include "fir_delay_and_notches.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace dsp {

namespace {

constexpr double pi = std::numbers::pi;
constexpr double epsilon = std::numeric_limits<double>::epsilon();
// The sign of the sinc's numerator sin(pi (t - d)) against sin(pi t), for
// d = -7 to 8.
constexpr double kernel_signs[16] = {-1, 1, -1, 1, -1, 1, -1, 1, -1, 1, -1, 1, -1, 1, -1, 1};

bool too_long(std::uint64_t length, std::uint64_t taps) {
    return taps != 0 && static_cast<double>(length) / static_cast<double>(taps) < 2.5;
}

} // namespace

bool FirSpectrum::too_long() const {
    return dsp::too_long(length_, taps_);
}

std::optional<FirSpectrum> build_fir_spectrum(std::span<const double> taps, SampleRate rate,
                                              FftPlans& plans, FirWorkspace& w,
                                              std::string_view log_target) {
    const std::size_t n = sample_rate_samples(rate);
    if (taps.empty())
        return std::nullopt;
    const bool long_filter = too_long(n, taps.size());
    if (long_filter)
        base::warn(
            log_target,
            "FIR filter is too long to resample truthfully; leaving it "
            "off the chart",
            base::field("taps", taps.size()),
            base::field("oversampling", static_cast<double>(n) / static_cast<double>(taps.size())));

    // The transform's input: the taps as they are, the zeros up to N left
    // implicit; a longer list is folded modulo N first.
    std::span<const double> input = taps;
    if (taps.size() > n) {
        w.input_.assign(taps.begin(), taps.begin() + static_cast<std::ptrdiff_t>(n));
        for (std::size_t at = n; at < taps.size(); at += n) {
            const std::size_t chunk = std::min(n, taps.size() - at);
            for (std::size_t i = 0; i < chunk; ++i)
                w.input_[i] += taps[at + i];
        }
        input = w.input_;
    }

    FirSpectrum s;
    s.bins_ = std::move(w.spare_bins_);
    w.spare_bins_ = {};
    s.bins_.resize(n / 2 + 1);
    plans.forward_real_padded(input, n, s.bins_, w.fft_scratch_);
    s.length_ = n;
    s.taps_ = taps.size();
    s.delay_ = taps.size() / 2;
    s.rate_ = rate;

    const double peak = detail::analyse_and_rotate(s.bins_, s.delay_, n, w.power_, w.pair_products_,
                                                   w.pair_powers_, w.rotation_);
    s.estimated_delay_ =
        detail::estimate_delay(w.pair_powers_, w.pair_products_, peak, taps, static_cast<double>(n),
                               w.weak_steps_, w.strong_steps_, w.step_keys_);
    // The rotation keeps every power, so the notches are found on the ones
    // computed before it.
    if (!long_filter)
        s.notches_ = detail::find_notches(w.power_, sample_rate_hz(rate) / static_cast<double>(n),
                                          w.peaks_, w.candidates_);
    return s;
}

std::optional<FirSpectrum> build_fir_spectrum(std::span<const double> taps, SampleRate rate,
                                              FftPlans& plans) {
    FirWorkspace workspace;
    return build_fir_spectrum(taps, rate, plans, workspace);
}

FirSpectrum* FirSpectrumCache::lookup(const FirTaps& taps, std::size_t tap_count, SampleRate rate,
                                      FftPlans& plans) {
    if (!taps)
        return nullptr;
    const std::size_t count = std::min(tap_count, taps->size());
    if (count == 0)
        return nullptr;
    const auto found = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) {
        return e.taps == taps && e.tap_count == count && e.rate == rate;
    });
    if (found != entries_.end()) {
        std::rotate(found, found + 1, entries_.end());
        return &entries_.back().spectrum;
    }
    if (entries_.size() == capacity) {
        workspace_.spare_bins_ = std::move(entries_.front().spectrum.bins_);
        entries_.erase(entries_.begin());
    }
    auto spectrum =
        build_fir_spectrum(std::span(taps->data(), count), rate, plans, workspace_, log_target_);
    if (!spectrum)
        return nullptr;
    entries_.push_back({taps, count, rate, std::move(*spectrum)});
    return &entries_.back().spectrum;
}

std::optional<FirGridSamples> sample_fir_spectrum(FirSpectrum& spectrum, const Grid& grid) {
    if (spectrum.too_long())
        return std::nullopt;
    if (spectrum.cached_grid_ && spectrum.cached_grid_ == grid.frequencies())
        return FirGridSamples{spectrum.cached_samples_, spectrum.cached_samples_->size(),
                              spectrum.estimated_delay_};
    if (spectrum.rate_ != grid.rate())
        base::panic("a spectrum can only be sampled onto a grid at its own sampling rate");

    const auto& w = kaiser_half_window();
    const auto& frequencies = *grid.frequencies();
    const double fs = sample_rate_hz(spectrum.rate_);
    const auto n = static_cast<std::int64_t>(spectrum.length_);
    const auto half = static_cast<std::int64_t>(spectrum.length_ / 2);
    const double scale = static_cast<double>(spectrum.length_) / fs;
    const double delay = static_cast<double>(spectrum.delay_);
    const auto& bins = spectrum.bins_;
    if (bins.size() != static_cast<std::size_t>(half) + 1)
        base::panic("a FIR spectrum holds the bins 0 to N/2");

    // The bin D of the kernel around i0: bins[k] for k = (i0 + D) mod N up
    // to N/2, the conjugate of bins[N - k] beyond (the taps are real).
    const auto bin_at = [&](std::int64_t i0, int d) {
        // Indices stay far from overflow: |i0| is bounded by the grid range.
        std::int64_t k = (i0 + d) % n;
        if (k < 0)
            k += n;
        return k <= half ? bins[static_cast<std::size_t>(k)]
                         : std::conj(bins[static_cast<std::size_t>(n - k)]);
    };

    auto samples = std::make_shared<std::vector<std::complex<double>>>();
    samples->reserve(frequencies.size());
    for (const float fp : frequencies) {
        const double f = fp;
        const double x = f * scale;
        const double floor_x = std::floor(x);
        const auto i0 = saturating_cast<std::int64_t>(floor_x);
        const double t = x - floor_x;
        const double sin_pi_t = std::sin(pi * t);
        // The kernel's weight for bin i0 + d (|t - d| < 8).
        const auto weight_at = [&](int d) {
            const double u = t - d;
            const double v = std::fabs(u);
            const double sinc =
                v < epsilon ? 1.0 : ((d % 2 == 0) ? 1.0 : -1.0) * sin_pi_t / (pi * u);
            const double pos = 64.0 * v;
            const auto j =
                std::min<std::size_t>(saturating_cast<std::size_t>(pos), 511); // 0 <= pos < 512
            const double window = w[j] + (w[j + 1] - w[j]) * (pos - static_cast<double>(j));
            return window * sinc;
        };
        double sum_re = 0.0;
        double sum_im = 0.0;
        double weight_sum = 0.0;
        if (i0 >= 7 && i0 + 8 <= half) {
            // Most points have all bins of their kernel among the stored ones
            // and read them in place; the term at d = 8 drops out (|t - 8| is
            // 8) only for a point on a bin. The weights are weight_at's, each
            // computed apart from the sums so that they overlap: here |t - d|
            // lies in [0, 8], so the window's index needs no saturation.
            const std::complex<double>* run = bins.data() + static_cast<std::size_t>(i0 - 7);
            double weights[16];
            for (int i = 0; i < 16; ++i) {
                const int d = i - 7;
                const double u = t - d;
                const double v = std::fabs(u);
                const double sinc = v < epsilon ? 1.0 : kernel_signs[i] * sin_pi_t / (pi * u);
                const double pos = 64.0 * v;
                const int j = std::min(static_cast<int>(pos), 511);
                const double window =
                    w[static_cast<std::size_t>(j)] +
                    (w[static_cast<std::size_t>(j) + 1] - w[static_cast<std::size_t>(j)]) *
                        (pos - static_cast<double>(j));
                weights[i] = window * sinc;
            }
            const int count = t == 0.0 ? 15 : 16;
            for (int i = 0; i < count; ++i) {
                sum_re += weights[i] * run[i].real();
                sum_im += weights[i] * run[i].imag();
                weight_sum += weights[i];
            }
        } else {
            // Near 0 Hz and N/2 the indices fold.
            for (int d = -7; d <= 8; ++d) {
                if (std::fabs(t - d) >= 8.0)
                    continue;
                const double weight = weight_at(d);
                const std::complex<double> bin = bin_at(i0, d);
                sum_re += weight * bin.real();
                sum_im += weight * bin.imag();
                weight_sum += weight;
            }
        }
        std::complex<double> sample(sum_re, sum_im);
        if (std::fabs(weight_sum) > epsilon)
            sample = {sum_re / weight_sum, sum_im / weight_sum};
        // e^(-j 2 pi f delay / fs), restoring the half delay the bins lack.
        const double angle = -2.0 * pi * f * delay / fs;
        const double c = std::cos(angle);
        const double si = std::sin(angle);
        samples->emplace_back(sample.real() * c - sample.imag() * si,
                              sample.real() * si + sample.imag() * c);
    }

    spectrum.cached_grid_ = grid.frequencies();
    spectrum.cached_samples_ = std::move(samples);
    return FirGridSamples{spectrum.cached_samples_, spectrum.cached_samples_->size(),
                          spectrum.estimated_delay_};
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
