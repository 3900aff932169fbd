// The spectrum of a channel's FIR filter, its cache, and its resampling onto a
// log-spaced grid with a Kaiser-windowed sinc kernel.
#pragma once

#include "dsp/fft_plans.h"
#include "dsp/grid.h"
#include "dsp/sample_rate.h"

#include <complex>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace dsp {

// A tap list, identified by the identity of its shared array.
using FirTaps = std::shared_ptr<const std::vector<double>>;
using SharedSamples = std::shared_ptr<const std::vector<std::complex<double>>>;

class FirSpectrum;

namespace detail {
class FirGridKernel;
struct FirSampling;

// The in-block steps of a build's rotation for one delay and length, kept
// from one build to the next while those stay the same (a new tap list of
// the same length).
struct RotationSteps {
    std::uint64_t delay = 0;
    std::uint64_t n = 0;
    std::vector<std::complex<double>> steps;
};
} // namespace detail

// The buffers a spectrum build works in, kept from one build to the next so
// that a build neither allocates nor faults in fresh pages: the transform's
// scratch, the bin powers, the phase steps, the rotation and the notch
// search. Not thread-safe; one per owner.
class FirWorkspace {
public:
    FirWorkspace() = default;

private:
    friend std::optional<FirSpectrum> build_fir_spectrum(std::span<const double>, SampleRate,
                                                         FftPlans&, FirWorkspace&,
                                                         std::string_view);
    friend class FirSpectrumCache;

    std::vector<double> input_; // the taps folded modulo N, for a list longer than N
    std::vector<std::complex<double>> fft_scratch_;
    std::vector<double> power_;
    std::vector<std::complex<double>> pair_products_;
    std::vector<std::pair<double, double>> pair_powers_;
    std::vector<std::complex<double>> weak_steps_;
    std::vector<std::complex<double>> strong_steps_;
    std::vector<double> step_keys_;
    std::vector<std::size_t> peaks_;
    std::vector<std::size_t> candidates_;
    detail::RotationSteps rotation_;
    // The bins of a dropped spectrum, reused by the next build.
    std::vector<std::complex<double>> spare_bins_;
};

// What the chart draws of a FIR stage on a grid.
struct FirGridSamples {
    SharedSamples samples; // one per grid point, in grid order
    std::size_t count = 0;
    double estimated_delay = 0.0;
};

// The transform of a tap list, one bin per Hz (N = the rate in samples), with
// the bulk delay removed, plus the grid cache of its last resampling. Only a
// build makes one, and only resampling changes it (its grid cache).
class FirSpectrum {
public:
    [[nodiscard]] const std::vector<std::complex<double>>& bins() const { return bins_; } // 0..N/2
    [[nodiscard]] std::uint64_t length() const { return length_; }                        // N
    [[nodiscard]] std::uint64_t taps() const { return taps_; }
    // taps / 2, removed from the bins.
    [[nodiscard]] std::uint64_t delay() const { return delay_; }
    // Samples: the bulk delay the phase shows.
    [[nodiscard]] double estimated_delay() const { return estimated_delay_; }
    [[nodiscard]] SampleRate rate() const { return rate_; }
    // (Hz, dB) of the deep notches, deepest first (equal depths in frequency
    // order); empty for a filter too long to resample.
    [[nodiscard]] const std::vector<std::pair<float, float>>& notches() const { return notches_; }
    // The transform is too short to resample the filter truthfully
    // (N / taps below 2.5).
    [[nodiscard]] bool too_long() const;

private:
    friend std::optional<FirSpectrum> build_fir_spectrum(std::span<const double>, SampleRate,
                                                         FftPlans&, FirWorkspace&,
                                                         std::string_view);
    friend struct detail::FirSampling;
    friend class FirSpectrumCache;
    FirSpectrum() = default;

