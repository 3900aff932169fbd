// The butterflies and the pass loop of the mixed-radix transform, written
// once over a vector type that holds one complex value or two side by side.
// Each file that includes this gives its own vector type (in an unnamed
// namespace, so the instantiations stay its own) with these operations:
// V::lanes, V::load(p), store(p, stride, v), +, -, double * v,
// times_minus_j(v), times(v, w) and times_twiddle(v, t) of a twiddle laid
// out as ((wr, wr), (-wi, wi)).
#pragma once

#include <complex>
#include <cstddef>

namespace dsp::detail::passes {

using Complex = std::complex<double>;

// y[j] = sum over k of a[k] e^(-j 2 pi j k / R).
template <std::size_t R, class V>
struct Butterfly;

template <class V>
struct Butterfly<2, V> {
    [[gnu::always_inline]] static void run(const V* a, V* y) {
        y[0] = a[0] + a[1];
        y[1] = a[0] - a[1];
    }
};

template <class V>
struct Butterfly<3, V> {
    [[gnu::always_inline]] static void run(const V* a, V* y) {
        constexpr double s = 0.86602540378443864676; // sin(2 pi / 3)
        const V sum = a[1] + a[2];
        const V turned = times_minus_j(s * (a[1] - a[2]));
        const V middle = a[0] - 0.5 * sum;
        y[0] = a[0] + sum;
        y[1] = middle + turned;
        y[2] = middle - turned;
    }
};

template <class V>
struct Butterfly<4, V> {
    [[gnu::always_inline]] static void run(const V* a, V* y) {
        const V even_sum = a[0] + a[2];
        const V even_difference = a[0] - a[2];
        const V odd_sum = a[1] + a[3];
        const V odd_difference = times_minus_j(a[1] - a[3]);
        y[0] = even_sum + odd_sum;
        y[1] = even_difference + odd_difference;
        y[2] = even_sum - odd_sum;
        y[3] = even_difference - odd_difference;
    }
};

template <class V>
struct Butterfly<5, V> {
    [[gnu::always_inline]] static void run(const V* a, V* y) {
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
};

template <class V>
struct Butterfly<8, V> {
    [[gnu::always_inline]] static void run(const V* a, V* y) {
        constexpr double h = 0.70710678118654752440; // sqrt(2) / 2
        const V even_in[4] = {a[0], a[2], a[4], a[6]};
        const V odd_in[4] = {a[1], a[3], a[5], a[7]};
        V even[4];
        V odd[4];
        Butterfly<4, V>::run(even_in, even);
        Butterfly<4, V>::run(odd_in, odd);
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
};

// One pass of radix R over a length m R, s of them side by side:
// y[q + s (R p + j)] = W^(j p) sum over k of x[q + s (p + k m)] W_R^(j k),
// with W that of the length m R; outputs go `ostride` values apart. With
// `Turned`, x[i] is read as x[i] turns[i]. V::lanes side-by-side transforms
// are done at once, so s must be a multiple of it.
template <std::size_t R, bool Turned, class V>
void run_pass_of(std::size_t m, std::size_t s, const Complex* twiddles, const Complex* x,
                 const Complex* turns, Complex* y, std::size_t ostride) {
    const std::size_t span = s * m;
    for (std::size_t p = 0; p < m; ++p) {
        const Complex* w = twiddles + 2 * (R - 1) * p;
        Complex* to = y + s * R * p * ostride;
        for (std::size_t q = 0; q < s; q += V::lanes) {
            V a[R];
            for (std::size_t k = 0; k < R; ++k) {
                const std::size_t at = s * p + q + k * span;
                a[k] = Turned ? times(V::load(x + at), V::load(turns + at)) : V::load(x + at);
            }
            V b[R];
            Butterfly<R, V>::run(a, b);
            Complex* out = to + q * ostride;
            store(out, ostride, b[0]);
            for (std::size_t j = 1; j < R; ++j)
                store(out + j * s * ostride, ostride, times_twiddle(b[j], w + 2 * (j - 1)));
        }
    }
}

// The pass of `radix` (2, 3, 4, 5 or 8) as above.
template <class V>
void run_pass(std::size_t radix, std::size_t m, std::size_t s, const Complex* twiddles,
              const Complex* x, const Complex* turns, Complex* y, std::size_t ostride) {
    const auto run = [&]<std::size_t R>() {
        if (turns != nullptr)
            run_pass_of<R, true, V>(m, s, twiddles, x, turns, y, ostride);
        else
            run_pass_of<R, false, V>(m, s, twiddles, x, turns, y, ostride);
    };
    switch (radix) {
    case 2:
        return run.template operator()<2>();
    case 3:
        return run.template operator()<3>();
    case 4:
        return run.template operator()<4>();
    case 5:
        return run.template operator()<5>();
    default:
        return run.template operator()<8>();
    }
}

} // namespace dsp::detail::passes
