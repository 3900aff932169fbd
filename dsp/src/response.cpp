// Cascade responses and their dB and degree forms.
#include "dsp/response.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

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
    const std::size_t blocks = (points + 3) / 4;
    for (std::size_t b = 0; b < blocks; ++b) {
        Lanes z1r, z1i, z2r, z2i;
        __builtin_memcpy(&z1r, z1[b].re.data(), sizeof z1r);
        __builtin_memcpy(&z1i, z1[b].im.data(), sizeof z1i);
        __builtin_memcpy(&z2r, z2[b].re.data(), sizeof z2r);
        __builtin_memcpy(&z2i, z2[b].im.data(), sizeof z2i);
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
            const Lanes h_re = (n_re * d_re + n_im * d_im) * inv;
            const Lanes h_im = (n_im * d_re - n_re * d_im) * inv;
            const Lanes r = acc_re * h_re - acc_im * h_im;
            acc_im = acc_re * h_im + acc_im * h_re;
            acc_re = r;
        }
        const std::size_t lanes = std::min<std::size_t>(4, points - 4 * b);
        for (std::size_t k = 0; k < lanes; ++k) {
            out[2 * (4 * b + k)] = acc_re[k];
            out[2 * (4 * b + k) + 1] = acc_im[k];
        }
    }
}

} // namespace

Response cascade_response(const std::vector<Section>& sections, const Grid& grid) {
    const auto& z1 = grid.z1();
    const auto& z2 = grid.z2();
    const std::size_t blocks = std::min(z1.size(), z2.size());
    const std::size_t m = std::min(grid.size(), 4 * blocks);
    Response out(m);
    // std::complex<double> is an array of its two parts, so its storage takes pairs.
    cascade_blocks(sections.data(), sections.size(), z1.data(), z2.data(), m,
                   reinterpret_cast<double*>(out.data()));
    return out;
}

namespace {

bool has_finite_float(double value) {
    return std::isfinite(value) && std::fabs(value) <= static_cast<double>(FLT_MAX);
}

} // namespace

DbPhase response_to_db_phase(const Response& response) {
    constexpr float db_per_neper = 8.685890f;
    constexpr float degrees_per_radian = 57.29578f;
    DbPhase out;
    out.magnitude_db.resize(response.size());
    out.phase_deg.resize(response.size());
    for (std::size_t i = 0; i < response.size(); ++i) {
        const double re = response[i].real();
        const double im = response[i].imag();
        if (!has_finite_float(re) || !has_finite_float(im)) {
            out.magnitude_db[i] = 10000.0f;
            const double phase = std::isfinite(re) && std::isfinite(im)
                                     ? std::atan2(im, re) * 57.29577951308232
                                     : 0.0;
            out.phase_deg[i] = static_cast<float>(phase); // within +-180
            continue;
        }
        const auto fre = static_cast<float>(re);
        const auto fim = static_cast<float>(im);
        float magnitude = std::log(std::sqrt(fre * fre + fim * fim)) * db_per_neper;
        if (!std::isfinite(magnitude)) {
            // The sum of squares overflowed, underflowed or was zero.
            magnitude = static_cast<float>(std::log(std::hypot(re, im))) * db_per_neper;
        }
        if (!(magnitude > -10000.0f))
            magnitude = -10000.0f;
        if (magnitude > 10000.0f)
            magnitude = 10000.0f;
        out.magnitude_db[i] = magnitude;
        out.phase_deg[i] = std::atan2(fim, fre) * degrees_per_radian;
    }
    return out;
}

std::vector<ForcedPoint> section_frequencies(const std::vector<Section>& sections, SampleRate rate,
                                             double step_ratio) {
    const double nyquist = sample_rate_hz(rate) / 2.0;
    const double scale = rate == SampleRate::Sr192 ? 30557.749073643907 : 15278.874536821953;
    std::vector<ForcedPoint> out;
    const auto emit = [&](double c0, double c1, double c2, std::uint8_t tag) {
        if (c0 == 0.0 || !(c1 * c1 - 4.0 * c0 * c2 < 0.0))
            return;
        const double ratio = c2 / c0;
        const double r = std::sqrt(ratio);
        if (!std::isfinite(r) || ratio == 0.0)
            return;
        const double theta = std::acos(std::min(1.0, std::max(-1.0, -c1 / (2.0 * c0 * r))));
        const double d = theta * scale;
        if (!(std::isfinite(d) && d > 0.0 && d < nyquist))
            return;
        out.push_back({d, tag});
        const double w = std::fmax(std::fabs(1.0 - r) * scale, (step_ratio - 1.0) * d);
        if (d - w > 0.0)
            out.push_back({d - w, 0});
        if (d + w < nyquist)
            out.push_back({d + w, 0});
    };
    for (const auto& s : sections) {
        emit(s.b0, s.b1, s.b2, 2);
        emit(s.a0, s.a1, s.a2, 1);
    }
    return out;
}

double chart_step_ratio(SampleRate rate) {
    return rate == SampleRate::Sr192 ? 1.00448953906483 : 1.004149460304236;
}

} // namespace dsp
