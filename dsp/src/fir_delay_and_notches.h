// The work a FIR spectrum build does on the bins after the transform: the
// powers, the removal of the half delay, the delay estimate and the notches.
// Each step reuses buffers its caller keeps, so a build allocates nothing.
#pragma once

#include "dsp/fir_response.h"

#include <complex>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

namespace dsp::detail {

using Complex = std::complex<double>;

// One pass over the bins, block by block so that each block is read from
// memory once: writes every bin's power into `power`, the unrotated product
// X[k+1] conj(X[k]) of every 8th pair (k = 0, 8, 16, ... while k + 1 is a bin)
// into `pair_products` and the pair's two powers into `pair_powers`, then
// multiplies bin k by e^(+j 2 pi k delay / N), with the in-block steps of
// `steps` (made anew when the delay or N differ). Returns the largest power, NaN
// passed over.
double analyse_and_rotate(std::span<Complex> bins, std::uint64_t delay, std::uint64_t n,
                          std::vector<double>& power, std::vector<Complex>& pair_products,
                          std::vector<std::pair<double, double>>& pair_powers,
                          RotationSteps& steps);

// The bulk delay (samples) the phase shows: the median phase step of the
// pairs (as analyse_and_rotate gives them) whose powers are not negligible against `peak` (above
// 1e-18 of it), checked against the median of the strong pairs (at least 1e-6 of it); where the two
// disagree, the first tap above 1e-6 of the largest bounds it. 0 when no pair counts. `weak`,
// `strong` and `keys` are scratch.
double estimate_delay(std::span<const std::pair<double, double>> pair_powers,
                      std::span<const Complex> pair_products, double peak,
                      std::span<const double> taps, double n, std::vector<Complex>& weak,
                      std::vector<Complex>& strong, std::vector<double>& keys);

// The notches, (Hz, dB), deepest first (equal depths in bin order): local
// minima at or below -24 dB between two maxima (DC and the top bin count)
// that are both at least 12 dB above them, the larger above -60 dB, the
// frequency refined by a parabola through the dB levels.
// `peaks` and `candidates` are scratch.
std::vector<std::pair<float, float>> find_notches(std::span<const double> power, double bin_width,
                                                  std::vector<std::size_t>& peaks,
                                                  std::vector<std::size_t>& candidates);

} // namespace dsp::detail
