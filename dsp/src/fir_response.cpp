// FIR spectra: the transform, the cache and the Kaiser-sinc resampling.
#include "dsp/fir_response.h"

#include "base/log.h"
#include "base/panic.h"
#include "dip_refinement.h"
#include "dsp/kaiser_resampling.h"
#include "dsp/numeric.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace dsp {

namespace {

constexpr double pi = std::numbers::pi;
constexpr double epsilon = std::numeric_limits<double>::epsilon();
constexpr double floor_db = -400.0;
// The rotation is recomputed exactly at every bin that is a multiple of this.
constexpr std::size_t rotation_resync = 1024;
// Phase steps are sampled at every 8th bin pair.
constexpr std::size_t step_stride = 8;

bool too_long(std::uint64_t length, std::uint64_t taps) {
    return taps != 0 && static_cast<double>(length) / static_cast<double>(taps) < 2.5;
}

double power_db(double power) {
    const double level = 10.0 * std::log10(power);
    return level > floor_db ? level : floor_db;
}

// The largest value, NaN passed over; four running maxima so that the
// comparisons do not wait on each other.
double largest(std::span<const double> values) {
    double m[4] = {0.0, 0.0, 0.0, 0.0};
    std::size_t i = 0;
    for (; i + 4 <= values.size(); i += 4)
        for (std::size_t lane = 0; lane < 4; ++lane)
            m[lane] = values[i + lane] > m[lane] ? values[i + lane] : m[lane];
    for (; i < values.size(); ++i)
        m[0] = values[i] > m[0] ? values[i] : m[0];
    return std::max(std::max(m[0], m[1]), std::max(m[2], m[3]));
}

double phase_step(std::complex<double> from, std::complex<double> to) {
    // arg(to * conj(from)), without std::complex's overflow guards.
    const double re = to.real() * from.real() + to.imag() * from.imag();
    const double im = to.imag() * from.real() - to.real() * from.imag();
    return std::atan2(im, re);
}

// The delay the phase shows, from the median phase step of every 8th bin
// pair whose powers are not negligible against the peak power; where the
// pairs with strong power disagree, the first significant tap bounds it.
double estimate_delay(const std::vector<std::complex<double>>& bins,
                      const std::vector<double>& power, std::span<const double> taps, double n,
                      std::vector<double>& weak, std::vector<double>& strong) {
    const double peak = largest(power);
    const double weak_floor = peak * 1e-18;
    const double strong_floor = peak * 1e-6;
    weak.clear();
    strong.clear();
    for (std::size_t k = 0; k + 1 < bins.size(); k += step_stride) {
        const double p0 = power[k];
        const double p1 = power[k + 1];
        if (!(p0 > weak_floor && p1 > weak_floor))
            continue;
        const double step = phase_step(bins[k], bins[k + 1]);
        weak.push_back(step);
        if (p0 >= strong_floor && p1 >= strong_floor)
            strong.push_back(step);
    }
    const auto weak_median = median(weak);
    if (!weak_median)
        return 0.0;
    const double scale = n / (-2.0 * pi);
    const double d_weak = *weak_median * scale;
    const auto strong_median = median(strong);
    if (!strong_median)
        return d_weak;
    const double d_strong = *strong_median * scale;
    const double tolerance = std::max(1.0, 0.05 * std::max(std::fabs(d_weak), std::fabs(d_strong)));
    if (!(std::fabs(d_weak - d_strong) > tolerance))
        return d_weak;
    double lanes[4] = {0.0, 0.0, 0.0, 0.0}; // four running maxima, as in `largest`
    std::size_t at = 0;
    for (; at + 4 <= taps.size(); at += 4)
        for (std::size_t lane = 0; lane < 4; ++lane)
            lanes[lane] = std::max(lanes[lane], std::fabs(taps[at + lane]));
    for (; at < taps.size(); ++at)
        lanes[0] = std::max(lanes[0], std::fabs(taps[at]));
    const double loudest = std::max(std::max(lanes[0], lanes[1]), std::max(lanes[2], lanes[3]));
    double first = 0.0;
    for (std::size_t i = 0; i < taps.size(); ++i)
        if (std::fabs(taps[i]) > 1e-6 * loudest) {
            first = static_cast<double>(i);
            break;
        }
    return std::min(d_weak, first);
}

// Multiplies bin k by e^(+j 2 pi k delay / N). The rotation at every 1024th
// bin is computed exactly from sin and cos, and within each block of 1024 it
// advances by a table of the 1024 in-block steps, so no error builds up and
// the bins do not wait on each other.
void remove_delay(std::vector<std::complex<double>>& bins, std::uint64_t delay, std::uint64_t n,
                  std::vector<std::complex<double>>& steps) {
    if (delay == 0)
        return;
    const double turn = 2.0 * pi / static_cast<double>(n);
    const auto exact = [&](std::size_t k) {
        // k * delay reduced modulo N keeps the argument small and exact.
        const auto turns = static_cast<double>((static_cast<std::uint64_t>(k) * delay) % n);
        return std::complex<double>(std::cos(turn * turns), std::sin(turn * turns));
    };
    steps.resize(rotation_resync);
    for (std::size_t j = 0; j < rotation_resync; ++j)
        steps[j] = exact(j);
    for (std::size_t start = 0; start < bins.size(); start += rotation_resync) {
        const std::size_t count = std::min(bins.size() - start, rotation_resync);
        const std::complex<double> r0 = exact(start);
        std::complex<double>* block = bins.data() + start;
        for (std::size_t j = 0; j < count; ++j) {
            // r0 * steps[j] * bin, written out: the checked complex product
            // guards against overflow the unit-magnitude factors cannot have.
            const double rr = r0.real() * steps[j].real() - r0.imag() * steps[j].imag();
            const double ri = r0.real() * steps[j].imag() + r0.imag() * steps[j].real();
            const double br = block[j].real();
            const double bi = block[j].imag();
            block[j] = {br * rr - bi * ri, br * ri + bi * rr};
        }
    }
}

// The notches: local minima at or below -24 dB between two local maxima that
// are both at least 12 dB above them, the larger above -60 dB. The powers
// decide every clear case; levels in dB (one log10 each) are computed only
// for the few candidates near a limit and for the dips found.
std::vector<std::pair<float, float>> find_notches(const std::vector<double>& raw_power,
                                                  double bin_width,
                                                  std::vector<std::size_t>& peaks) {
    std::vector<std::pair<float, float>> notches;
    const std::size_t count = raw_power.size();
    if (count < 3)
        return notches;
    // Levels stop at -400 dB, so powers compare as if floored at 1e-40.
    constexpr double floor_power = 1e-40;
    const auto power = [&](std::size_t k) { return std::max(raw_power[k], floor_power); };

    // Interior maxima only: a notch needs a rise on each side.
    peaks.clear();
    for (std::size_t k = 1; k + 1 < count; ++k)
        if (power(k) > power(k - 1) && power(k) >= power(k + 1))
            peaks.push_back(k);

    // Margins keep the power tests from deciding a case that the dB
    // comparisons could decide the other way by rounding.
    constexpr double slack = 1e-9;
    const double candidate_power = std::pow(10.0, -2.4) * (1.0 + slack);
    const double rise = std::pow(10.0, 1.2) * (1.0 - slack);
    const double threshold_power = 1e-6 * (1.0 - slack);

    std::size_t above = 0; // the first peak at or above the candidate's bin
    for (std::size_t k = 1; k + 1 < count; ++k) {
        const double p = power(k);
        if (!(p <= candidate_power) || !(p <= power(k - 1)) || !(p <= power(k + 1)))
            continue;
        while (above < peaks.size() && peaks[above] < k)
            ++above;
        if (above == 0 || above >= peaks.size())
            continue;
        const double lower = power(peaks[above - 1]);
        const double upper = power(peaks[above]);
        if (std::min(lower, upper) < p * rise || std::max(lower, upper) < threshold_power)
            continue;
        const double level = power_db(p);
        if (!(level <= -24.0))
            continue;
        if (!detail::dip_accepted(power_db(lower), power_db(upper), level, -60.0))
            continue;
        const double offset =
            detail::dip_offset(power_db(power(k - 1)), level, power_db(power(k + 1)));
        notches.emplace_back(saturating_f32((static_cast<double>(k) + offset) * bin_width),
                             saturating_f32(level));
    }
    return notches;
}

} // namespace

