// Zpk: a filter in factored form, H = gain * prod(x - z_i) / prod(x - p_i).
#pragma once

#include <complex>
#include <vector>

namespace dsp {

using Complex = std::complex<double>;

// Owns its root lists; the analog prototypes return one by value and the
// crossover designer consumes it.
struct Zpk {
    std::vector<Complex> zeros;
    std::vector<Complex> poles;
    double gain = 1.0;

    friend bool operator==(const Zpk&, const Zpk&) = default;
};

} // namespace dsp
