// A self-sorting mixed-radix transform: each pass splits the length left by
// its radix and writes its outputs where the next pass reads them in order,
// so no pass reorders the data and the last one lands in natural order.
#include "mixed_radix_fft.h"

#include "base/panic.h"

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
    __m128d v;
};
inline V load(const Complex* p) {
    return {_mm_loadu_pd(reinterpret_cast<const double*>(p))};
}
inline void store(Complex* p, V a) {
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
    double re;
    double im;
};
inline V load(const Complex* p) {
    return {p->real(), p->imag()};
}
inline void store(Complex* p, V a) {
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

// The butterflies: y[j] = sum over k of a[k] e^(-j 2 pi j k / R).
template <std::size_t R>
void butterfly(const V* a, V* y);

template <>
[[gnu::always_inline]] inline void butterfly<2>(const V* a, V* y) {
    y[0] = a[0] + a[1];
    y[1] = a[0] - a[1];
}

template <>
[[gnu::always_inline]] inline void butterfly<3>(const V* a, V* y) {
    constexpr double s = 0.86602540378443864676; // sin(2 pi / 3)
    const V sum = a[1] + a[2];
    const V turned = times_minus_j(s * (a[1] - a[2]));
    const V middle = a[0] - 0.5 * sum;
    y[0] = a[0] + sum;
    y[1] = middle + turned;
    y[2] = middle - turned;
}

template <>
[[gnu::always_inline]] inline void butterfly<4>(const V* a, V* y) {
    const V even_sum = a[0] + a[2];
    const V even_difference = a[0] - a[2];
    const V odd_sum = a[1] + a[3];
    const V odd_difference = times_minus_j(a[1] - a[3]);
    y[0] = even_sum + odd_sum;
    y[1] = even_difference + odd_difference;
    y[2] = even_sum - odd_sum;
    y[3] = even_difference - odd_difference;
}

template <>
[[gnu::always_inline]] inline void butterfly<5>(const V* a, V* y) {
    constexpr double c1 = 0.30901699437494742410;  // cos(2 pi / 5)
    constexpr double c2 = -0.80901699437494742410; // cos(4 pi / 5)
    constexpr double s1 = 0.95105651629515357212;  // sin(2 pi / 5)
    constexpr double s2 = 0.58778525229247312917;  // sin(4 pi / 5)
    const V sum14 = a[1] + a[4];
    const V difference14 = a[1] - a[4];
    const V sum23 = a[2] + a[3];
    const V difference23 = a[2] - a[3];
    const V near = a[0] + c1 * sum14 + c2 * sum23;
    const V far = a[0] + c2 * sum14 + c1 * sum23;
    const V near_turn = times_minus_j(s1 * difference14 + s2 * difference23);
    const V far_turn = times_minus_j(s2 * difference14 - s1 * difference23);
    y[0] = a[0] + sum14 + sum23;
    y[1] = near + near_turn;
    y[4] = near - near_turn;
    y[2] = far + far_turn;
    y[3] = far - far_turn;
}

template <>
[[gnu::always_inline]] inline void butterfly<8>(const V* a, V* y) {
    constexpr double h = 0.70710678118654752440; // sqrt(2) / 2
    const V even_in[4] = {a[0], a[2], a[4], a[6]};
    const V odd_in[4] = {a[1], a[3], a[5], a[7]};
    V even[4];
    V odd[4];
    butterfly<4>(even_in, even);
    butterfly<4>(odd_in, odd);
    // The odd half turned by e^(-j 2 pi k / 8).
    const V turned1 = h * (odd[1] + times_minus_j(odd[1]));
    const V turned2 = times_minus_j(odd[2]);
    const V turned3 = h * (times_minus_j(odd[3]) - odd[3]);
    y[0] = even[0] + odd[0];
    y[4] = even[0] - odd[0];
    y[1] = even[1] + turned1;
    y[5] = even[1] - turned1;
    y[2] = even[2] + turned2;
    y[6] = even[2] - turned2;
    y[3] = even[3] + turned3;
    y[7] = even[3] - turned3;
}

template <std::size_t R, bool Turned>
void run_pass_of(std::size_t m, std::size_t s, const Complex* twiddles, const Complex* x,
                 const Complex* turns, Complex* y, std::size_t ostride) {
    const std::size_t span = s * m;
    for (std::size_t p = 0; p < m; ++p) {
        const Complex* w = twiddles + 2 * (R - 1) * p;
        Complex* to = y + s * R * p * ostride;
        for (std::size_t q = 0; q < s; ++q) {
            V a[R];
            for (std::size_t k = 0; k < R; ++k) {
                const std::size_t at = s * p + q + k * span;
                a[k] = Turned ? times(load(x + at), load(turns + at)) : load(x + at);
            }
            V b[R];
            butterfly<R>(a, b);
            Complex* out = to + q * ostride;
            store(out, b[0]);
            for (std::size_t j = 1; j < R; ++j)
                store(out + j * s * ostride, times_twiddle(b[j], w + 2 * (j - 1)));
        }
    }
}

// One pass of radix R over a length m R, s of them side by side:
// y[q + s (R p + j)] = W^(j p) sum over k of x[q + s (p + k m)] W_R^(j k),
// with W that of the length m R; outputs go `ostride` values apart. With
// `turns`, x[i] is read as x[i] turns[i].
template <std::size_t R>
void run_pass(std::size_t m, std::size_t s, const Complex* twiddles, const Complex* x,
              const Complex* turns, Complex* y, std::size_t ostride) {
    if (turns != nullptr) {
        run_pass_of<R, true>(m, s, twiddles, x, turns, y, ostride);
        return;
    }
    run_pass_of<R, false>(m, s, twiddles, x, turns, y, ostride);
}

} // namespace

bool MixedRadixFft::handles(std::size_t n) {
    if (n == 0)
        return false;
    for (const std::size_t f : {2U, 3U, 5U})
        while (n % f == 0)
            n /= f;
    return n == 1;
}

MixedRadixFft::MixedRadixFft(std::size_t n) : size_(n) {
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
        switch (pass.radix) {
        case 2:
            run_pass<2>(pass.groups, pass.stride, twiddles, from, pass_turns, to, stride);
            break;
        case 3:
            run_pass<3>(pass.groups, pass.stride, twiddles, from, pass_turns, to, stride);
            break;
        case 4:
            run_pass<4>(pass.groups, pass.stride, twiddles, from, pass_turns, to, stride);
            break;
        case 5:
            run_pass<5>(pass.groups, pass.stride, twiddles, from, pass_turns, to, stride);
            break;
        default:
            run_pass<8>(pass.groups, pass.stride, twiddles, from, pass_turns, to, stride);
            break;
        }
        from = to;
    }
}

} // namespace dsp::detail
