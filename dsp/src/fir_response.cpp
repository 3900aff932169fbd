// FIR spectra: the transform, the cache and the resampling.
#include "dsp/fir_response.h"

#include "base/log.h"
#include "base/panic.h"
#include "fir_delay_and_notches.h"
#include "fir_grid_kernel.h"

#include <algorithm>
#include <cmath>

namespace dsp {

namespace {

// The ratio is transform bins per tap. For a length of 96000, 38400 taps give exactly 2.5 and
// pass, while 38401 fall below it. Zero taps count as not too long, which also avoids the division
// by zero.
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
    // Taps N apart meet the same phase in every bin, so adding them together leaves the bins
    // unchanged. With n = 4 and 10 taps, input 0 becomes taps 0 + 4 + 8, and the last chunk holds
    // only 2.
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
    // Takes over the storage of an evicted spectrum, if there is one, so that the resize below can
    // reuse its capacity.
    s.bins_ = std::move(w.spare_bins_);
    w.spare_bins_ = {};
    s.bins_.resize(n / 2 + 1);
    plans.forward_real_padded(input, n, s.bins_, w.fft_scratch_);
    s.length_ = n;
    s.taps_ = taps.size();
    // Rounds down: 5 taps give 2, the centre tap, and 4 taps also give 2. The bins are stored with
    // this delay removed, so the kernel must be made with the same value to turn it back.
    s.delay_ = taps.size() / 2;
    s.rate_ = rate;

    // Must follow the transform and precede the next two steps, which read the powers and pairs it
    // leaves in the workspace.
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

// Entries run from least to most recently used. The pointer returned refers into that list, so use
// it before the next lookup, which may reorder or evict entries.
FirSpectrum* FirSpectrumCache::lookup(const FirTaps& taps, std::size_t tap_count, SampleRate rate,
                                      FftPlans& plans) {
    if (!taps)
        return nullptr;
    // Clamping before the search lets requests for 500 and 1000 of 300 taps share one entry, keyed
    // by 300.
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
    // Evicting before the build, and moving the bins out before the erase destroys them, hands
    // their storage to the new spectrum.
    if (entries_.size() == capacity) {
        workspace_.spare_bins_ = std::move(entries_.front().spectrum.bins_);
        entries_.erase(entries_.begin());
    }
    auto spectrum =
        build_fir_spectrum(std::span(taps->data(), count), rate, plans, workspace_, log_target_);
    if (!spectrum)
        return nullptr;
    // Spectra that are too long are kept as well, so their warning is logged once per build and
    // not on every lookup.
    entries_.push_back({taps, count, rate, std::move(*spectrum)});
    return &entries_.back().spectrum;
}

namespace detail {

struct FirSampling {
    // The samples of `spectrum` on `grid`, through `kernel`, which is made
    // anew when it is not that of the grid, the length and the delay.
    static std::optional<FirGridSamples> sample(FirSpectrum& spectrum, const Grid& grid,
                                                std::shared_ptr<const FirGridKernel>& kernel) {
        if (spectrum.too_long())
            return std::nullopt;
        // A set cached grid is required first, so an unset one never matches. A hit also skips the
        // rate check, which passed when the samples were stored.
        if (spectrum.cached_grid_ && spectrum.cached_grid_ == grid.frequencies())
            return FirGridSamples{spectrum.cached_samples_, spectrum.cached_samples_->size(),
                                  spectrum.estimated_delay_};
        if (spectrum.rate_ != grid.rate())
            base::panic("a spectrum can only be sampled onto a grid at its own sampling rate");
        // The kernel indexes the bins up to N/2 without bounds checks, so this size must hold
        // before it runs.
        if (spectrum.bins_.size() != spectrum.length_ / 2 + 1)
            base::panic("a FIR spectrum holds the bins 0 to N/2");
        // Lists of 100 and 101 taps both have delay 50, so at one rate and grid they share a
        // kernel.
        if (!kernel || !kernel->serves(grid, spectrum.length_, spectrum.delay_))
            kernel = std::make_shared<const FirGridKernel>(grid, spectrum.length_, spectrum.delay_);

        // A new vector is filled each time, so samples already handed out for an earlier grid are
        // not overwritten.
        auto samples = std::make_shared<std::vector<std::complex<double>>>();
        kernel->sample(spectrum.bins_, *samples);
        spectrum.cached_grid_ = grid.frequencies();
        spectrum.cached_samples_ = std::move(samples);
        return FirGridSamples{spectrum.cached_samples_, spectrum.cached_samples_->size(),
                              spectrum.estimated_delay_};
    }
};

} // namespace detail

std::optional<FirGridSamples> sample_fir_spectrum(FirSpectrum& spectrum, const Grid& grid) {
    // This kernel is dropped on return; only the samples cached in the spectrum spare a repeated
    // call the work.
    std::shared_ptr<const detail::FirGridKernel> kernel;
    return detail::FirSampling::sample(spectrum, grid, kernel);
}

std::optional<FirGridSamples> sample_fir_spectrum(FirSpectrumCache& cache, const FirTaps& taps,
                                                  std::size_t tap_count, const Grid& grid,
                                                  FftPlans& plans) {
    FirSpectrum* spectrum = cache.lookup(taps, tap_count, grid.rate(), plans);
    if (spectrum == nullptr)
        return std::nullopt;
    // All entries share the cache's single kernel, so alternating between filters with different
    // delays remakes it whenever samples must be computed.
    return detail::FirSampling::sample(*spectrum, grid, cache.kernel_);
}

} // namespace dsp
