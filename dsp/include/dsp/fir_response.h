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
#include <utility>
#include <vector>

namespace dsp {

// A tap list, identified by the identity of its shared array.
using FirTaps = std::shared_ptr<const std::vector<double>>;
using SharedSamples = std::shared_ptr<const std::vector<std::complex<double>>>;

// The transform of a tap list, one bin per Hz (N = the rate in samples), with
// the bulk delay removed, plus the grid cache of its last resampling.
struct FirSpectrum {
    std::vector<std::complex<double>> bins; // bins 0..N/2
    std::uint64_t length = 0;               // N
    std::uint64_t taps = 0;
    std::uint64_t delay = 0;      // taps / 2, removed from the bins
    double estimated_delay = 0.0; // samples; the delay the phase shows
    SampleRate rate = SampleRate::Sr96;
    std::vector<std::pair<float, float>> notches; // (Hz, dB), ascending

    // The grid cache: the frequency array last sampled onto (by identity)
    // and the samples made there.
    std::shared_ptr<const std::vector<float>> cached_grid;
    std::size_t cached_count = 0;
    SharedSamples cached_samples;
};

// Builds the spectrum of `taps` at `rate`: none when there are no taps, or
// more taps than the transform holds. Logs "FIR filter is too long to
// resample truthfully; leaving it off the chart" when N / taps is below 2.5.
[[nodiscard]] std::optional<FirSpectrum> build_fir_spectrum(const std::vector<double>& taps,
                                                            SampleRate rate, FftPlans& plans);

// Keeps the spectra of the last four tap lists used (by identity and rate);
// the one used moves to the back, the oldest is dropped for a fifth. Not
// thread-safe: its owner (the chart refresh) has exclusive access.
class FirSpectrumCache {
public:
    static constexpr std::size_t capacity = 4;

    // The spectrum of `taps` at `rate`, built when missing; none for no taps.
    // The pointer stays valid until the next call.
    [[nodiscard]] FirSpectrum* lookup(const FirTaps& taps, std::size_t tap_count, SampleRate rate,
                                      FftPlans& plans);

    [[nodiscard]] std::size_t size() const { return entries_.size(); }

private:
    struct Entry {
        FirTaps taps;
        SampleRate rate;
        FirSpectrum spectrum;
    };
    std::vector<Entry> entries_;
};

// What the chart draws of a FIR stage on a grid.
struct FirGridSamples {
    SharedSamples samples; // one per grid point, in grid order
    std::size_t count = 0;
    double estimated_delay = 0.0;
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
