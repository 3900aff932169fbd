// Cascade responses and their dB and degree forms.
#include "dsp/response.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <utility>

namespace dsp {

namespace {

// Four lanes of doubles; GCC lowers the operations to whatever vector width
// the target has (two SSE2 halves by default, one AVX register in the AVX2
// clone below). No FMA is enabled, so every clone rounds identically.
typedef double Lanes __attribute__((vector_size(32)));

// Multiplies the cascade out over the first `points` grid points (at most
// four per block), straight into `out` as real and imaginary pairs (the
// layout of std::complex<double>): a temporary of the size of the result
// would cost as much in fresh pages as the arithmetic. No complex is built
// here: clang leaves a complex constructor called from a cloned function
// unresolved at link time.
__attribute__((target_clones("avx2", "default"))) void
cascade_blocks(const Section* sections, std::size_t section_count, const ZBlock* z1,
               const ZBlock* z2, std::size_t points, double* out) {
    // Rounds up, so 5 points take 2 blocks. All four lanes of each block are read, so z1 and z2
    // must hold that many full blocks even when the last is partly used.
    const std::size_t blocks = (points + 3) / 4;
    for (std::size_t b = 0; b < blocks; ++b) {
        Lanes z1r, z1i, z2r, z2i;
        __builtin_memcpy(&z1r, z1[b].re.data(), sizeof z1r);
        __builtin_memcpy(&z1i, z1[b].im.data(), sizeof z1i);
        __builtin_memcpy(&z2r, z2[b].re.data(), sizeof z2r);
        __builtin_memcpy(&z2i, z2[b].im.data(), sizeof z2i);
        // Starts the product at 1 + 0j, so an empty cascade has unit response.
        Lanes acc_re = {1.0, 1.0, 1.0, 1.0};
        Lanes acc_im = {0.0, 0.0, 0.0, 0.0};
        for (std::size_t i = 0; i < section_count; ++i) {
            const Section& s = sections[i];
            const Lanes n_re = s.b0 + s.b1 * z1r + s.b2 * z2r;
            const Lanes n_im = s.b1 * z1i + s.b2 * z2i;
            const Lanes d_re = s.a0 + s.a1 * z1r + s.a2 * z2r;
            const Lanes d_im = s.a1 * z1i + s.a2 * z2i;
            // N / D as N conj(D) / |D|^2: one division per section and point.
            const Lanes inv = 1.0 / (d_re * d_re + d_im * d_im);
            // Where D is zero, the zero products times an infinite inverse give NaN, which
            // db_phase_of turns into 10000 dB at 0 degrees.
            const Lanes h_re = (n_re * d_re + n_im * d_im) * inv;
            const Lanes h_im = (n_im * d_re - n_re * d_im) * inv;
            // Held apart because the imaginary part below still needs the old acc_re.
            const Lanes r = acc_re * h_re - acc_im * h_im;
            acc_im = acc_re * h_im + acc_im * h_re;
            acc_re = r;
        }
        // The output has room for exactly `points` pairs, so the last block stores only its used
        // lanes: with 5 points, block 1 stores min(4, 5 - 4) = 1.
        const std::size_t lanes = std::min<std::size_t>(4, points - 4 * b);
        for (std::size_t k = 0; k < lanes; ++k) {
            out[2 * (4 * b + k)] = acc_re[k];
            out[2 * (4 * b + k) + 1] = acc_im[k];
        }
    }
}

} // namespace

Response cascade_response(const std::vector<Section>& sections, const Grid& grid) {
    Response out;
    cascade_response_into(sections, grid, out);
    return out;
}

void cascade_response_into(const std::vector<Section>& sections, const Grid& grid, Response& out) {
    const auto& z1 = grid.z1();
    const auto& z2 = grid.z2();
    const std::size_t blocks = std::min(z1.size(), z2.size());
    // Never asks for more points than the z blocks cover, so the result can be shorter than the
    // grid.
    const std::size_t m = std::min(grid.size(), 4 * blocks);
    out.resize(m);
    // std::complex<double> is an array of its two parts, so its storage takes pairs.
    cascade_blocks(sections.data(), sections.size(), z1.data(), z2.data(), m,
                   reinterpret_cast<double*>(out.data()));
}

namespace {

// Guards the narrowing to float, since converting a double outside float's range is undefined. NaN
// and infinities fail as well.
bool has_finite_float(double value) {
    return std::isfinite(value) && std::fabs(value) <= static_cast<double>(FLT_MAX);
}

} // namespace

namespace {
struct DbPhasePoint {
    float magnitude_db = 0;
    float phase_deg = 0;
};

// Works in float for ordinary values and returns to double only where float would overflow or lose
// the magnitude. The decibel value is the natural logarithm of the magnitude times 20 / ln 10,
// held within +-10000.
DbPhasePoint db_phase_of(std::complex<double> value) {
    constexpr float db_per_neper = 8.685890f;
    constexpr float degrees_per_radian = 57.29578f;
    const double re = value.real();
    const double im = value.imag();
    if (!has_finite_float(re) || !has_finite_float(im)) {
        // Finite parts too large for float still have a usable angle; with an infinity or NaN the
        // phase is set to 0.
        const double phase =
            std::isfinite(re) && std::isfinite(im) ? std::atan2(im, re) * 57.29577951308232 : 0.0;
        return {10000.0f, static_cast<float>(phase)}; // within +-180
    }
    const auto fre = static_cast<float>(re);
    const auto fim = static_cast<float>(im);
    float magnitude = std::log(std::sqrt(fre * fre + fim * fim)) * db_per_neper;
    // For re = 1e30 and im = 0 the float square is infinite, while hypot in double gives 1e30 and
    // so about 600 dB.
    if (!std::isfinite(magnitude)) {
        // The sum of squares overflowed, underflowed or was zero.
        magnitude = static_cast<float>(std::log(std::hypot(re, im))) * db_per_neper;
    }
    // An exact zero arrives here as minus infinity and becomes -10000. The negated comparison
    // would catch NaN too.
    if (!(magnitude > -10000.0f))
        magnitude = -10000.0f;
    if (magnitude > 10000.0f)
        magnitude = 10000.0f;
    return {magnitude, std::atan2(fim, fre) * degrees_per_radian};
}

// Calls f(i, j, n) for each run of n points from i on whose partners are
// the points from j on (copied whole), and f(i, 0, 0) for each point
// without a partner below `before`.
template <class F>
void for_shared_runs(std::size_t size, const std::vector<std::size_t>& shared, std::size_t before,
                     F f) {
    // Indices are visited in ascending order and each is covered once, which lets callers append
    // their results. With size 5, partners {none, 3, 4, 5, none} and `before` 6, the calls are
    // f(0, 0, 0), f(1, 3, 3) and f(4, 0, 0).
    std::size_t i = 0;
    while (i < size) {
        const std::size_t j = i < shared.size() ? shared[i] : no_shared_point;
        // Catches both the no-partner mark and a partner past the end of the earlier data, so
        // no_shared_point must not be below `before`.
        if (j >= before) {
            f(i, 0, 0);
            ++i;
            continue;
        }
        std::size_t n = 1;
        // A run grows only while the partners stay consecutive, because it is copied as one block.
        while (i + n < size && i + n < shared.size() && shared[i + n] == j + n && j + n < before)
            ++n;
        f(i, j, n);
        i += n;
    }
}

// Point i sits in block i / 4, lane i % 4, so point 6 is lane 2 of block 1. The comparison is
// exact, with no tolerance, because a match lets an earlier result replace a computation.
bool same_z(const std::vector<ZBlock>& a, std::size_t i, const std::vector<ZBlock>& b,
            std::size_t j) {
    return a[i / 4].re[i % 4] == b[j / 4].re[j % 4] && a[i / 4].im[i % 4] == b[j / 4].im[j % 4];
}
} // namespace

DbPhase response_to_db_phase(const Response& response) {
    DbPhase out;
    response_to_db_phase_into(response, out.magnitude_db, out.phase_deg);
    return out;
}

void response_to_db_phase_into(const Response& response, std::vector<float>& magnitude_db,
                               std::vector<float>& phase_deg) {
    magnitude_db.resize(response.size());
    phase_deg.resize(response.size());
    response_to_db_phase_range(response, 0, response.size(), magnitude_db, phase_deg);
}

// Does not resize: both vectors must already hold at least `hi` values, and entries outside lo to
// hi keep what they had.
void response_to_db_phase_range(const Response& response, std::size_t lo, std::size_t hi,
                                std::vector<float>& magnitude_db, std::vector<float>& phase_deg) {
    for (std::size_t i = lo; i < hi; ++i) {
        const DbPhasePoint p = db_phase_of(response[i]);
        magnitude_db[i] = p.magnitude_db;
        phase_deg[i] = p.phase_deg;
    }
}

// Shared points are copied without looking at `response`, so the earlier values must come from the
// same cascade.
DbPhase response_to_db_phase_reusing(const Response& response,
                                     const std::vector<std::size_t>& shared,
                                     const std::vector<float>& magnitude_before,
                                     const std::vector<float>& phase_before) {
    // Appended run by run: no value is written twice.
    DbPhase out;
    out.magnitude_db.reserve(response.size());
    out.phase_deg.reserve(response.size());
    // A partner counts only if both earlier vectors have it.
    const std::size_t before = std::min(magnitude_before.size(), phase_before.size());
    for_shared_runs(
        response.size(), shared, before, [&](std::size_t i, std::size_t j, std::size_t n) {
            if (n > 0) {
                const auto from = static_cast<std::ptrdiff_t>(j);
                const auto to = static_cast<std::ptrdiff_t>(j + n);
                out.magnitude_db.insert(out.magnitude_db.end(), magnitude_before.begin() + from,
                                        magnitude_before.begin() + to);
                out.phase_deg.insert(out.phase_deg.end(), phase_before.begin() + from,
                                     phase_before.begin() + to);
                return;
            }
            const DbPhasePoint p = db_phase_of(response[i]);
            out.magnitude_db.push_back(p.magnitude_db);
            out.phase_deg.push_back(p.phase_deg);
        });
    return out;
}

// Gives, for each point of `grid`, the index of the identical point in `before`, or
// no_shared_point.
std::vector<std::size_t> shared_points(const Grid& grid, const Grid& before) {
    const auto& f = *grid.frequencies();
    const auto& g = *before.frequencies();
    std::vector<std::size_t> out(f.size(), no_shared_point);
    // Points beyond the z blocks cannot be compared and keep no_shared_point.
    const std::size_t n = std::min(f.size(), 4 * std::min(grid.z1().size(), grid.z2().size()));
    const std::size_t m = std::min(g.size(), 4 * std::min(before.z1().size(), before.z2().size()));
    // Both ascend: one walk pairs them.
    std::size_t j = 0;
    // The position j never moves back. For frequencies {10, 20, 30} against {10, 15, 30} with
    // equal z values the result is {0, none, 2}. It also stays put after a match, so a repeated
    // frequency can pair with the same point again.
    for (std::size_t i = 0; i < n; ++i) {
        while (j < m && g[j] < f[i])
            ++j;
        // An equal frequency is not enough, since the same frequency has other z values at another
        // sample rate.
        if (j < m && g[j] == f[i] && same_z(grid.z1(), i, before.z1(), j) &&
            same_z(grid.z2(), i, before.z2(), j))
            out[i] = j;
    }
    return out;
}

// The caller must pass an `on_before` computed from these same sections, as nothing here can tell
// otherwise.
Response cascade_response_reusing(const std::vector<Section>& sections, const Grid& grid,
                                  const std::vector<std::size_t>& shared,
                                  const Response& on_before) {
    const auto& z1 = grid.z1();
    const auto& z2 = grid.z2();
    const std::size_t m = std::min(grid.size(), 4 * std::min(z1.size(), z2.size()));
    // Appended run by run, the points without a partner held for now and
    // then computed together.
    Response out;
    out.reserve(m);
    std::vector<std::size_t> missing;
    for_shared_runs(m, shared, on_before.size(), [&](std::size_t i, std::size_t j, std::size_t n) {
        if (n > 0) {
            out.insert(out.end(), on_before.begin() + static_cast<std::ptrdiff_t>(j),
                       on_before.begin() + static_cast<std::ptrdiff_t>(j + n));
        } else {
            missing.push_back(i);
            // A placeholder keeps later points at their own index until the computed value
            // replaces it.
            out.emplace_back();
        }
    });
    if (missing.empty())
        return out;
    // Packs the scattered points into full blocks, so the cost follows the number of missing
    // points and not the grid size.
    const Response computed = cascade_response_at(sections, grid, missing);
    for (std::size_t k = 0; k < missing.size(); ++k)
        out[missing[k]] = computed[k];
    return out;
}

GatheredPoints gather_points(const Grid& grid, std::vector<std::size_t> indices) {
    GatheredPoints out;
    out.indices = std::move(indices);
    // Also keeps size() - 1 below from wrapping around.
    if (out.indices.empty())
        return out;
    const auto& z1 = grid.z1();
    const auto& z2 = grid.z2();
    // Each lane is computed alone, so a point's value does not depend on its
    // neighbours; the last block's spare lanes repeat the last point.
    const std::size_t blocks = (out.indices.size() + 3) / 4;
    out.z1.resize(blocks);
    out.z2.resize(blocks);
    for (std::size_t k = 0; k < 4 * blocks; ++k) {
        // With 5 indices there are 2 blocks, and lanes 5 to 7 repeat the index at position 4.
        // Indices are not checked, so each must lie within the grid's z blocks.
        const std::size_t i = out.indices[std::min(k, out.indices.size() - 1)];
        out.z1[k / 4].re[k % 4] = z1[i / 4].re[i % 4];
        out.z1[k / 4].im[k % 4] = z1[i / 4].im[i % 4];
        out.z2[k / 4].re[k % 4] = z2[i / 4].re[i % 4];
        out.z2[k / 4].im[k % 4] = z2[i / 4].im[i % 4];
    }
    return out;
}

// Results follow the order of `indices`: computed[k] belongs to grid point indices[k].
Response cascade_response_at(const std::vector<Section>& sections, const Grid& grid,
                             const std::vector<std::size_t>& indices) {
    if (indices.empty())
        return {};
    const GatheredPoints points = gather_points(grid, indices);
    Response computed(indices.size());
    cascade_blocks(sections.data(), sections.size(), points.z1.data(), points.z2.data(),
                   indices.size(), reinterpret_cast<double*>(computed.data()));
    return computed;
}

// Refreshes only the gathered points, so the response and both vectors must already have the full
// grid's size.
void cascade_response_into(const std::vector<Section>& sections, const GatheredPoints& points,
                           Response& response, std::vector<float>& magnitude_db,
                           std::vector<float>& phase_deg) {
    cascade_response_into(sections, points, response);
    for (const std::size_t i : points.indices) {
        const DbPhasePoint p = db_phase_of(response[i]);
        magnitude_db[i] = p.magnitude_db;
        phase_deg[i] = p.phase_deg;
    }
}

void cascade_response_into(const std::vector<Section>& sections, const GatheredPoints& points,
                           Response& response) {
    // 32 blocks are 128 points, whose 256 doubles fit in a fixed stack buffer, so no heap memory
    // is needed.
    constexpr std::size_t chunk_blocks = 32;
    double values[2 * 4 * chunk_blocks];
    const std::size_t count = points.indices.size();
    // `first` stays a multiple of 4, so first / 4 is an exact block index. A count of 300 runs as
    // 128, 128 and 44 points.
    for (std::size_t first = 0; first < count; first += 4 * chunk_blocks) {
        const std::size_t n = std::min(count - first, 4 * chunk_blocks);
        cascade_blocks(sections.data(), sections.size(), points.z1.data() + first / 4,
                       points.z2.data() + first / 4, n, values);
        for (std::size_t k = 0; k < n; ++k)
            response[points.indices[first + k]] =
                std::complex<double>(values[2 * k], values[2 * k + 1]);
    }
}

// Collects the frequencies of the complex root pairs of each section's numerator and denominator,
// each with a flanking point on either side where that stays between 0 and Nyquist. The result
// follows section order, so it is not sorted and may hold duplicates.
std::vector<ForcedPoint> section_frequencies(const std::vector<Section>& sections, SampleRate rate,
                                             double step_ratio) {
    const double nyquist = sample_rate_hz(rate) / 2.0;
    // Hertz per radian, the sample rate over 2 pi: 192000 gives the first value and 96000 the
    // second. A further rate would need its own value here.
    const double scale = rate == SampleRate::Sr192 ? 30557.749073643907 : 15278.874536821953;
    std::vector<ForcedPoint> out;
    const auto emit = [&](double c0, double c1, double c2, std::uint8_t tag) {
        // Real roots have no angle of interest and are skipped. The negated test also drops NaN
        // coefficients.
        if (c0 == 0.0 || !(c1 * c1 - 4.0 * c0 * c2 < 0.0))
            return;
        // For c0 z^2 + c1 z + c2 the product of a conjugate pair is c2 / c0, the squared radius.
        // Coefficients (1, 0, 0.81) give r = 0.9 and an angle of pi / 2, which is 48000 Hz at the
        // 192 kHz scale.
        const double ratio = c2 / c0;
        const double r = std::sqrt(ratio);
        // The quotient can still underflow to zero or overflow, and r divides in the next step.
        if (!std::isfinite(r) || ratio == 0.0)
            return;
        // Rounding can push the cosine just past +-1, where acos would return NaN.
        const double theta = std::acos(std::min(1.0, std::max(-1.0, -c1 / (2.0 * c0 * r))));
        const double d = theta * scale;
        if (!(std::isfinite(d) && d > 0.0 && d < nyquist))
            return;
        out.push_back({d, tag});
        // The flanks lie as far out as the root is from the unit circle, in hertz, but at least
        // one step away, so a root on the circle still gets distinct flanks. For r = 0.9 the
        // distance is about 3056 Hz.
        const double w = std::fmax(std::fabs(1.0 - r) * scale, (step_ratio - 1.0) * d);
        if (d - w > 0.0)
            out.push_back({d - w, 0});
        if (d + w < nyquist)
            out.push_back({d + w, 0});
    };
    // Tag 2 marks numerator roots and 1 denominator roots; the flanks carry 0.
    for (const auto& s : sections) {
        emit(s.b0, s.b1, s.b2, 2);
        emit(s.a0, s.a1, s.a2, 1);
    }
    return out;
}

// Taken as the step_ratio of section_frequencies, these put the flanks of a 10 kHz root at least
// 44.9 Hz or 41.5 Hz away.
double chart_step_ratio(SampleRate rate) {
    return rate == SampleRate::Sr192 ? 1.00448953906483 : 1.004149460304236;
}

} // namespace dsp
