// FFT plans over KissFFT's double-precision template, and our own
// mixed-radix transform for the split transforms of a padded filter.
#include "dsp/fft_plans.h"

#include "base/panic.h"
#include "mixed_radix_fft.h"

#include <algorithm>
#include <cmath>
#include <kissfft/kissfft.hh>
#include <map>
#include <mutex>
#include <numbers>
#include <vector>

namespace dsp {

using Plan = kissfft<double>;
using Complex = std::complex<double>;

namespace {

// e^(-j 2 pi k / N) for k < N/2, each from its own sin and cos.
std::vector<Complex> real_twiddles(std::size_t n) {
    std::vector<Complex> t(n / 2);
    const double turn = -2.0 * std::numbers::pi / static_cast<double>(n);
    for (std::size_t k = 0; k < t.size(); ++k)
        t[k] = {std::cos(turn * static_cast<double>(k)), std::sin(turn * static_cast<double>(k))};
    return t;
}

// W_M^(i r) (M = N / 2) for r < p and i < M / p, row r after row, so that
// each split transform reads its turns in order. W_M^j = W_N^(2j).
std::vector<Complex> split_turns(const std::vector<Complex>& t, std::size_t p) {
    const std::size_t m = t.size();
    const std::size_t l = m / p;
    std::vector<Complex> turns(m);
    for (std::size_t r = 0; r < p; ++r) {
        std::size_t j = 0; // i r mod M
        for (std::size_t i = 0; i < l; ++i) {
            const std::size_t k = 2 * j;
            turns[r * l + i] = k < m ? t[k] : -t[k - m];
            j += r;
            if (j >= m)
                j -= m;
        }
    }
    return turns;
}

// The largest small factor p of m for which m / p complex values still hold
// the first `used` ones: the transform then splits into p transforms of m / p.
std::size_t split_factor(std::size_t m, std::size_t used) {
    for (std::size_t p = 16; p >= 2; --p)
        if (m % p == 0 && m / p >= used)
            return p;
    return 1;
}

// How many leading values hold every non-zero one (NaN counts as non-zero).
std::size_t nonzero_length(std::span<const double> in) {
    std::size_t end = in.size();
    // Eight at a time over the padding, which is most of a padded filter.
    while (end >= 8) {
        const double* block = in.data() + end - 8;
        bool any = false;
        for (std::size_t i = 0; i < 8; ++i)
            any |= block[i] != 0.0;
        if (any)
            break;
        end -= 8;
    }
    while (end > 0 && in[end - 1] == 0.0)
        --end;
    return end;
}

} // namespace

struct FftPlans::State {
    mutable std::mutex mutex;
    std::map<std::size_t, std::shared_ptr<const Plan>> complex_plans;
    // The split transforms' own plans, for the lengths made of 2, 3 and 5.
    std::map<std::size_t, std::shared_ptr<const detail::MixedRadixFft>> split_plans;
    // Keyed by the real length N; each holds the complex plan of N/2 points.
    std::map<std::size_t, std::shared_ptr<const Plan>> real_plans;
    // Keyed by the real length N: its twiddles (real_twiddles).
    std::map<std::size_t, std::shared_ptr<const std::vector<Complex>>> twiddles;
    // Keyed by (N, p): the turns of the split transforms (split_turns).
    std::map<std::pair<std::size_t, std::size_t>, std::shared_ptr<const std::vector<Complex>>>
        turns;

    std::shared_ptr<const Plan> plan(std::map<std::size_t, std::shared_ptr<const Plan>>& plans,
                                     std::size_t size, std::size_t points) {
        std::lock_guard lock(mutex);
        auto& slot = plans[size];
        if (!slot)
            slot = std::make_shared<const Plan>(points, false);
        return slot;
    }

    // None when the length has another prime factor (KissFFT's plan serves).
    std::shared_ptr<const detail::MixedRadixFft> split_plan(std::size_t length) {
        if (!detail::MixedRadixFft::handles(length))
            return nullptr;
        std::lock_guard lock(mutex);
        auto& slot = split_plans[length];
        if (!slot)
            slot = std::make_shared<const detail::MixedRadixFft>(length);
        return slot;
    }

