// The Kaiser table, the spectral dip finder and the median.
#include "dsp/kaiser_resampling.h"

#include "dsp/numeric.h"
#include "dip_refinement.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

namespace dsp {

namespace {

// Holds a Kaiser window table, a search for the next acceptable spectral dip and a median. The
// table is evaluated from the power series of the Bessel function I0 on first use and shared from
// then on. The dip search keeps its position in the caller's DipSearch, so repeated calls walk on
// through the candidates. The median orders doubles by an integer key, so NaN values cannot upset
// the selection.
double bessel_i0(double x) {
    double sum = 1.0;
    double term = 1.0;
    for (int k = 1; k <= 31; ++k) {
        const double ratio = x / (2.0 * k);
        term *= ratio * ratio;
        sum += term;
        // A term this small is below half a unit in the last place of the sum, so adding more
        // changes nothing.
        if (term < sum * 1e-17)
            break;
    }
    return sum;
}

std::array<double, 513> make_kaiser_half_window() {
    constexpr double beta = 8.6;
    const double norm = bessel_i0(beta);
    std::array<double, 513> w{};
    for (std::size_t i = 0; i < 512; ++i) {
        const double r = static_cast<double>(i) / 512.0;
        w[i] = bessel_i0(beta * std::sqrt(std::max(0.0, 1.0 - r * r))) / norm;
    }
    // At the edge the argument of I0 is zero and I0(0) is 1.
    w[512] = 1.0 / norm;
    return w;
}

// Flips the lower 63 bits of negatives, so integer order matches numeric order: -0.0 becomes -1,
// +0.0 stays 0.
std::int64_t total_order_key(double value) {
    const auto bits = std::bit_cast<std::int64_t>(value);
    return bits ^ static_cast<std::int64_t>(static_cast<std::uint64_t>(bits >> 63) >> 1);
}

} // namespace

const std::array<double, 513>& kaiser_half_window() {
    static const std::array<double, 513> table = make_kaiser_half_window();
    return table;
}

std::optional<std::pair<float, float>> find_spectral_dip(DipSearch& s) {
    while (s.next_candidate < s.candidates.size()) {
        // The cursor moves before any test, so a rejected candidate is not tried again.
        const SpectrumBin candidate = s.candidates[s.next_candidate++];
        // Needs the maxima in ascending bin order.
        const auto above =
            std::lower_bound(s.maxima.begin(), s.maxima.end(), candidate.bin,
                             [](const SpectrumBin& m, std::size_t bin) { return m.bin < bin; });
        const auto i = static_cast<std::size_t>(above - s.maxima.begin());
        if (i == 0 || i >= s.maxima.size())
            continue;
        const double lower = s.maxima[i - 1].level_db;
        const double upper = s.maxima[i].level_db;
        if (!detail::dip_accepted(lower, upper, candidate.level_db, s.threshold_db))
            continue;
        const std::size_t k = candidate.bin;
        double offset = 0.0;
        if (k >= 1 && k + 1 < s.spectrum_db.size())
            offset =
                detail::dip_offset(s.spectrum_db[k - 1], s.spectrum_db[k], s.spectrum_db[k + 1]);
        // Both values are bounded (a bin frequency and a clamped level).
        const double frequency = (static_cast<double>(k) + offset) * s.bin_width;
        return std::pair{saturating_f32(frequency), saturating_f32(candidate.level_db)};
    }
    return std::nullopt;
}

std::optional<double> median(std::vector<double>& values) {
    if (values.empty())
        return std::nullopt;
    // For an even count this is the upper middle: four values 1 to 4 give 3.
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end(),
                     [](double a, double b) { return total_order_key(a) < total_order_key(b); });
    return *middle;
}

} // namespace dsp
