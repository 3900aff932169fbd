// The Kaiser-sinc kernel of a grid, made once and applied to every spectrum
// resampled there.
#include "fir_grid_kernel.h"

#include "dsp/kaiser_resampling.h"
#include "dsp/numeric.h"
#include "dsp/sample_rate.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace dsp::detail {

namespace {

constexpr double pi = std::numbers::pi;
constexpr double epsilon = std::numeric_limits<double>::epsilon();

} // namespace

FirGridKernel::FirGridKernel(const Grid& grid, std::uint64_t length, std::uint64_t delay)
    : frequencies_(grid.frequencies()), rate_(grid.rate()), length_(length), delay_(delay) {
    const auto& w = kaiser_half_window();
    const double fs = sample_rate_hz(rate_);
    const double scale = static_cast<double>(length) / fs;
    const auto half = static_cast<std::int64_t>(length / 2);
    const double bulk = static_cast<double>(delay);
    points_.reserve(frequencies_->size());
    for (const float fp : *frequencies_) {
        const double f = fp;
        const double x = f * scale;
        const double floor_x = std::floor(x);
        const auto i0 = saturating_cast<std::int64_t>(floor_x);
        const double t = x - floor_x;
        const double sin_pi_t = std::sin(pi * t);
        Point point{};
        point.first_bin = i0 - 7;
        // Most points have all bins of their kernel among the stored ones
        // and read them in place; near 0 Hz and N/2 the indices fold.
        point.folded = !(i0 >= 7 && i0 + 8 <= half);
        // The term at d = 8 drops out (|t - 8| is 8) only for a point on a
        // bin; |t - d| then lies in [0, 8], so the window's index needs no
        // saturation.
        point.count = t == 0.0 ? 15 : 16;
        for (int i = 0; i < point.count; ++i) {
            const int d = i - 7;
            const double u = t - d;
            const double v = std::fabs(u);
            const double sign = d % 2 == 0 ? 1.0 : -1.0;
            const double sinc = v < epsilon ? 1.0 : sign * sin_pi_t / (pi * u);
            const double pos = 64.0 * v;
            const auto j = static_cast<std::size_t>(std::min(static_cast<int>(pos), 511));
            const double window = w[j] + (w[j + 1] - w[j]) * (pos - static_cast<double>(j));
            point.weights[i] = window * sinc;
            point.weight_sum += point.weights[i];
        }
        // e^(-j 2 pi f delay / fs), restoring the half delay the bins lack.
        const double angle = -2.0 * pi * f * bulk / fs;
        point.turn = {std::cos(angle), std::sin(angle)};
        points_.push_back(point);
    }
}

bool FirGridKernel::serves(const Grid& grid, std::uint64_t length, std::uint64_t delay) const {
    return frequencies_ == grid.frequencies() && rate_ == grid.rate() && length_ == length &&
           delay_ == delay;
}

void FirGridKernel::sample(const std::vector<std::complex<double>>& bins,
                           std::vector<std::complex<double>>& samples) const {
    const auto n = static_cast<std::int64_t>(length_);
    const auto half = static_cast<std::int64_t>(length_ / 2);
    // bins[k] for k = i mod N up to N/2, the conjugate of bins[N - k] beyond
    // (the taps are real). Indices stay far from overflow: |i| is bounded by
    // the grid range.
    const auto bin_at = [&](std::int64_t i) {
        std::int64_t k = i % n;
        if (k < 0)
            k += n;
        return k <= half ? bins[static_cast<std::size_t>(k)]
                         : std::conj(bins[static_cast<std::size_t>(n - k)]);
    };
    samples.clear();
    samples.reserve(points_.size());
    for (const Point& point : points_) {
        double sum_re = 0.0;
        double sum_im = 0.0;
        if (!point.folded) {
            const std::complex<double>* run = bins.data() + point.first_bin;
            for (int i = 0; i < point.count; ++i) {
                sum_re += point.weights[i] * run[i].real();
                sum_im += point.weights[i] * run[i].imag();
            }
        } else {
            for (int i = 0; i < point.count; ++i) {
                const std::complex<double> bin = bin_at(point.first_bin + i);
                sum_re += point.weights[i] * bin.real();
                sum_im += point.weights[i] * bin.imag();
            }
        }
        if (std::fabs(point.weight_sum) > epsilon) {
            sum_re /= point.weight_sum;
            sum_im /= point.weight_sum;
        }
        const double c = point.turn.real();
        const double s = point.turn.imag();
        samples.emplace_back(sum_re * c - sum_im * s, sum_re * s + sum_im * c);
    }
}

} // namespace dsp::detail