    std::shared_ptr<const std::vector<Complex>> twiddles_of(std::size_t n) {
        std::lock_guard lock(mutex);
        auto& slot = twiddles[n];
        if (!slot)
            slot = std::make_shared<const std::vector<Complex>>(real_twiddles(n));
        return slot;
    }

    std::shared_ptr<const std::vector<Complex>> turns_of(std::size_t n, std::size_t p) {
        const auto table = twiddles_of(n);
        std::lock_guard lock(mutex);
        auto& slot = turns[{n, p}];
        if (!slot)
            slot = std::make_shared<const std::vector<Complex>>(split_turns(*table, p));
        return slot;
    }
};

FftPlans::FftPlans() : state_(std::make_unique<State>()) {}
FftPlans::~FftPlans() = default;

void FftPlans::prepare(std::size_t size) {
    if (size == 0 || size % 2 != 0)
        base::panic("a real FFT needs an even, non-zero size");
    (void)state_->plan(state_->real_plans, size, size / 2);
    (void)state_->twiddles_of(size);
}

std::size_t FftPlans::plan_count() const {
    std::lock_guard lock(state_->mutex);
    return state_->complex_plans.size() + state_->real_plans.size() + state_->split_plans.size();
}

void FftPlans::forward(std::span<const std::complex<double>> in,
                       std::span<std::complex<double>> out) {
    if (in.size() != out.size() || in.empty())
        base::panic("an FFT needs input and output of one non-zero size");
    // The transform runs outside the lock; a plan is immutable once made.
    const auto plan = state_->plan(state_->complex_plans, in.size(), in.size());
    plan->transform(in.data(), out.data());
}

void FftPlans::forward_real(std::span<const double> in, std::span<std::complex<double>> out) {
    std::vector<Complex> scratch;
    forward_real(in, out, scratch);
}

void FftPlans::forward_real(std::span<const double> in, std::span<std::complex<double>> out,
                            std::vector<std::complex<double>>& scratch) {
    const std::size_t n = in.size();
    if (n == 0 || n % 2 != 0 || out.size() != n / 2 + 1)
        base::panic("a real FFT needs an even, non-zero size and N/2 + 1 output bins");
    const std::size_t head = nonzero_length(in);
    if (split_factor(n / 2, (head + 1) / 2) == 1) {
        whole_real(in.data(), n, out);
        return;
    }
    forward_real_padded(in.first(head), n, out, scratch);
}

void FftPlans::whole_real(const double* in, std::size_t n, std::span<std::complex<double>> out) {
    const std::size_t m = n / 2;
    const auto plan = state_->plan(state_->real_plans, n, m);
    // KissFFT packs the real bins 0 and N/2 into the first value.
    plan->transform_real(in, out.data());
    const std::complex<double> packed = out[0];
    out[0] = {packed.real(), 0.0};
    out[m] = {packed.imag(), 0.0};
}

void FftPlans::forward_real_padded(std::span<const double> in, std::size_t n,
                                   std::span<std::complex<double>> out,
                                   std::vector<std::complex<double>>& scratch) {
    if (n == 0 || n % 2 != 0 || out.size() != n / 2 + 1 || in.size() > n)
        base::panic("a real FFT needs an even, non-zero size, N/2 + 1 output bins and at most N "
                    "input values");
    const std::size_t m = n / 2;
    // The values are taken in pairs z[i] = in[2i] + j in[2i + 1]; only the
    // pairs that hold given values take part.
    const std::size_t used = (in.size() + 1) / 2;
    const std::size_t p = split_factor(m, used);
    if (p == 1) {
        if (in.size() == n) {
            whole_real(in.data(), n, out);
            return;
        }
        // Complex values are laid out as pairs of reals, so the padded input
        // can live in the scratch buffer.
        scratch.assign(m, Complex(0.0, 0.0));
        std::copy(in.begin(), in.end(), reinterpret_cast<double*>(scratch.data()));
        whole_real(reinterpret_cast<const double*>(scratch.data()), n, out);
        return;
    }

    // Z[p q + r] = sum over i < L of (z[i] W_M^(i r)) W_L^(i q), L = M / p:
    // p transforms of L points, each of the pairs turned by W_M^(i r). Each
    // transform's bins are spread into `out` at once (Z[k] at out[k]), so
    // the scratch holds two transforms' worth, not the whole spectrum's.
    const std::size_t l = m / p;
    const auto split = state_->split_plan(l);
    const auto plan = split ? nullptr : state_->plan(state_->complex_plans, l, l);
    const auto table = state_->twiddles_of(n);
    const auto turns_table = state_->turns_of(n, p);
    const auto& t = *table; // t[k] = W_N^k, k < M
    const Complex* turns = turns_table->data();
    // The turned pairs, then the transform's own buffers: our transform
    // works in the two halves (the turned pairs among them) and writes its
    // bins into `out` p apart; KissFFT's are spread there from the second.
    scratch.resize(2 * l);
    Complex* turned = scratch.data();
    Complex* part = scratch.data() + l;
    // The pairs whose both values are given, then the odd last value.
    const std::size_t whole_pairs = in.size() / 2;
    const double odd = in.size() % 2 != 0 ? in.back() : 0.0;
    for (std::size_t r = 0; r < p; ++r) {
        if (split && whole_pairs == l) {
            // The pairs fill the transform: its first pass turns them as it
            // reads them (the first transform's turns are all 1).
            split->transform(reinterpret_cast<const Complex*>(in.data()),
                             r == 0 ? nullptr : turns + r * l, out.data() + r, p, scratch.data());
            continue;
        }
        const Complex* source = turned;
        if (r == 0 && whole_pairs == l) {
            // The first transform's turns are all 1: the pairs as they lie.
            source = reinterpret_cast<const Complex*>(in.data());
        } else {
            const Complex* w = turns + r * l;
            if (r == 0) {
                for (std::size_t i = 0; i < whole_pairs; ++i)
                    turned[i] = {in[2 * i], in[2 * i + 1]};
            } else {
                for (std::size_t i = 0; i < whole_pairs; ++i) {
                    const double zr = in[2 * i];
                    const double zi = in[2 * i + 1];
                    turned[i] = {zr * w[i].real() - zi * w[i].imag(),
                                 zr * w[i].imag() + zi * w[i].real()};
                }
            }
            std::size_t filled = whole_pairs;
            if (used > whole_pairs) {
                turned[filled] = r == 0 ? Complex(odd, 0.0) : odd * w[filled];
                ++filled;
            }
            std::fill(turned + filled, turned + l, Complex(0.0, 0.0));
        }
        if (split) {
            split->transform(source, out.data() + r, p, scratch.data());
            continue;
        }
        plan->transform(source, part);
        Complex* spread = out.data() + r;
        for (std::size_t q = 0; q < l; ++q)
            spread[p * q] = part[q];
    }

    // The bins of the real input from those of the pairs (as KissFFT's real
    // transform forms them), in place: bins k and M - k are made from the
    // pairs' bins k and M - k alone.
    const Complex z0 = out[0];
    out[0] = {z0.real() + z0.imag(), 0.0};
    out[m] = {z0.real() - z0.imag(), 0.0};
    for (std::size_t k = 1; 2 * k < m; ++k) {
        const Complex a = out[k];
        const Complex b = out[m - k];
        const Complex w(0.5 * (a.real() + b.real()), 0.5 * (a.imag() - b.imag()));
        const Complex z(0.5 * (a.imag() + b.imag()), 0.5 * (b.real() - a.real()));
        const Complex tz(t[k].real() * z.real() - t[k].imag() * z.imag(),
                         t[k].real() * z.imag() + t[k].imag() * z.real());
        out[k] = w + tz;
        out[m - k] = std::conj(w - tz);
    }
    if (m % 2 == 0)
        out[m / 2] = std::conj(out[m / 2]);
}

} // namespace dsp
