// MixedRadixFft: the forward complex DFT of one size made of the factors 2,
// 3 and 5 (both rates' transforms and their splits), in passes of radix 8,
// 4, 2, 3 and 5 that each read and write their buffer in order, with every
// pass's twiddles computed once when the plan is made.
#pragma once

#include <complex>
#include <cstddef>
#include <vector>

namespace dsp::detail {

class MixedRadixFft {
public:
    using Complex = std::complex<double>;

    // Whether `n` (> 0) has no prime factor other than 2, 3 and 5.
    [[nodiscard]] static bool handles(std::size_t n);

    // The plan of `n` points; `n` must be one that handles() accepts. The
    // passes that can run two side-by-side transforms at once in 256-bit
    // vectors do so where the processor has them, unless `wide_passes` is
    // false; either way the bins are the same to the bit.
    explicit MixedRadixFft(std::size_t n, bool wide_passes = true);

    // Whether this build and processor have the 256-bit passes.
    [[nodiscard]] static bool has_wide_passes();

    [[nodiscard]] std::size_t size() const { return size_; }

    // out[k * out_stride] = sum over i < n of in[i] e^(-j 2 pi i k / n), for
    // k < n, unnormalised. `work` holds 2 n values; `in` may be its first n
    // (they are overwritten), otherwise nothing may overlap.
    void transform(const Complex* in, Complex* out, std::size_t out_stride, Complex* work) const;
    // The same of in[i] turns[i] (`turns` holds n values), the products
    // formed as the first pass reads them.
    void transform(const Complex* in, const Complex* turns, Complex* out, std::size_t out_stride,
                   Complex* work) const;

private:
    struct Pass {
        std::size_t radix;
        std::size_t groups;  // m: the length left to split, divided by the radix
        std::size_t stride;  // s: how many transforms of that length run side by side
        std::size_t twiddle; // the first of this pass's twiddles in twiddles_
    };

    std::size_t size_;
    bool wide_; // the passes run two side-by-side transforms at once where they can
    std::vector<Pass> passes_;
    // For each pass, W^(j p) of its length for p < groups and 1 <= j < radix,
    // j fastest, each as the two values (re, re) and (-im, im) that its
    // product takes.
    std::vector<Complex> twiddles_;
};

} // namespace dsp::detail
