// The mixed-radix transform's passes on 256-bit vectors, two side-by-side
// transforms at once, for the processors that have them; built in a file of
// its own with those instructions enabled and called only where they run.
#pragma once

#include <complex>
#include <cstddef>

namespace dsp::detail {

// Whether this build has the wide passes and this processor runs them.
[[nodiscard]] bool wide_passes_available();

// A pass as passes::run_pass gives it, with the same sums in the same order
// (the same bits); `s` must be even.
void run_wide_pass(std::size_t radix, std::size_t m, std::size_t s,
                   const std::complex<double>* twiddles, const std::complex<double>* x,
                   const std::complex<double>* turns, std::complex<double>* y, std::size_t ostride);

// A pass with one transform of its length (s = 1) and an even number of
// groups `m`, two groups at once; the same bits as passes::run_pass.
void run_wide_pass_across(std::size_t radix, std::size_t m, const std::complex<double>* twiddles,
                          const std::complex<double>* x, const std::complex<double>* turns,
                          std::complex<double>* y, std::size_t ostride);

} // namespace dsp::detail
