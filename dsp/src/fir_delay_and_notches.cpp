// The bin analysis of a FIR spectrum build, arranged so that a 192,000-point
// spectrum is read from memory as few times as possible.
#include "fir_delay_and_notches.h"

#include "dip_refinement.h"
#include "dsp/kaiser_resampling.h"
#include "dsp/numeric.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>
#include <optional>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace dsp::detail {

namespace {

constexpr double pi = std::numbers::pi;
constexpr double floor_db = -400.0;
// The rotation is recomputed exactly at every bin that is a multiple of this.
constexpr std::size_t rotation_resync = 1024;
// Phase steps are sampled at every 8th bin pair.
constexpr std::size_t step_stride = 8;
static_assert(rotation_resync % step_stride == 0, "a sampled pair never straddles two blocks");

double power_db(double power) {
    const double level = 10.0 * std::log10(power);
    return level > floor_db ? level : floor_db;
}

// A key that orders the angles of non-zero finite values as atan2 does, from
// one division: it runs from -2 (angle -pi) through 0 (angle 0) to 2 (angle
// pi), and its slope against the angle lies between 0.5 and 1, so its
// rounding (about 1e-15) ranks apart any two angles further apart than a few
// ulps of pi.
double angle_key(Complex z) {
    const double q = z.imag() / (std::fabs(z.real()) + std::fabs(z.imag())); // in [-1, 1]
    if (z.real() >= 0.0)
        return q;
    return std::signbit(z.imag()) ? -2.0 - q : 2.0 - q;
}

bool has_angle_key(Complex z) {
    const double s = std::fabs(z.real()) + std::fabs(z.imag());
    return s > 0.0 && std::isfinite(s);
}

// The median angle (rank n/2 in total order) of `values`, each as atan2 gives
// it. The values are ranked by their keys and only the middle one's angle is
// computed; it differs from the middle of the sorted atan2 values at most
// where two angles lie within rounding of each other. Zero, infinite or
// undefined values, which have no key, fall back to ranking every atan2.
std::optional<double> median_angle(std::span<const Complex> values, std::vector<double>& keys) {
    if (values.empty())
        return std::nullopt;
    keys.resize(values.size());
    const bool keyed = std::all_of(values.begin(), values.end(), has_angle_key);
    if (!keyed) {
        for (std::size_t i = 0; i < values.size(); ++i)
            keys[i] = std::atan2(values[i].imag(), values[i].real());
        return median(keys);
    }
    for (std::size_t i = 0; i < values.size(); ++i)
        keys[i] = angle_key(values[i]);
    const auto middle = keys.begin() + static_cast<std::ptrdiff_t>(keys.size() / 2);
    std::nth_element(keys.begin(), middle, keys.end());
    const double wanted = *middle;
    const auto found = std::find_if(values.begin(), values.end(),
                                    [&](Complex z) { return angle_key(z) == wanted; });
    return std::atan2(found->imag(), found->real());
}

} // namespace

