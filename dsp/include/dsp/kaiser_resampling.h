// Numeric helpers of the FIR spectrum: the Kaiser table of the resampling
// kernel, the finder of spectral dips and a median.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

namespace dsp {

// The Kaiser half window (beta 8.6) at 64 entries per bin over 0..8 bins:
// w[i] = I0(beta sqrt(1 - (i/512)^2)) / I0(beta), w[0] = 1. Built once on the
// first call (safely against concurrent first use), then shared read-only.
[[nodiscard]] const std::array<double, 513>& kaiser_half_window();

// One bin of a dB spectrum.
struct SpectrumBin {
    std::size_t bin = 0;
    double level_db = 0.0;
    friend bool operator==(const SpectrumBin&, const SpectrumBin&) = default;
};

// The state of a dip search over one dB spectrum. `candidates` (local minima)
// and `maxima` are in ascending bin order; each call consumes candidates.
struct DipSearch {
    std::vector<SpectrumBin> candidates;
    std::size_t next_candidate = 0;
    std::vector<SpectrumBin> maxima;
    double threshold_db = -60.0;
    std::vector<double> spectrum_db;
    double bin_width = 1.0; // Hz
};

// The next candidate with a maximum on each side, both at least 12 dB above
// it and the larger above the threshold, as (frequency Hz, level dB) with the
// frequency refined by a parabola; none once the candidates are exhausted.
[[nodiscard]] std::optional<std::pair<float, float>> find_spectral_dip(DipSearch& search);

// The element of rank floor(n/2) in the IEEE total order (the upper middle for
// an even count); reorders `values`. None for an empty list.
[[nodiscard]] std::optional<double> median(std::vector<double>& values);

} // namespace dsp