    std::vector<std::complex<double>> bins_;
    std::uint64_t length_ = 0;
    std::uint64_t taps_ = 0;
    std::uint64_t delay_ = 0;
    double estimated_delay_ = 0.0;
    SampleRate rate_ = SampleRate::Sr96;
    std::vector<std::pair<float, float>> notches_;

    // The grid cache: the frequency array last sampled onto (by identity)
    // and the samples made there.
    std::shared_ptr<const std::vector<float>> cached_grid_;
    SharedSamples cached_samples_;
};

// The log target of a spectrum built for no owner that names its own.
inline constexpr std::string_view fir_spectrum_log_target = "dsp::fir_spectrum";

// Builds the spectrum of `taps` at `rate`: none when there are no taps. Taps
// beyond N are folded modulo N. Logs "FIR filter is too long to resample
// truthfully; leaving it off the chart" under `log_target` when N / taps is
// below 2.5; such a spectrum has no notches and `sample_fir_spectrum`
// declines it.
[[nodiscard]] std::optional<FirSpectrum>
build_fir_spectrum(std::span<const double> taps, SampleRate rate, FftPlans& plans,
                   FirWorkspace& workspace, std::string_view log_target = fir_spectrum_log_target);

// The same with buffers of its own (tests, one-off builds).
[[nodiscard]] std::optional<FirSpectrum> build_fir_spectrum(std::span<const double> taps,
                                                            SampleRate rate, FftPlans& plans);

// Keeps the spectra of the last four tap lists used, keyed by everything a
// spectrum depends on: the list's identity, the tap count used of it and the
// rate. The one used moves to the back, the oldest is dropped for a fifth.
// Not thread-safe: its owner (the chart refresh) has exclusive access. The
// owner names the log target its spectra warn under (the module that shows
// them), the library's own by default.
class FirSpectrumCache {
public:
    static constexpr std::size_t capacity = 4;

    FirSpectrumCache() = default;
    explicit FirSpectrumCache(std::string log_target) : log_target_(std::move(log_target)) {}
    [[nodiscard]] const std::string& log_target() const { return log_target_; }

    // The spectrum of the first `tap_count` taps of `taps` (at most all of
    // them) at `rate`, built when missing; none for no taps. The pointer
    // stays valid until the next call.
    [[nodiscard]] FirSpectrum* lookup(const FirTaps& taps, std::size_t tap_count, SampleRate rate,
                                      FftPlans& plans);

    [[nodiscard]] std::size_t size() const { return entries_.size(); }

private:
    struct Entry {
        FirTaps taps;
        std::size_t tap_count;
        SampleRate rate;
        FirSpectrum spectrum;
    };
    friend std::optional<FirGridSamples> sample_fir_spectrum(FirSpectrumCache&, const FirTaps&,
                                                             std::size_t, const Grid&, FftPlans&);

    std::vector<Entry> entries_;
    FirWorkspace workspace_;
    // The resampling kernel of the grid last sampled onto, for the length and
    // delay it was made for; replaced, never changed, so copies may share it.
    std::shared_ptr<const detail::FirGridKernel> kernel_;
    std::string log_target_{fir_spectrum_log_target};
};

// Resamples `spectrum` onto `grid`, restoring the bulk delay's phase at every
// grid frequency; reuses (shares) the cached samples when the grid's
// frequency array is the one last sampled. None when the transform is too
// short for the taps (N / taps below 2.5). A spectrum at another rate than
// the grid's is an invariant violation.
[[nodiscard]] std::optional<FirGridSamples> sample_fir_spectrum(FirSpectrum& spectrum,
                                                                const Grid& grid);

// The chart's entry point: looks the spectrum up in `cache` (building it at
// the grid's rate), then samples it as above.
[[nodiscard]] std::optional<FirGridSamples> sample_fir_spectrum(FirSpectrumCache& cache,
                                                                const FirTaps& taps,
                                                                std::size_t tap_count,
                                                                const Grid& grid, FftPlans& plans);

} // namespace dsp
