// A self-sorting mixed-radix transform: each pass splits the length left by
// its radix and writes its outputs where the next pass reads them in order,
// so no pass reorders the data and the last one lands in natural order.
#include "mixed_radix_fft.h"

#include "base/panic.h"
#include "mixed_radix_passes.h"
#include "mixed_radix_wide_pass.h"

#include <cmath>
#include <numbers>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace dsp::detail {

namespace {

using Complex = MixedRadixFft::Complex;

// One complex value in a register where the target has them (a complex
// double is two doubles, real first, in every layout the standard allows).
#if defined(__SSE2__)
struct V {
    static constexpr std::size_t lanes = 1;
    static V load(const Complex* p) { return {_mm_loadu_pd(reinterpret_cast<const double*>(p))}; }
    __m128d v;
};
inline void store(Complex* p, std::size_t, V a) {
    _mm_storeu_pd(reinterpret_cast<double*>(p), a.v);
}
inline V operator+(V a, V b) {
    return {_mm_add_pd(a.v, b.v)};
}
inline V operator-(V a, V b) {
    return {_mm_sub_pd(a.v, b.v)};
}
inline V operator*(double c, V a) {
    return {_mm_mul_pd(_mm_set1_pd(c), a.v)};
}
// a times -j: (im, -re).
inline V times_minus_j(V a) {
    return {_mm_xor_pd(_mm_shuffle_pd(a.v, a.v, 1), _mm_set_pd(-0.0, 0.0))};
}
// a times w, w a twiddle: (re wr - im wi, re wi + im wr).
inline V times(V a, V w) {
    const __m128d re = _mm_unpacklo_pd(a.v, a.v);
    const __m128d im = _mm_unpackhi_pd(a.v, a.v);
    const __m128d swapped = _mm_shuffle_pd(w.v, w.v, 1); // (wi, wr)
    const __m128d cross = _mm_xor_pd(_mm_mul_pd(im, swapped), _mm_set_pd(0.0, -0.0));
    return {_mm_add_pd(_mm_mul_pd(re, w.v), cross)};
}
// a times the twiddle w given as t = ((wr, wr), (-wi, wi)): the same sums
// as times(a, w), in fewer steps.
inline V times_twiddle(V a, const Complex* t) {
    const __m128d swapped = _mm_shuffle_pd(a.v, a.v, 1); // (im, re)
    return {_mm_add_pd(_mm_mul_pd(a.v, _mm_loadu_pd(reinterpret_cast<const double*>(t))),
                       _mm_mul_pd(swapped, _mm_loadu_pd(reinterpret_cast<const double*>(t + 1))))};
}
#else
struct V {
    static constexpr std::size_t lanes = 1;
    static V load(const Complex* p) { return {p->real(), p->imag()}; }
    double re;
    double im;
};
inline void store(Complex* p, std::size_t, V a) {
    *p = {a.re, a.im};
}
inline V operator+(V a, V b) {
    return {a.re + b.re, a.im + b.im};
}
inline V operator-(V a, V b) {
    return {a.re - b.re, a.im - b.im};
}
inline V operator*(double c, V a) {
    return {c * a.re, c * a.im};
}
inline V times_minus_j(V a) {
    return {a.im, -a.re};
}
inline V times(V a, V w) {
    return {a.re * w.re - a.im * w.im, a.re * w.im + a.im * w.re};
}
inline V times_twiddle(V a, const Complex* t) {
    return times(a, {t[0].real(), t[1].imag()});
}
#endif

} // namespace

#if !defined(MEROVANE_WIDE_FFT_PASSES)
bool wide_passes_available() {
    return false;
}
void run_wide_pass(std::size_t, std::size_t, std::size_t, const Complex*, const Complex*,
                   const Complex*, Complex*, std::size_t) {
    base::panic("this build has no wide transform passes");
}
void run_wide_pass_across(std::size_t, std::size_t, const Complex*, const Complex*, const Complex*,
                          Complex*, std::size_t) {
    base::panic("this build has no wide transform passes");
}
#else
bool wide_passes_available() {
    return __builtin_cpu_supports("avx") != 0;
}
#endif

bool MixedRadixFft::handles(std::size_t n) {
    if (n == 0)
        return false;
    for (const std::size_t f : {2U, 3U, 5U})
        while (n % f == 0)
            n /= f;
    return n == 1;
}

bool MixedRadixFft::has_wide_passes() {
    return wide_passes_available();
}

MixedRadixFft::MixedRadixFft(std::size_t n, bool wide_passes)
    : size_(n), wide_(wide_passes && wide_passes_available()) {
    if (!handles(n))
        base::panic("a mixed-radix transform needs a size made of the factors 2, 3 and 5");
    // Eights while they last (fewer passes over the data), then a four or a
    // two, then threes and fives.
    std::vector<std::size_t> radices;
    std::size_t rest = n;
    for (const std::size_t f : {8U, 4U})
        while (rest % f == 0) {
            radices.push_back(f);
            rest /= f;
        }
    for (const std::size_t f : {2U, 3U, 5U})
        while (rest % f == 0) {
            radices.push_back(f);
            rest /= f;
        }

    std::size_t length = n; // the length the pass splits
    std::size_t stride = 1;
    for (const std::size_t radix : radices) {
        const std::size_t m = length / radix;
        passes_.push_back({radix, m, stride, twiddles_.size()});
        // Each turn from its own reduced angle, in extended precision.
        const long double turn = -2.0L * std::numbers::pi_v<long double> / length;
        for (std::size_t p = 0; p < m; ++p)
            for (std::size_t j = 1; j < radix; ++j) {
                const auto k = static_cast<long double>((j * p) % length);
                const auto wr = static_cast<double>(std::cos(turn * k));
                const auto wi = static_cast<double>(std::sin(turn * k));
                twiddles_.emplace_back(wr, wr);
                twiddles_.emplace_back(-wi, wi);
            }
        length = m;
        stride *= radix;
    }
}

void MixedRadixFft::transform(const Complex* in, Complex* out, std::size_t out_stride,
                              Complex* work) const {
    transform(in, nullptr, out, out_stride, work);
}

void MixedRadixFft::transform(const Complex* in, const Complex* turns, Complex* out,
                              std::size_t out_stride, Complex* work) const {
    if (passes_.empty()) {
        out[0] = turns != nullptr ? in[0] * turns[0] : in[0];
        return;
    }
    const Complex* from = in;
    for (std::size_t i = 0; i < passes_.size(); ++i) {
        const Pass& pass = passes_[i];
        const bool last = i + 1 == passes_.size();
        Complex* to = last ? out : (i % 2 == 0 ? work + size_ : work);
        const std::size_t stride = last ? out_stride : 1;
        const Complex* twiddles = twiddles_.data() + pass.twiddle;
        const Complex* pass_turns = i == 0 ? turns : nullptr;
        // Two side-by-side transforms at once where the target can and the
        // pass has them in pairs; the sums are the same either way.
        if (wide_ && pass.stride % 2 == 0)
            run_wide_pass(pass.radix, pass.groups, pass.stride, twiddles, from, pass_turns, to,
                          stride);
        else if (wide_ && pass.stride == 1 && pass.groups % 2 == 0)
            run_wide_pass_across(pass.radix, pass.groups, twiddles, from, pass_turns, to, stride);
        else
            passes::run_pass<V>(pass.radix, pass.groups, pass.stride, twiddles, from, pass_turns,
                                to, stride);
        from = to;
    }
}

} // namespace dsp::detail
