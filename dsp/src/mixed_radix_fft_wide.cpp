// The wide passes: each vector holds the same value of two side-by-side
// transforms, so every step is the one-value step done twice at once.
#include "mixed_radix_passes.h"
#include "mixed_radix_wide_pass.h"

#include <immintrin.h>

namespace dsp::detail {

namespace {

using Complex = std::complex<double>;

struct W {
    static constexpr std::size_t lanes = 2;
    static W load(const Complex* p) {
        return {_mm256_loadu_pd(reinterpret_cast<const double*>(p))};
    }
    __m256d v;
};
// The two values `stride` apart (next to each other for a stride of 1).
inline void store(Complex* p, std::size_t stride, W a) {
    if (stride == 1) {
        _mm256_storeu_pd(reinterpret_cast<double*>(p), a.v);
        return;
    }
    _mm_storeu_pd(reinterpret_cast<double*>(p), _mm256_castpd256_pd128(a.v));
    _mm_storeu_pd(reinterpret_cast<double*>(p + stride), _mm256_extractf128_pd(a.v, 1));
}
inline W operator+(W a, W b) {
    return {_mm256_add_pd(a.v, b.v)};
}
inline W operator-(W a, W b) {
    return {_mm256_sub_pd(a.v, b.v)};
}
inline W operator*(double c, W a) {
    return {_mm256_mul_pd(_mm256_set1_pd(c), a.v)};
}
// a times -j: (im, -re) in each half.
inline W times_minus_j(W a) {
    return {_mm256_xor_pd(_mm256_permute_pd(a.v, 0b0101), _mm256_set_pd(-0.0, 0.0, -0.0, 0.0))};
}
// a times w: (re wr - im wi, re wi + im wr) in each half.
inline W times(W a, W w) {
    const __m256d re = _mm256_unpacklo_pd(a.v, a.v);
    const __m256d im = _mm256_unpackhi_pd(a.v, a.v);
    const __m256d swapped = _mm256_permute_pd(w.v, 0b0101); // (wi, wr)
    const __m256d cross =
        _mm256_xor_pd(_mm256_mul_pd(im, swapped), _mm256_set_pd(0.0, -0.0, 0.0, -0.0));
    return {_mm256_add_pd(_mm256_mul_pd(re, w.v), cross)};
}
// a times the one twiddle of both transforms, given as ((wr, wr), (-wi, wi)).
inline W times_twiddle(W a, const Complex* t) {
    const __m256d swapped = _mm256_permute_pd(a.v, 0b0101); // (im, re)
    const __m256d t0 = _mm256_broadcast_pd(reinterpret_cast<const __m128d*>(t));
    const __m256d t1 = _mm256_broadcast_pd(reinterpret_cast<const __m128d*>(t + 1));
    return {_mm256_add_pd(_mm256_mul_pd(a.v, t0), _mm256_mul_pd(swapped, t1))};
}

// The two twiddles of neighbouring groups p and p + 1, each laid out as
// ((wr, wr), (-wi, wi)), `apart` values apart in the table.
struct TwoTwiddles {
    __m256d re;
    __m256d im;
};
inline TwoTwiddles two_twiddles(const Complex* t, std::size_t apart) {
    const auto* d = reinterpret_cast<const double*>(t);
    const auto* e = reinterpret_cast<const double*>(t + apart);
    return {_mm256_set_m128d(_mm_loadu_pd(e), _mm_loadu_pd(d)),
            _mm256_set_m128d(_mm_loadu_pd(e + 2), _mm_loadu_pd(d + 2))};
}
inline W times_twiddles(W a, TwoTwiddles t) {
    const __m256d swapped = _mm256_permute_pd(a.v, 0b0101); // (im, re)
    return {_mm256_add_pd(_mm256_mul_pd(a.v, t.re), _mm256_mul_pd(swapped, t.im))};
}

// A pass with one transform of its length (s = 1), two neighbouring groups
// p and p + 1 at once: their inputs lie side by side, their outputs R
// values apart.
template <std::size_t R, bool Turned>
void run_pass_across(std::size_t m, const Complex* twiddles, const Complex* x, const Complex* turns,
                     Complex* y, std::size_t ostride) {
    constexpr std::size_t apart = 2 * (R - 1);
    for (std::size_t p = 0; p < m; p += 2) {
        const Complex* w = twiddles + apart * p;
        W a[R];
        for (std::size_t k = 0; k < R; ++k) {
            const std::size_t at = p + k * m;
            a[k] = Turned ? times(W::load(x + at), W::load(turns + at)) : W::load(x + at);
        }
        W b[R];
        passes::Butterfly<R, W>::run(a, b);
        Complex* out = y + R * p * ostride;
        const std::size_t next = R * ostride;
        store(out, next, b[0]);
        for (std::size_t j = 1; j < R; ++j)
            store(out + j * ostride, next,
                  times_twiddles(b[j], two_twiddles(w + 2 * (j - 1), apart)));
    }
}

template <bool Turned>
void run_across(std::size_t radix, std::size_t m, const Complex* twiddles, const Complex* x,
                const Complex* turns, Complex* y, std::size_t ostride) {
    switch (radix) {
    case 2:
        return run_pass_across<2, Turned>(m, twiddles, x, turns, y, ostride);
    case 3:
        return run_pass_across<3, Turned>(m, twiddles, x, turns, y, ostride);
    case 4:
        return run_pass_across<4, Turned>(m, twiddles, x, turns, y, ostride);
    case 5:
        return run_pass_across<5, Turned>(m, twiddles, x, turns, y, ostride);
    default:
        return run_pass_across<8, Turned>(m, twiddles, x, turns, y, ostride);
    }
}

} // namespace

void run_wide_pass_across(std::size_t radix, std::size_t m, const Complex* twiddles,
                          const Complex* x, const Complex* turns, Complex* y, std::size_t ostride) {
    if (turns != nullptr)
        run_across<true>(radix, m, twiddles, x, turns, y, ostride);
    else
        run_across<false>(radix, m, twiddles, x, turns, y, ostride);
}

void run_wide_pass(std::size_t radix, std::size_t m, std::size_t s, const Complex* twiddles,
                   const Complex* x, const Complex* turns, Complex* y, std::size_t ostride) {
    passes::run_pass<W>(radix, m, s, twiddles, x, turns, y, ostride);
}

} // namespace dsp::detail