double analyse_and_rotate(std::span<Complex> bins, std::uint64_t delay, std::uint64_t n,
                          std::vector<double>& power, std::vector<Complex>& pair_products,
                          std::vector<std::pair<double, double>>& pair_powers,
                          RotationSteps& rotation) {
    const std::size_t count = bins.size();
    power.resize(count);
    pair_products.clear();
    pair_products.reserve(count / step_stride + 1);
    pair_powers.clear();
    pair_powers.reserve(count / step_stride + 1);

    // The rotation at every 1024th bin is computed exactly from sin and cos,
    // and within each block it advances by a table of the 1024 in-block
    // steps, so no error builds up and the bins do not wait on each other.
    const double turn = 2.0 * pi / static_cast<double>(n);
    const auto exact = [&](std::size_t k) {
        // k * delay reduced modulo N keeps the argument small and exact.
        const auto turns = static_cast<double>((static_cast<std::uint64_t>(k) * delay) % n);
        return Complex(std::cos(turn * turns), std::sin(turn * turns));
    };
    if (delay != 0 &&
        (rotation.delay != delay || rotation.n != n || rotation.steps.size() != rotation_resync)) {
        rotation.steps.resize(rotation_resync);
        for (std::size_t j = 0; j < rotation_resync; ++j)
            rotation.steps[j] = exact(j);
        rotation.delay = delay;
        rotation.n = n;
    }
    const Complex* steps = rotation.steps.data();

    // Four running maxima, so that the comparisons do not wait on each other;
    // `a > b ? a : b` passes NaN over.
    double lanes[4] = {0.0, 0.0, 0.0, 0.0};
    for (std::size_t start = 0; start < count; start += rotation_resync) {
        const std::size_t size = std::min(count - start, rotation_resync);
        Complex* block = bins.data() + start;
        double* block_power = power.data() + start;

        // arg(X[k+1] conj(X[k])) is the phase step; the product is written
        // out, without std::complex's overflow guards.
        for (std::size_t j = 0; j + 1 < size; j += step_stride) {
            const Complex from = block[j];
            const Complex to = block[j + 1];
            pair_products.emplace_back(to.real() * from.real() + to.imag() * from.imag(),
                                       to.imag() * from.real() - to.real() * from.imag());
            // The powers as the loop below forms them.
            pair_powers.emplace_back(from.real() * from.real() + from.imag() * from.imag(),
                                     to.real() * to.real() + to.imag() * to.imag());
        }

        std::size_t j = 0;
        for (; j + 4 <= size; j += 4)
            for (std::size_t lane = 0; lane < 4; ++lane) {
                const Complex b = block[j + lane];
                const double p = b.real() * b.real() + b.imag() * b.imag();
                block_power[j + lane] = p;
                lanes[lane] = p > lanes[lane] ? p : lanes[lane];
            }
        for (; j < size; ++j) {
            const Complex b = block[j];
            const double p = b.real() * b.real() + b.imag() * b.imag();
            block_power[j] = p;
            lanes[0] = p > lanes[0] ? p : lanes[0];
        }

        if (delay == 0)
            continue;
        const Complex r0 = exact(start);
        for (j = 0; j < size; ++j) {
            // r0 * steps[j] * bin, written out: the unit-magnitude factors
            // cannot overflow.
            const double rr = r0.real() * steps[j].real() - r0.imag() * steps[j].imag();
            const double ri = r0.real() * steps[j].imag() + r0.imag() * steps[j].real();
            const double br = block[j].real();
            const double bi = block[j].imag();
            block[j] = {br * rr - bi * ri, br * ri + bi * rr};
        }
    }
    return std::max(std::max(lanes[0], lanes[1]), std::max(lanes[2], lanes[3]));
}

double estimate_delay(std::span<const std::pair<double, double>> pair_powers,
                      std::span<const Complex> pair_products, double peak,
                      std::span<const double> taps, double n, std::vector<Complex>& weak,
                      std::vector<Complex>& strong, std::vector<double>& keys) {
    const double weak_floor = peak * 1e-18;
    const double strong_floor = peak * 1e-6;
    weak.clear();
    strong.clear();
    for (std::size_t i = 0; i < pair_products.size(); ++i) {
        const auto [p0, p1] = pair_powers[i];
        if (!(p0 > weak_floor && p1 > weak_floor))
            continue;
        weak.push_back(pair_products[i]);
        if (p0 >= strong_floor && p1 >= strong_floor)
            strong.push_back(pair_products[i]);
    }
    const auto weak_median = median_angle(weak, keys);
    if (!weak_median)
        return 0.0;
    const double scale = n / (-2.0 * pi);
    const double d_weak = *weak_median * scale;
    const auto strong_median = median_angle(strong, keys);
    if (!strong_median)
        return d_weak;
    const double d_strong = *strong_median * scale;
    const double tolerance = std::max(1.0, 0.05 * std::max(std::fabs(d_weak), std::fabs(d_strong)));
    if (!(std::fabs(d_weak - d_strong) > tolerance))
        return d_weak;
    double loudest = 0.0;
    for (const double t : taps)
        loudest = std::max(loudest, std::fabs(t));
    double first = 0.0;
    for (std::size_t i = 0; i < taps.size(); ++i)
        if (std::fabs(taps[i]) > 1e-6 * loudest) {
            first = static_cast<double>(i);
            break;
        }
    return std::min(d_weak, first);
}

