// The resampling kernel of a FIR spectrum on one grid: for every grid point
// the bins it reads, their Kaiser-sinc weights and the turn that restores the
// bulk delay. It depends on the grid, the transform's length and the delay
// alone, so a new tap list of the same length on the same grid reuses it and
// its resampling is only the weighted sums.
#pragma once

#include "dsp/grid.h"
#include "dsp/sample_rate.h"

#include <complex>
#include <cstdint>
#include <memory>
#include <vector>

namespace dsp::detail {

class FirGridKernel {
public:
    // The kernel of `grid` for a transform of `length` bins per rate and a
    // bulk delay of `delay` samples.
    FirGridKernel(const Grid& grid, std::uint64_t length, std::uint64_t delay);

    // Whether this is the kernel of that grid (its frequency array, by
    // identity), length and delay.
    [[nodiscard]] bool serves(const Grid& grid, std::uint64_t length, std::uint64_t delay) const;

    // The samples of the spectrum whose bins 0..N/2 are `bins`, one per grid
    // point, in grid order.
    void sample(const std::vector<std::complex<double>>& bins,
                std::vector<std::complex<double>>& samples) const;

private:
    struct Point {
        // The bin at d = -7 (the kernel spans d = -7 to 8 around the bin
        // below the point); with `folded`, indices wrap modulo N and mirror
        // beyond N/2.
        std::int64_t first_bin;
        bool folded;
        int count; // 15 for a point on a bin (the term at d = 8 drops out), else 16
        double weights[16];
        double weight_sum;
        std::complex<double> turn; // e^(-j 2 pi f delay / fs)
    };

    std::shared_ptr<const std::vector<float>> frequencies_;
    SampleRate rate_;
    std::uint64_t length_;
    std::uint64_t delay_;
    std::vector<Point> points_;
};

} // namespace dsp::detail