bool FirSpectrum::too_long() const {
    return dsp::too_long(length_, taps_);
}

std::optional<FirSpectrum> build_fir_spectrum(std::span<const double> taps, SampleRate rate,
                                              FftPlans& plans, FirWorkspace& w) {
    const std::size_t n = sample_rate_samples(rate);
    if (taps.empty())
        return std::nullopt;
    const bool long_filter = too_long(n, taps.size());
    if (long_filter)
        base::warn(
            "dsp::fir_spectrum",
            "FIR filter is too long to resample truthfully; leaving it "
            "off the chart",
            base::field("taps", taps.size()),
            base::field("oversampling", static_cast<double>(n) / static_cast<double>(taps.size())));

    // The input: the taps, folded modulo N, then zeros.
    w.input_.resize(n);
    const std::size_t head = std::min(taps.size(), n);
    std::copy_n(taps.begin(), head, w.input_.begin());
    std::fill(w.input_.begin() + static_cast<std::ptrdiff_t>(head), w.input_.end(), 0.0);
    for (std::size_t at = n; at < taps.size(); at += n) {
        const std::size_t chunk = std::min(n, taps.size() - at);
        for (std::size_t i = 0; i < chunk; ++i)
            w.input_[i] += taps[at + i];
    }

    FirSpectrum s;
    s.bins_ = std::move(w.spare_bins_);
    w.spare_bins_ = {};
    s.bins_.resize(n / 2 + 1);
    plans.forward_real(w.input_, s.bins_, w.fft_scratch_);
    s.length_ = n;
    s.taps_ = taps.size();
    s.delay_ = taps.size() / 2;
    s.rate_ = rate;

    w.power_.resize(s.bins_.size());
    for (std::size_t k = 0; k < s.bins_.size(); ++k)
        w.power_[k] = std::norm(s.bins_[k]);
    s.estimated_delay_ = estimate_delay(s.bins_, w.power_, taps, static_cast<double>(n),
                                        w.weak_steps_, w.strong_steps_);
    remove_delay(s.bins_, s.delay_, n, w.rotation_);
    // The rotation keeps every power, so the notches are found on the ones
    // already computed.
    if (!long_filter)
        s.notches_ =
            find_notches(w.power_, sample_rate_hz(rate) / static_cast<double>(n), w.peaks_);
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
    auto spectrum = build_fir_spectrum(std::span(taps->data(), count), rate, plans, workspace_);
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