std::vector<std::pair<float, float>> find_notches(std::span<const double> raw_power,
                                                  double bin_width, std::vector<std::size_t>& peaks,
                                                  std::vector<std::size_t>& candidates) {
    std::vector<std::pair<float, float>> notches;
    const std::size_t count = raw_power.size();
    if (count < 3)
        return notches;
    // Levels stop at -400 dB, so powers compare as if floored at 1e-40 (NaN
    // stays NaN and fails every comparison).
    constexpr double floor_power = 1e-40;
    const auto power = [&](std::size_t k) { return std::max(raw_power[k], floor_power); };

    // Margins keep the power tests from deciding a case that the dB
    // comparisons could decide the other way by rounding.
    constexpr double slack = 1e-9;
    const double candidate_power = std::pow(10.0, -2.4) * (1.0 + slack);
    const double rise = std::pow(10.0, 1.2) * (1.0 - slack);
    const double threshold_power = 1e-6 * (1.0 - slack);

    // The maxima (a bin at least as loud as both neighbours; the first and
    // last bin have one neighbour, so a notch between DC or the top bin and
    // a ripple counts) and the minima low enough to be notches. Long filters
    // ripple every few bins, so a fifth of
    // the bins are maxima and a fifth minima: the bins are tested two at a time
    // into bit masks of 64 bins, which are then read bit by bit, so the shape
    // of the spectrum costs no mispredicted branches.
    peaks.clear();
    candidates.clear();
    if (power(0) >= power(1))
        peaks.push_back(0);
    const double* raw = raw_power.data();
    const auto marks_of = [&](std::size_t k) {
        const double previous = power(k - 1);
        const double current = power(k);
        const double next = power(k + 1);
        const unsigned peak = (current >= previous) & (current >= next);
        const unsigned candidate =
            (current <= candidate_power) & (current <= previous) & (current <= next);
        return std::pair(peak, candidate);
    };
    for (std::size_t word = 0; word < count; word += 64) {
        const std::size_t first = std::max<std::size_t>(word, 1);
        const std::size_t end = std::min(word + 64, count - 1);
        std::uint64_t peak_bits = 0;
        std::uint64_t candidate_bits = 0;
        std::size_t k = first;
#if defined(__SSE2__)
        // max(floor, x) keeps NaN, as std::max(x, floor) does; the ordered
        // comparisons fail for NaN as the scalar ones do.
        const __m128d floor2 = _mm_set1_pd(floor_power);
        const __m128d candidate2 = _mm_set1_pd(candidate_power);
        for (; k + 2 <= end; k += 2) {
            const __m128d previous = _mm_max_pd(floor2, _mm_loadu_pd(raw + k - 1));
            const __m128d current = _mm_max_pd(floor2, _mm_loadu_pd(raw + k));
            const __m128d next = _mm_max_pd(floor2, _mm_loadu_pd(raw + k + 1));
            const __m128d peak =
                _mm_and_pd(_mm_cmpge_pd(current, previous), _mm_cmpge_pd(current, next));
            const __m128d candidate = _mm_and_pd(
                _mm_and_pd(_mm_cmple_pd(current, candidate2), _mm_cmple_pd(current, previous)),
                _mm_cmple_pd(current, next));
            peak_bits |= static_cast<std::uint64_t>(_mm_movemask_pd(peak)) << (k - word);
            candidate_bits |= static_cast<std::uint64_t>(_mm_movemask_pd(candidate)) << (k - word);
        }
#endif
        for (; k < end; ++k) {
            const auto [peak, candidate] = marks_of(k);
            peak_bits |= static_cast<std::uint64_t>(peak) << (k - word);
            candidate_bits |= static_cast<std::uint64_t>(candidate) << (k - word);
        }
        for (; peak_bits != 0; peak_bits &= peak_bits - 1)
            peaks.push_back(word + static_cast<std::size_t>(std::countr_zero(peak_bits)));
        for (; candidate_bits != 0; candidate_bits &= candidate_bits - 1)
            candidates.push_back(word + static_cast<std::size_t>(std::countr_zero(candidate_bits)));
    }
    if (power(count - 1) >= power(count - 2))
        peaks.push_back(count - 1);
    const std::size_t peak_count = peaks.size();
    const std::size_t candidate_count = candidates.size();

    // The powers decide every clear case; levels in dB (one log10 each) are
    // computed only for the few candidates near a limit and for the dips found.
    std::size_t above = 0; // the first peak at or above the candidate's bin
    for (std::size_t c = 0; c < candidate_count; ++c) {
        const std::size_t k = candidates[c];
        const double p = power(k);
        while (above < peak_count && peaks[above] < k)
            ++above;
        if (above == 0 || above >= peak_count)
            continue;
        const double lower = power(peaks[above - 1]);
        const double upper = power(peaks[above]);
        if (std::min(lower, upper) < p * rise || std::max(lower, upper) < threshold_power)
            continue;
        const double level = power_db(p);
        if (!(level <= -24.0))
            continue;
        if (!dip_accepted(power_db(lower), power_db(upper), level, -60.0))
            continue;
        const double offset = dip_offset(power_db(power(k - 1)), level, power_db(power(k + 1)));
        notches.emplace_back(saturating_f32((static_cast<double>(k) + offset) * bin_width),
                             saturating_f32(level));
    }
    // Deepest first: the chart marks only the first few.
    std::stable_sort(notches.begin(), notches.end(),
                     [](const auto& a, const auto& b) { return a.second < b.second; });
    return notches;
}

} // namespace dsp::detail
